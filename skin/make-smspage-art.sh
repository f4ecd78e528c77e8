#!/bin/sh
# Draws the message page's pictures of the language pack with ImageMagick:
# the list's row images (bitmap 210), the folder tab's images (bitmap 211),
# the folder tree's icons and the command buttons' icons. The results are
# committed; run this again only to change the art.
set -eu
cd "$(dirname "$0")"
B=../lang/en/bitmaps
I=../lang/en/icons
mkdir -p "$B" "$I"
RED='#ff0000'  # the lists' mask colour
ipng() { convert "$@" "PNG32:$OUT"; }
bpng() { convert "$@" -type TrueColor -alpha off "PNG24:$OUT"; }

# One 16x16 row image: envelope by status, a storage mark by kind, a
# priority mark. Args: status(0-3) kind(0-2) priority(0 normal,2,3) file
envelope() {
  st=$1 kind=$2 prio=$3 out=$4
  case $st in
    0) face='#f6d35a' ;;  # unread: closed, yellow
    1) face='#ffffff' ;;  # read: open, white
    2) face='#c8ccd4' ;;  # stored unsent: grey
    *) face='#b8e0b0' ;;  # stored sent: green
  esac
  set -- -size 16x16 "xc:$RED" -fill "$face" -stroke '#3a4a60' -draw 'rectangle 1,4 14,13'
  if [ "$st" = 1 ]; then set -- "$@" -draw 'line 1,4 7,0 line 7,0 14,4'; fi
  set -- "$@" -draw 'line 1,4 7,9 line 7,9 14,4'
  if [ "$st" -ge 2 ]; then set -- "$@" -stroke '#1c4f96' -draw 'line 9,11 14,11 line 12,9 14,11 line 12,13 14,11'; fi
  case $kind in
    1) set -- "$@" -stroke none -fill '#1c4f96' -draw 'rectangle 0,12 4,15' ;;   # modem memory
    2) set -- "$@" -stroke none -fill '#d07010' -draw 'polygon 0,12 3,12 4,13 4,15 0,15' ;;  # SIM
  esac
  case $prio in
    2) set -- "$@" -stroke none -fill '#e08000' -draw 'rectangle 12,0 15,5' ;;
    3) set -- "$@" -stroke none -fill '#d00020' -draw 'rectangle 11,0 15,6' ;;
  esac
  OUT=$out bpng "$@"
}

tmp=$(mktemp -d)
n=0
for prio in 0 2 3; do
  for kind in 0 1 2; do
    for st in 0 1 2 3; do
      envelope "$st" "$kind" "$prio" "$tmp/$(printf %02d $n).png"
      n=$((n + 1))
    done
  done
done
# 36: a draft (a sheet and a pencil); 37: a flash message (a bolt).
OUT=$tmp/36.png bpng -size 16x16 "xc:$RED" -fill white -stroke '#3a4a60' -draw 'rectangle 2,1 11,14' \
  -stroke '#b06000' -strokewidth 2 -draw 'line 6,12 14,4'
OUT=$tmp/37.png bpng -size 16x16 "xc:$RED" -fill '#f6d35a' -stroke '#805000' -draw 'polygon 9,0 3,9 8,9 6,15 13,6 8,6 9,0'
OUT=$B/210.png bpng "$tmp"/*.png +append

# The folder tab: inbox, outbox, drafts.
OUT=$tmp/t0.png bpng -size 16x16 "xc:$RED" -fill '#f6d35a' -stroke '#3a4a60' -draw 'rectangle 1,4 14,13 line 1,4 7,9 line 7,9 14,4'
OUT=$tmp/t1.png bpng -size 16x16 "xc:$RED" -fill '#b8e0b0' -stroke '#3a4a60' -draw 'rectangle 1,4 14,13 line 1,4 7,9 line 7,9 14,4' \
  -stroke '#1c4f96' -draw 'line 8,2 15,2 line 13,0 15,2 line 13,4 15,2'
cp "$tmp/36.png" "$tmp/t2.png"
OUT=$B/211.png bpng "$tmp/t0.png" "$tmp/t1.png" "$tmp/t2.png" +append
rm -rf "$tmp"

# Tree and button icons, 16x16 on transparent ground.
icon() {  # id draw...
  id=$1; shift
  OUT=$I/$id.png ipng -size 16x16 xc:none -stroke '#1c4f96' -fill none -strokewidth 1 "$@"
}
icon 343 -fill '#f0c860' -draw 'polygon 1,3 6,3 7,5 14,5 14,13 1,13 1,3'                    # folder
icon 344 -fill '#f6d35a' -draw 'rectangle 1,4 14,13 line 1,4 7,9 line 7,9 14,4'            # inbox
icon 345 -fill '#b8e0b0' -draw 'rectangle 1,4 14,13 line 1,4 7,9 line 7,9 14,4 line 9,1 15,1'  # outbox
icon 346 -fill white -draw 'rectangle 2,1 11,14' -stroke '#b06000' -draw 'line 6,12 14,4'   # drafts
icon 347 -fill '#d8c8a8' -draw 'rectangle 1,2 14,5 rectangle 2,5 13,14 line 6,8 9,8'        # archive box
icon 379 -fill '#1c4f96' -draw 'circle 4,9 4,6 circle 11,9 11,6 line 4,12 11,12'            # voice mail
icon 358 -fill white -draw 'rectangle 1,4 14,13 line 1,4 7,9 line 7,9 14,4' -stroke '#2a7a3a' -draw 'line 12,0 12,6 line 9,3 15,3'  # new
icon 359 -draw 'line 2,8 9,3 line 2,8 9,13 line 2,8 13,8 line 13,8 13,13'                 # reply
icon 360 -draw 'line 14,8 7,3 line 14,8 7,13 line 14,8 3,8 line 3,8 3,13'                 # forward
icon 361 -stroke '#b00020' -strokewidth 2 -draw 'line 3,3 13,13 line 13,3 3,13'           # delete
icon 362 -fill '#e8eef8' -draw 'rectangle 2,1 13,14' -fill '#1c4f96' -draw 'circle 7,6 7,4 rectangle 4,10 10,12'  # save number
icon 363 -strokewidth 2 -draw 'circle 6,6 6,2 line 9,9 14,14'                             # search
icon 364 -fill '#2a7a3a' -stroke '#2a7a3a' -draw 'roundrectangle 2,1 6,6 2,2 roundrectangle 9,10 14,14 2,2 line 4,6 10,11'  # call
icon 350 -draw 'arc 2,2 14,14 30,320 line 14,5 14,9 line 14,9 10,8'                      # resend
icon 368 -fill '#f6d35a' -draw 'rectangle 1,6 14,14 line 1,6 7,11 line 7,11 14,6 line 7,0 7,5 line 5,3 7,5 line 9,3 7,5'  # back to inbox
icon 366 -fill white -draw 'rectangle 1,1 9,10' -draw 'rectangle 6,5 14,14'               # copy or move
