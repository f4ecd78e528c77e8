#!/usr/bin/env bash
# The device phonebook lists under ThreadSanitizer: number lookups on other
# threads while device reads replace and fill the lists, against the
# simulated modem. Builds only that test.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/tsan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON > /dev/null
cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target phonebook_stress_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" timeout 600 "$build/phonebook/tests/phonebook_stress_tests"
