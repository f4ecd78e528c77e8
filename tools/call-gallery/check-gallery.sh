#!/usr/bin/env bash
# Runs the call gallery (under Xvfb when there is no display) and checks
# that each call window's picture was saved and is not blank: a picture of
# one flat colour, or a tiny one, is a window that was not drawn.
#   check-gallery.sh GALLERY-PROGRAM DIR
set -uo pipefail
gallery=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
if [[ -n "${DISPLAY:-}" ]]; then
  timeout 240 "$gallery" --screenshots "$dir"
else
  timeout 240 xvfb-run -a -s "-screen 0 1280x1024x24" "$gallery" --screenshots "$dir"
fi
rc=$?
if ((rc != 0)); then
  echo "call-gallery ended with $rc"
  exit 1
fi
failed=0
for name in page popup-1 popup-2 notice pin-input pin-change pin-unblock pin-lock activation log settings \
            forward-number forward-codes waiting-codes dial-number; do
  file="$dir/calls-$name.png"
  if [[ ! -s "$file" ]]; then
    echo "missing: $file"
    failed=1
    continue
  fi
  read -r width height colours < <(identify -format '%w %h %k\n' "$file" 2>/dev/null | head -1)
  if [[ -z "${colours:-}" ]] || ((width < 60 || height < 40 || colours < 8)); then
    echo "blank or too small: $file (${width:-?}x${height:-?}, ${colours:-?} colours)"
    failed=1
  fi
done
exit "$failed"
