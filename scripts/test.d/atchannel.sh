#!/usr/bin/env bash
# The AT channel's threads under ThreadSanitizer: the port's reader and
# removal watch, the parse and queue threads and the senders, against the
# simulated modem. Builds only the channel's tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/tsan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON > /dev/null
cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target atchannel_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" timeout 600 "$build/core/atchannel/atchannel_tests"
