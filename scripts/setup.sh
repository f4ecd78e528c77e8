#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need
# (the lists in scripts/packages/*.txt), then configures and builds.
#
#   scripts/setup.sh [debug|asan|tsan|release] [TARGET...]   (default: debug)
#   scripts/setup.sh --packages-only              (installs, builds nothing)
#
# With TARGETs only those are built (and what they need), quietly: the
# build's output goes to build/<kind>/build.log and is shown only when the
# build fails. Uses ccache when it is installed.
#
# Idempotent: packages already present are not installed again, and the
# build directory is reused.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-debug}
shift || true
targets=("$@")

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
[[ "$kind" == --packages-only ]] && exit 0

flags=()
case "$kind" in
  debug)   flags=(-DCMAKE_BUILD_TYPE=Debug) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DDASH_SANITIZE=ON -DDASH_WERROR=ON) ;;
  tsan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON) ;;
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DDASH_BENCH=ON) ;;
  *) echo "setup: unknown build kind '$kind'" >&2; exit 2 ;;
esac
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
build="$here/build/$kind"
cmake -S "$here" -B "$build" -G Ninja "${flags[@]}" >/dev/null
if ((${#targets[@]})); then
  if ! cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target "${targets[@]}" >"$build/build.log" 2>&1; then
    tail -n 60 "$build/build.log" >&2
    echo "setup: the build failed (whole log: $build/build.log)" >&2
    exit 1
  fi
  echo "setup: built ${targets[*]} in $build"
  exit 0
fi
cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}"
echo "setup: built $build"
