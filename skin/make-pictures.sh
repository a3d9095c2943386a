#!/usr/bin/env bash
# Draws the popup's pictures into skin/ with ImageMagick and the Noto Sans CJK SC font (fonts-noto-cjk),
# each twice: NAME.png for 96 DPI and NAME@2x.png for 200 % displays (the framework picks the "@2x"
# picture above 96 DPI). The "@2x" pictures are drawn at twice the size, text at twice the point size,
# not enlarged. The PNGs are committed; run this only to change the artwork. The output is reproducible:
# no time chunks, no metadata, always 8-bit RGBA.
#   skin/make-pictures.sh
set -euo pipefail
cd "$(dirname "$0")"

bold=Noto-Sans-CJK-SC-Bold
regular=Noto-Sans-CJK-SC
if ! convert -list font | grep -q "Font: $bold\$"; then
  echo "make-pictures: the font $bold is missing (apt-get install fonts-noto-cjk)" >&2
  exit 1
fi

# The scale being drawn: 1 for the plain pictures, 2 for the "@2x" ones. Every length below is a 96-DPI
# length times s; inclusive end points (the last pixel of a shape) go through end().
s=1
end() { echo $(((${1} + 1) * s - 1)); }

# Every picture goes through here: 8-bit RGBA, nothing that changes from run to run.
save() { # save FILE (reads the picture from stdin as MIFF); at scale 2 the name gets "@2x"
  local file=$1
  [ "$s" = 1 ] || file="${file%.png}@${s}x.png"
  convert miff:- -strip -define png:exclude-chunks=date,time,tIME -define png:color-type=6 \
    -define png:bit-depth=8 "PNG32:$file"
}

# The close button: a round dark chip with a white cross, darker while pressed. It may stand over the
# transparent part of the window, so it carries its own backdrop.
close_button() { # close_button FILE CHIP_COLOUR
  local q=$((4 * s))
  convert -size $((17 * q))x$((17 * q)) xc:none \
    -fill "$2" -draw "circle $((34 * s)),$((34 * s)) $((34 * s)),$((2 * s))" \
    -stroke white -strokewidth $((6 * s)) -draw "line $((22 * s)),$((22 * s)) $((46 * s)),$((46 * s))" \
    -draw "line $((46 * s)),$((22 * s)) $((22 * s)),$((46 * s))" \
    -resize $((17 * s))x$((17 * s)) miff:- | save "$1"
}

# A buy button: a rounded pill with a vertical gradient, a glossy upper half and the label.
#   button FILE WIDTH HEIGHT TOP BOTTOM LABEL_COLOUR LABEL [DY] [RIM]
button() {
  local file=$1 top=$4 bottom=$5 ink=$6 label=$7 dy=${8:-0} rim=${9:-none}
  # Drawn at four times the size and scaled down for smooth edges.
  local w=$((480 * s)) h=$((160 * s)) t=$((4 * s))
  convert -size ${w}x${h} gradient:"$top-$bottom" \
    \( -size ${w}x${h} xc:none -fill 'rgba(255,255,255,0.22)' \
       -draw "roundrectangle $((12 * s)),$((10 * s)) $((w - 13 * s)),$((h / 2)) $((60 * s)),$((40 * s))" \) \
    -compose Over -composite \
    \( -size ${w}x${h} xc:black -fill white \
       -draw "roundrectangle $((4 * s)),$((4 * s)) $((w - 5 * s)),$((h - 5 * s)) $((76 * s)),$((76 * s))" \) \
    -alpha off -compose CopyOpacity -composite \
    \( -size ${w}x${h} xc:none -fill none -stroke "$rim" -strokewidth $((8 * s)) \
       -draw "roundrectangle $((8 * s)),$((8 * s)) $((w - 9 * s)),$((h - 9 * s)) $((72 * s)),$((72 * s))" \) \
    -compose Over -composite \
    -stroke none -strokewidth 1 -font "$bold" -pointsize $((68 * s)) -fill "$ink" -gravity center \
    -annotate +0+$((dy * t - 6 * s)) "$label" \
    -resize "$(($2 * s))x$(($3 * s))!" miff:- | save "$file"
}

# A background: a soft shadow, a rounded gradient panel with two faint discs, a headline and its lines.
#   background FILE WIDTH HEIGHT TOP BOTTOM HEADLINE_COLOUR TEXT_COLOUR HEADLINE LINE...
background() {
  local file=$1 w=$2 h=$3 top=$4 bottom=$5 headink=$6 ink=$7 headline=$8
  shift 8
  local draw_lines=() y=92
  for line in "$@"; do
    draw_lines+=(-annotate "+0+$((y * s))" "$line")
    y=$((y + 24))
  done
  local W=$((w * s)) H=$((h * s))
  convert -size "${W}x${H}" xc:none \
    \( -size "${W}x${H}" xc:none -fill 'rgba(0,0,0,0.55)' \
       -draw "roundrectangle $((5 * s)),$((7 * s)) $(end $((w - 4))),$(end $((h - 2))) $((16 * s)),$((16 * s))" \
       -blur 0x$((3 * s)) \) -compose Over -composite \
    \( -size "${W}x${H}" gradient:"$top-$bottom" \
       -fill 'rgba(255,255,255,0.10)' -draw "circle $(((w - 30) * s)),$((20 * s)) $(((w - 30) * s)),$((100 * s))" \
       -fill 'rgba(255,255,255,0.07)' -draw "circle $((20 * s)),$(((h - 10) * s)) $((20 * s)),$(((h - 80) * s))" \
       -fill 'rgba(255,255,255,0.85)' \
       -draw "rectangle $(((w / 2 - 24) * s)),$((64 * s)) $(end $((w / 2 + 24))),$(end 66)" \
       \( -size "${W}x${H}" xc:black -fill white \
          -draw "roundrectangle $((3 * s)),$((3 * s)) $(end $((w - 7))),$(end $((h - 7))) $((14 * s)),$((14 * s))" \) \
       -alpha off -compose CopyOpacity -composite \) -compose Over -composite \
    -gravity north -font "$bold" -pointsize $((24 * s)) -fill "$headink" -annotate +0+$((22 * s)) "$headline" \
    -font "$regular" -pointsize $((14 * s)) -fill "$ink" "${draw_lines[@]}" \
    miff:- | save "$file"
}

for s in 1 2; do

  close_button close_normal.png 'rgba(40,40,40,0.55)'
  close_button close_down.png 'rgba(10,10,10,0.85)'

  mkdir -p skin1 skin2 skin3

  # Benefit: a signed-out user is invited to sign in and collect a membership benefit.
  background skin1/bg.png 280 217 '#4f9dff' '#1d4fd6' white '#e8f0ff' \
    '登录领取会员福利' '登录账号，立即领取 7 天会员' '高速通道 · 专属皮肤 · 云端同步'
  button skin1/btn_normal.png 120 40 '#ffc24d' '#ff8a1f' white '立即登录'
  button skin1/btn_hor.png 120 40 '#ffdc7a' '#ffa53d' white '立即登录' 0 'rgba(255,255,255,0.9)'
  button skin1/btn_down.png 120 40 '#e07a12' '#c2570a' '#fff1dc' '立即登录' 1

  # Renewal: the membership has expired; renew it.
  background skin2/bg.png 315 223 '#ff7a59' '#d8323a' white '#fff0ea' \
    '您的会员已过期' '会员特权已暂停，续费后立即恢复' '现在续费，专属优惠不错过'
  button skin2/btn_normal.png 120 40 '#fff4d6' '#ffd27a' '#c22a2a' '立即续费'
  button skin2/btn_hor.png 120 40 '#ffffff' '#ffe3a3' '#e0302a' '立即续费' 0 'rgba(255,120,60,0.9)'
  button skin2/btn_down.png 120 40 '#f0c060' '#d89a30' '#8f1c1c' '立即续费' 1

  # Upgrade: membership and its advantages.
  background skin3/bg.png 335 228 '#4a3a8c' '#1e1640' '#ffd76a' '#efe8ff' \
    '开通会员 尊享特权' '✓ 下载加速，不限速不排队' '✓ 去除广告，界面更清爽' '✓ 专属客服，问题优先处理'
  button skin3/btn_normal.png 120 40 '#ffe08a' '#f0a830' '#4a2a00' '立即开通'
  button skin3/btn_hor.png 120 40 '#fff0b8' '#ffc24d' '#5a3200' '立即开通' 0 'rgba(255,255,255,0.95)'
  button skin3/btn_down.png 120 40 '#d89a30' '#b07418' '#3a2000' '立即开通' 1

done
