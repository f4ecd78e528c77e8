#!/usr/bin/env bash
# The network-mode pages' logic under ThreadSanitizer: answers handed from
# the parse thread to the posting view, time-outs from the timer thread, and
# the pages going while the modem still holds an answer.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/tsan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON > /dev/null
cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target connection_netmode_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  timeout 600 "$build/connection/tests/connection_netmode_tests" --gtest_brief=1
