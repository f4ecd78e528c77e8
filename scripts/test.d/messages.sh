#!/usr/bin/env bash
# The message logic under ThreadSanitizer: received bursts against the list
# reads of the page and the reassembly timers, and the send chain's steps
# crossing the parse, timer and dialog threads, against the simulated modem.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/tsan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON > /dev/null
cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target messages_exchange_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  timeout 600 "$build/messages/tests/messages_exchange_tests" --gtest_brief=1
