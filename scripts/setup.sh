#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need
# (the lists in scripts/packages/*.txt), then configures and builds.
#
#   scripts/setup.sh [debug|asan|tsan|release]   (default: debug)
#
# Idempotent: packages already present are not installed again, and the
# build directory is reused.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-debug}

need=()
for list in "$here"/scripts/packages/*.txt; do
  while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      need+=("$pkg")
    fi
  done < "$list"
done
if ((${#need[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  echo "setup: installing ${need[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

flags=()
case "$kind" in
  debug)   flags=(-DCMAKE_BUILD_TYPE=Debug) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DDASH_SANITIZE=ON -DDASH_WERROR=ON) ;;
  tsan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON) ;;
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DDASH_BENCH=ON) ;;
  *) echo "setup: unknown build kind '$kind'" >&2; exit 2 ;;
esac
build="$here/build/$kind"
cmake -S "$here" -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}"
echo "setup: built $build"
