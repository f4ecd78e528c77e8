#!/bin/sh
# Draws the main window's pictures of the language pack with ImageMagick:
# the status row's indicators, its strip, the tab buttons' icons and the
# program icon. The results are committed; run this again only to change
# the art.
set -eu
cd "$(dirname "$0")"
B=../lang/en/bitmaps
I=../lang/en/icons
mkdir -p "$I"
STRIP='#dfe6f0'
png() { convert "$@" -type TrueColor -alpha off "PNG24:$OUT"; }
ipng() { convert "$@" "PNG32:$OUT"; }

# The strip behind the status row, and the empty picture of every
# indicator's "off" state, in the one colour the indicators' pictures have
# behind them, so that the row reads as one strip.
OUT=$B/344.png png -size 817x42 "xc:$STRIP"
OUT=$B/242.png png -size 20x16 "xc:$STRIP"
OUT=$B/256.png png -size 220x16 "xc:$STRIP"
OUT=$B/345.png png -size 110x16 "xc:$STRIP"

# Signal: 0 to 5 bars.
for n in 0 1 2 3 4 5; do
  set -- -size 40x16 "xc:$STRIP"
  for b in 1 2 3 4 5; do
    x=$((4 + (b - 1) * 7)); y=$((14 - b * 2))
    if [ "$b" -le "$n" ]; then c='#1c4f96'; else c='#b8c2d0'; fi
    set -- "$@" -fill "$c" -draw "rectangle $x,$y $((x + 4)),14"
  done
  OUT=$B/$((229 + n)).png png "$@"
done

# Small pictures with a glyph or a word.
word() {  # id width colour text
  OUT=$B/$1.png png -size "$2x16" "xc:$STRIP" -fill "$3" -draw "roundrectangle 0,1 $(($2 - 1)),14 3,3" \
    -fill white -font DejaVu-Sans-Bold -pointsize 9 -gravity center -annotate +0+0 "$4"
}
word 240 48 '#2a7a3a' 'WCDMA'
word 241 48 '#2a7a3a' 'HSDPA'
word 249 48 '#7a4a1a' 'EV-DO'
word 250 48 '#7a4a1a' '1xRTT'
word 251 48 '#5a5a5a' 'EDGE'
word 311 48 '#2a7a3a' 'HSPA+'
word 254 20 '#b06000' 'R'
word 246 20 '#1c4f96' 'H'
word 373 20 '#b00020' '!'
word 381 20 '#2a7a3a' 'P'
word 4378 20 '#6a3a9a' 'V'
OUT=$B/235.png png -size 20x16 "xc:$STRIP" -fill white -stroke '#1c4f96' -draw 'rectangle 2,3 17,13' \
  -draw 'line 2,3 10,9 line 10,9 17,3'
OUT=$B/238.png png -size 20x16 "xc:$STRIP" -fill '#f0c0c0' -stroke '#b00020' -draw 'rectangle 2,3 17,13' \
  -draw 'line 2,3 10,9 line 10,9 17,3'
OUT=$B/406.png png -size 20x16 "xc:$STRIP" -fill '#2a7a3a' -draw 'polygon 4,6 16,6 10,14 4,6' -draw 'rectangle 8,1 12,6'
OUT=$B/407.png png -size 20x16 "xc:$STRIP" -fill '#b06000' -draw 'polygon 4,10 16,10 10,2 4,10' -draw 'rectangle 8,10 12,15'

# Tab buttons: normal and hover icons, 48x48.
tab() {  # normal hover glyph-draw
  OUT=$I/$1.png ipng -size 48x48 xc:none -fill '#1c4f96' -draw 'roundrectangle 2,2 45,45 9,9' \
    -fill white -stroke white -strokewidth 2 -draw "$3"
  OUT=$I/$2.png ipng -size 48x48 xc:none -fill '#3a78c8' -draw 'roundrectangle 2,2 45,45 9,9' \
    -fill '#ffe680' -stroke '#ffe680' -strokewidth 2 -draw "$3"
}
tab 203 196 'circle 24,24 24,12 line 24,8 24,40 line 8,24 40,24'
tab 292 291 'fill none circle 24,24 24,10 line 10,24 38,24 ellipse 24,24 7,14 0,360'
tab 383 385 'fill none rectangle 14,8 34,40 line 18,34 30,34'
tab 197 198 'fill none roundrectangle 12,10 36,38 6,6 line 18,16 30,16'
tab 199 200 'fill none rectangle 9,13 39,35 line 9,13 24,26 line 24,26 39,13'
tab 201 202 'fill none rectangle 13,8 35,40 line 18,16 30,16 line 18,24 30,24 line 18,32 30,32'
tab 195 194 'fill none circle 24,24 24,16 line 24,6 24,12 line 24,36 24,42 line 6,24 12,24 line 36,24 42,24'
tab 286 287 "fill none circle 24,24 24,10 font DejaVu-Sans-Bold font-size 18 text 18,31 '?'"

# The program's icon (windows, tray).
OUT=$I/128.png ipng -size 32x32 xc:none -fill '#1c4f96' -draw 'roundrectangle 1,1 30,30 6,6' \
  -fill white -draw 'rectangle 8,20 10,26 rectangle 13,16 15,26 rectangle 18,12 20,26 rectangle 23,8 25,26'
cp "$I/128.png" "$I/129.png"
