#!/usr/bin/env bash
# The project's test command: installs what is missing, builds the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them all under Xvfb.
# The include directions between folders are checked before the suite runs.
# Extra test stages (other builds, peers) live in scripts/test.d/*.sh and run after
# the main suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" asan
# A wrong include arrow between folders (docs/architecture.md) fails the run.
python3 "$here/scripts/check-includes.py" "$here"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export GDK_BACKEND=x11
cd "$here/build/asan"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "${DASH_TEST_JOBS:-8}" "$@"
for stage in "$here"/scripts/test.d/*.sh; do
  [[ -e "$stage" ]] || continue
  echo "test: stage $(basename "$stage")"
  bash "$stage"
done
