#!/usr/bin/env bash
# The popup as it must look on a screen where nothing composites (Xvfb): the variant's background, its
# buy button's normal picture and the close button, alpha-blended over black at their places in the
# 350x250 window, and the same with the buy button's hot picture. The end-to-end test compares its screen captures with these, with a tolerance.
#   tests/e2e/popup/make-golden.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skin=$here/../../../skin
mkdir -p "$here/golden"
golden() { # golden NAME FOLDER BUTTON_OFFSET [BUTTON_PICTURE]
  convert -size 350x250 xc:black \
    "$skin/$2/bg.png" -geometry +0+0 -composite \
    "$skin/$2/${4:-btn_normal}.png" -geometry "$3" -composite \
    "$skin/close_normal.png" -geometry +300+0 -composite \
    -alpha off -strip -define png:exclude-chunks=date,time,tIME "PNG24:$here/golden/popup-$1.png"
}
golden benefit skin1 +80+180
golden renewal skin2 +110+180
golden upgrade skin3 +115+190
# With the pointer over the buy button.
golden benefit-hot skin1 +80+180 btn_hor
golden renewal-hot skin2 +110+180 btn_hor
golden upgrade-hot skin3 +115+190 btn_hor
