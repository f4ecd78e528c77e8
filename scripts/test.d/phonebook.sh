#!/usr/bin/env bash
# The phonebook exchanges under ThreadSanitizer, against the simulated modem:
# number lookups on other threads while device reads replace and fill the
# device lists, then the device engine's and the transfer's own tests
# (answers on the parse thread, time-outs on the timer thread, the chain on
# the test thread). Builds only these tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/tsan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDASH_TSAN=ON > /dev/null
cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target phonebook_stress_tests phonebook_device_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/test.d/phonebook-tsan.supp"
timeout 600 "$build/phonebook/tests/phonebook_stress_tests"
timeout 600 "$build/phonebook/tests/phonebook_device_tests"
