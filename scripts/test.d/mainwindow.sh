#!/usr/bin/env bash
# The main window's logic under ThreadSanitizer: its handlers on the parse
# and queue threads, the window timers, the posts to the user-interface
# thread and the host-memory thread, against the simulated modem. Builds only
# the logic's tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/tsan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON > /dev/null
cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target mainwindow_tests calls_pin_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  timeout 600 "$build/core/mainwindow/mainwindow_tests" --gtest_brief=1
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  timeout 300 "$build/calls/tests/calls_pin_tests" --gtest_brief=1
