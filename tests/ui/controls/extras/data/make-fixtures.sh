#!/usr/bin/env bash
# Regenerates the pictures of the control tests with ImageMagick (convert 6). They are committed, so the
# tests do not need ImageMagick; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"
im=convert
# 200 x 100 opaque ramp: pixel (x, y) has red = x, green = y, blue 0x40, so any scaling or offset shows.
$im -size 200x100 xc:black -channel R -fx 'i/255' -channel G -fx 'j/255' -channel B -fx '64/255' \
    +channel -alpha off PNG24:ramp.png
# 10 x 10 thumb pictures in three plain colours.
$im -size 10x10 xc:'#FFFF00' -alpha off PNG24:thumb.png
$im -size 10x10 xc:'#FF00FF' -alpha off PNG24:thumb-hot.png
$im -size 10x10 xc:'#00FFFF' -alpha off PNG24:thumb-pushed.png
# Three 20 x 10 frames, red, green and blue, with delays of 10, 0 and 50 hundredths of a second.
$im -size 20x10 -delay 10 xc:'#FF0000' -delay 0 xc:'#00FF00' -delay 50 xc:'#0000FF' -loop 0 three.gif
# The skin archive for the animated picture, by Python's zipfile (the member name differs in case).
python3 -c "import zipfile; z=zipfile.ZipFile(\"skin.zip\",\"w\",zipfile.ZIP_DEFLATED); z.write(\"three.gif\",\"anim/Three.gif\"); z.close()"
