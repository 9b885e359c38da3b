#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each, starting from its seed corpus,
# and prints each target's runs and coverage. A crash or a broken invariant fails the run; its
# input stays in <build>/fuzz-findings/<target>/ for a regression case under fuzz/regressions/.
# Given a number of runs, every target makes that many from a fixed seed (the time is then only
# a ceiling), so that the run can be repeated exactly: CI does this, so that it finds nothing a
# developer's same run did not.
#   fuzz/run_fuzzers.sh [build-dir] [seconds per target] [runs per target]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-30}
repeatable=()
[ -n "${3:-}" ] && repeatable=(-seed=1 -runs="$3")
findings="$build/fuzz-findings"
status=0
for program in "$build"/fuzz/fuzz_*; do
  target=${program##*/fuzz_}
  work="$findings/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  log="$work/log.txt"
  corpora=("$PWD/fuzz/corpus/$target")
  [ -d "fuzz/regressions/$target" ] && corpora+=("$PWD/fuzz/regressions/$target")
  # The seeds stay as they are; what the run adds goes to the scratch corpus.
  if (cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$program" -max_total_time="$seconds" "${repeatable[@]}" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work/corpus" "${corpora[@]}" >"$log" 2>&1); then
    result=ok
  else
    result=FAILED
    status=1
    tail -n 40 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
  printf '%-14s %-6s runs %-10s %s\n' "$target" "$result" "${runs:-?}" "${coverage:-}"
done
exit $status
