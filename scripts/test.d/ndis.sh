#!/usr/bin/env bash
# The NDIS objects and the QMI client glue under ThreadSanitizer: notices
# pushed from several threads (and from the message manager's receive,
# detach and monitor threads) and handled one by one on the test thread,
# against the simulated modem.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/tsan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON > /dev/null
cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target ndis_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  timeout 600 "$build/ndis/tests/ndis_tests" --gtest_brief=1 > "$build/ndis-tsan.log" 2>&1 || {
    grep -v '^Got service' "$build/ndis-tsan.log" | tail -80
    exit 1
  }
echo "ndis: ThreadSanitizer run clean"
