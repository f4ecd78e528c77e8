#!/usr/bin/env bash
# The download library's tests once more under ThreadSanitizer: the range
# hand-out, the stop flag and the progress callback cross threads.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/tsan-download"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON >/dev/null
cmake --build "$build" -j "${DASH_JOBS:-4}" --target download_tests download_export_tests fetch_tool_tests
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
  ctest --test-dir "$build" -L download --output-on-failure -j 4
