#!/bin/sh
# Draws the default theme's bitmaps and the language pack's pictures of the
# toolkit with ImageMagick. The results are committed; run this again only
# to change the art. Magenta (255,0,255) is the key colour of shaped parts.
set -eu
cd "$(dirname "$0")"
PACK=../lang/en/bitmaps
K='#FF00FF'
bmp() { convert "$@" -type TrueColor -alpha off "BMP3:$OUT"; }
png() { convert "$@" -type TrueColor -alpha off "PNG24:$OUT"; }

# Frame, style 0: blue caption with rounded top corners keyed out.
caption() {  # colour1 colour2 -> 200x24 strip
  convert -size 200x24 "gradient:$1-$2" +antialias \
    -fill '#ffffff' -draw 'rectangle 0,23 199,23' "$3"
}
caption '#3a78c8' '#1c4f96' /tmp/cap_a.png
caption '#a8b0bc' '#8a929e' /tmp/cap_i.png
OUT=frame_top.bmp bmp /tmp/cap_a.png /tmp/cap_i.png -append
# Side borders: the top corner pixels keyed out to round the caption.
OUT=frame_left.bmp bmp -size 4x60 'xc:#1c4f96' -size 4x60 'xc:#8a929e' +append +antialias \
  -fill "$K" -draw 'point 0,0 point 1,0 point 0,1 point 4,0 point 5,0 point 4,1'
OUT=frame_right.bmp bmp -size 4x60 'xc:#1c4f96' -size 4x60 'xc:#8a929e' +append +antialias \
  -fill "$K" -draw 'point 3,0 point 2,0 point 3,1 point 7,0 point 6,0 point 7,1'
OUT=frame_bottom.bmp bmp -size 200x4 'xc:#1c4f96' -size 200x4 'xc:#8a929e' -append

# Caption buttons: three 16x16 frames (normal, pressed, hover).
capbtn() {  # glyph-draw -> file
  for c in '#2f66b0:#ffffff' '#0f2f60:#c0d0ff' '#5c98e8:#ffffff'; do
    bg=${c%%:*}; fg=${c##*:}
    convert -size 16x16 "xc:$bg" +antialias -fill none -stroke "$fg" -draw "$1" \
      -stroke '#0c2a55' -draw 'rectangle 0,0 15,15' "/tmp/cb_$bg.png"
  done
  OUT=$2 bmp /tmp/cb_#2f66b0.png /tmp/cb_#0f2f60.png /tmp/cb_#5c98e8.png +append
}
capbtn 'line 4,4 11,11 line 11,4 4,11' close.bmp
capbtn 'line 4,11 11,11' min.bmp
capbtn 'rectangle 4,4 11,11' max.bmp
capbtn 'rectangle 4,6 9,11 line 6,4 11,4 line 11,4 11,9' restore.bmp

# Push buttons: five 40x24 frames (normal, pressed, disabled, hover, unused),
# corners keyed out so the buttons are shaped.
pushbtn() {  # top bottom border -> png
  convert -size 40x24 "gradient:$1-$2" +antialias -fill none -stroke "$3" \
    -draw 'roundrectangle 0,0 39,23 5,5' -fill "$K" -stroke none \
    -draw 'point 0,0 point 1,0 point 0,1 point 39,0 point 38,0 point 39,1' \
    -draw 'point 0,23 point 1,23 point 0,22 point 39,23 point 38,23 point 39,22' "$4"
}
pushbtn '#ffffff' '#d8dde6' '#6a7a94' /tmp/b0.png
pushbtn '#b8c4d8' '#e8ecf2' '#34507c' /tmp/b1.png
pushbtn '#eeeeee' '#e0e0e0' '#b0b0b0' /tmp/b2.png
pushbtn '#ffffff' '#c8daf4' '#3a78c8' /tmp/b3.png
OUT=button.bmp bmp /tmp/b0.png /tmp/b1.png /tmp/b2.png /tmp/b3.png /tmp/b3.png +append
pushbtn '#ffffff' '#cfe8cf' '#3f8a3f' /tmp/g0.png
pushbtn '#a8d0a8' '#e0f0e0' '#1f5a1f' /tmp/g1.png
pushbtn '#eeeeee' '#e0e0e0' '#b0b0b0' /tmp/g2.png
pushbtn '#ffffff' '#b8e0b8' '#2f7a2f' /tmp/g3.png
OUT=buttoncall.bmp bmp /tmp/g0.png /tmp/g1.png /tmp/g2.png /tmp/g3.png /tmp/g3.png +append

# Style 1: a silver frame.
caption '#d0d4da' '#9aa0aa' /tmp/scap_a.png
caption '#e4e6ea' '#c4c8ce' /tmp/scap_i.png
OUT=silver_top.bmp bmp /tmp/scap_a.png /tmp/scap_i.png -append
OUT=silver_side.bmp bmp -size 4x60 'xc:#9aa0aa' -size 4x60 'xc:#c4c8ce' +append
OUT=silver_bottom.bmp bmp -size 200x4 'xc:#9aa0aa' -size 200x4 'xc:#c4c8ce' -append

# Logo composed into the tab container's background.
OUT=logo.bmp bmp -size 120x40 'gradient:#ffffff-#e4ecf8' -fill '#1c4f96' \
  -draw 'circle 20,20 20,6' -fill '#ffffff' -draw 'circle 20,20 20,12' \
  -fill '#1c4f96' -pointsize 16 -draw "text 40,26 'DASH'"

# Icon of the window frames.
convert -size 16x16 'xc:#1c4f96' -fill '#ffffff' -draw 'circle 8,8 8,3' /tmp/icon16.png
convert /tmp/icon16.png MAINFRAME.ico

# Language pack pictures: the splash fallback (shaped) and the backgrounds.
OUT=$PACK/180.png png -size 360x220 "xc:$K" +antialias -fill '#1c4f96' \
  -draw 'roundrectangle 0,0 359,219 24,24' -fill '#ffffff' \
  -draw 'roundrectangle 12,12 347,207 16,16' -fill '#1c4f96' -pointsize 28 \
  -draw "text 30,70 'Mobile Broadband'"
OUT=$PACK/205.png png -size 400x300 'gradient:#f3f1ee-#e2e8f0'
OUT=$PACK/206.png png -size 817x148 'gradient:#dfe8f5-#f3f1ee'
OUT=$PACK/294.png png -size 817x528 'gradient:#dfe8f5-#f3f1ee'
OUT=$PACK/295.png png -size 817x484 'gradient:#f3f1ee-#dfe8f5'
rm -f /tmp/cap_*.png /tmp/scap_*.png /tmp/cb_*.png /tmp/b?.png /tmp/g?.png /tmp/icon16.png
