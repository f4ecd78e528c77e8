#!/usr/bin/env bash
# QMI layer under ThreadSanitizer: a separate build of the stress test of
# enqueue, receive and channel open/close, run once.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/tsan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON >/dev/null
cmake --build "$build" -j "${DASH_BUILD_JOBS:-4}" --target qmi_stress_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  timeout 300 "$build/qmi/framework/tests/qmi_stress_tests" --gtest_brief=1 > "$build/qmi-stress.log" 2>&1 || {
    grep -v '^Got service' "$build/qmi-stress.log" | tail -80
    exit 1
  }
echo "qmi: ThreadSanitizer stress run clean"
