#!/usr/bin/env bash
# Makes the Debian packages of the suite:
#   scripts/package.sh [OUT_DIR]     (default: build/package/out)
#   - installs what is missing (scripts/setup.sh's package lists);
#   - configures a release build without the tests in build/package (prefix
#     /usr, hardened) and builds only what the packages hold;
#   - runs CPack: mobile-broadband-suite_<version>_<arch>.deb (the programs,
#     the library, the data, desktop entries, manual pages, the udev rule)
#     and libfetchwell-dev_<version>_<arch>.deb (the library's header);
#     the dependencies come from dpkg-shlibdeps.
# Prints the path of each package made. Uses ccache when it is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$here/build/package/out}")
build="$here/build/package"

"$here/scripts/setup.sh" --packages-only

if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
hardening="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection"
cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DDASH_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_C_FLAGS="$hardening" -DCMAKE_CXX_FLAGS="$hardening" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" \
  -DCMAKE_SHARED_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
# Only the targets the packages hold (not the tools, tests or benchmarks).
log="$build/build.log"
if ! cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target \
    orvo-talvex-nimb serivue switch launcher xfer fetchwell lang_packs skin_files wav_files package_docs \
    >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "package: the build failed (whole log: $log)" >&2
  exit 1
fi
mkdir -p "$out"
rm -f "$out"/*.deb
if ! (cd "$build" && cpack --config CPackConfig.cmake -B "$out" >"$build/cpack.log" 2>&1); then
  cat "$build/cpack.log" >&2
  echo "package: cpack failed" >&2
  exit 1
fi
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb
