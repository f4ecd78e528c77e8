#!/usr/bin/env bash
# Runs the fuzz targets of fuzz/ for longer than the test command does and
# keeps what they learn: each target fuzzes from its kept corpus, then
# fuzz/corpus/<target>/ becomes the smallest set of inputs that reaches
# every edge the kept and the new inputs reached.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 600 s, every target)
#
# FUZZ_JOBS targets run at once (default 6). Builds build/fuzz with clang
# first. A finding (crash, leak, overflow, time-out, failed invariant) is
# kept in build/fuzz/findings/<target>/ and named at the end; the run then
# exits 1. Each target's log is build/fuzz/logs/<target>.log.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
build="$here/build/fuzz"

mkdir -p "$build"
if ! { CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
         -DDASH_FUZZ=ON -DDASH_TESTS=OFF &&
       cmake --build "$build" -j "${DASH_JOBS:-6}" --target fuzz_targets; } > "$build/build.log" 2>&1; then
  echo "fuzz: building the targets failed:"
  grep -E -A5 'error|FAILED' "$build/build.log" | head -40
  exit 1
fi

targets=("$@")
((${#targets[@]})) || mapfile -t targets < "$build/fuzz/targets.txt"
mkdir -p "$build/logs" "$build/work" "$build/findings"

run_one() {
  local t=$1 work="$build/work/$1" found="$build/findings/$1"
  rm -rf "$work" "$found"
  mkdir -p "$work" "$found" "$here/fuzz/corpus/$t"
  cp -r "$here/fuzz/corpus/$t/." "$work/" 2>/dev/null || true
  local rc=0
  (cd "$found" && "$build/fuzz/bin/$t" "$work" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$found/" \
      > "$build/logs/$t.log" 2>&1) || rc=$?
  # The kept corpus becomes the smallest set of inputs (kept ones and new
  # ones) that reaches every edge either reached (hit counts are left out,
  # which keeps it to a few dozen small files).
  local merged="$build/merged/$t"
  rm -rf "$merged"
  mkdir -p "$merged"
  if "$build/fuzz/bin/$t" -merge=1 -use_counters=0 "$merged" "$here/fuzz/corpus/$t" "$work" -timeout=10 \
       -rss_limit_mb=1024 > "$build/logs/$t.merge.log" 2>&1 && [[ -n "$(ls -A "$merged")" ]]; then
    rm -rf "$here/fuzz/corpus/$t"
    mv "$merged" "$here/fuzz/corpus/$t"
  fi
  local stats
  stats=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$build/logs/$t.log" | tail -1 || true)
  printf '%-20s rc=%d %s\n' "$t" "$rc" "${stats:-no stats}"
  return "$rc"
}
export -f run_one
export build here seconds

failed=0
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-6}" -I{} bash -c 'run_one "$@"' _ {} || failed=1
for t in "${targets[@]}"; do
  for f in "$build/findings/$t"/*; do
    [[ -e "$f" ]] && { echo "fuzz: $t found $f (see $build/logs/$t.log)"; failed=1; }
  done
done
exit "$failed"
