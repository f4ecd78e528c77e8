#!/usr/bin/env bash
# The fuzz targets of fuzz/, built with clang and libFuzzer (build/fuzz):
# every reproducer of a mended fault and every input of the kept corpora is
# replayed, then each target fuzzes for FUZZ_SECONDS (default 20), FUZZ_JOBS
# at once (default: all). Any crash, leak, overflow, failed invariant or
# time-out fails the stage. The kept corpora are not changed here
# (scripts/fuzz.sh merges new coverage into them).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build="$here/build/fuzz"
mkdir -p "$build"
if ! { CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
         -DDASH_FUZZ=ON -DDASH_TESTS=OFF &&
       cmake --build "$build" -j "${DASH_JOBS:-$(nproc)}" --target fuzz_targets; } > "$build/build.log" 2>&1; then
  echo "fuzz: building the targets failed:"
  grep -E -A5 'error|FAILED' "$build/build.log" | head -40
  exit 1
fi
mapfile -t targets < "$build/fuzz/targets.txt"
options=(-timeout=10 -rss_limit_mb=1024)
ci="$build/ci"
rm -rf "$ci"
mkdir -p "$ci"

failed=0
for t in "${targets[@]}"; do
  inputs=()
  [[ -d "$here/fuzz/reproducers/$t" ]] && inputs+=("$here/fuzz/reproducers/$t"/*)
  [[ -d "$here/fuzz/corpus/$t" ]] && inputs+=("$here/fuzz/corpus/$t"/*)
  ((${#inputs[@]})) || continue
  if ! "$build/fuzz/bin/$t" "${options[@]}" "${inputs[@]}" > "$ci/$t.replay.log" 2>&1; then
    echo "fuzz: $t fails on a kept input:"
    grep -E 'Running:|ERROR|runtime error|invariant failed|SUMMARY' "$ci/$t.replay.log" | tail -8
    failed=1
  fi
done
((failed == 0)) || exit 1
echo "fuzz: kept corpora and reproducers replayed clean (${#targets[@]} targets)"

run_one() {
  local t=$1 work="$ci/$1"
  mkdir -p "$work/corpus" "$work/found"
  cp -r "$here/fuzz/corpus/$t/." "$work/corpus/" 2>/dev/null || true
  if ! (cd "$work/found" && "$build/fuzz/bin/$t" "$work/corpus" -max_total_time="$FUZZ_SECONDS" \
        -timeout=10 -rss_limit_mb=1024 -artifact_prefix="$work/found/" > "$work/fuzz.log" 2>&1); then
    echo "fuzz: $t found a fault; input kept in $work/found/:"
    grep -E 'ERROR|runtime error|invariant failed|SUMMARY|Test unit written' "$work/fuzz.log" | tail -8
    return 1
  fi
  echo "fuzz: $t $(grep -E '^#[0-9]+' "$work/fuzz.log" | tail -1)"
}
export -f run_one
export build here ci
export FUZZ_SECONDS=${FUZZ_SECONDS:-20}
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-${#targets[@]}}" -I{} bash -c 'run_one "$@"' _ {}
