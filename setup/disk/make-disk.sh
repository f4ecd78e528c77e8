#!/bin/sh
# Lays out the modem disk's folder from a build:
#   make-disk.sh BUILD_DIR DISK_DIR [INSTALLERS_DIR]
# BUILD_DIR is a build folder (build/debug, build/asan ...), DISK_DIR the
# folder to fill (made when missing). The installers "Setup.exe",
# "Kitprep.exe" and "Kitprep64.exe" are not part of this system; when
# INSTALLERS_DIR is given they are copied from there.
set -eu
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: make-disk.sh BUILD_DIR DISK_DIR [INSTALLERS_DIR]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$1
disk=$2
if [ ! -x "$build/bin/launcher" ]; then
  echo "make-disk.sh: $build/bin/launcher is not built" >&2
  exit 1
fi
mkdir -p "$disk"
cp "$build/bin/launcher" "$disk/launcher"
cp "$here/autorun.sh" "$disk/autorun.sh"
chmod 0755 "$disk/launcher" "$disk/autorun.sh"
if [ $# -eq 3 ]; then
  for f in Setup.exe Kitprep.exe Kitprep64.exe; do
    if [ -e "$3/$f" ]; then
      cp "$3/$f" "$disk/$f"
      chmod 0755 "$disk/$f"
    fi
  done
fi
