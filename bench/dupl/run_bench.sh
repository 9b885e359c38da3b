#!/usr/bin/env bash
# Benchmark of dupl beside cp --preserve=timestamps on the main disk, warm cache, the two
# commands alternating in one run: (a) one file of 1 GiB, (b) 10,000 files of 4 KiB matched
# by one wildcard. Prints the median of each and the ratio dupl/cp. Not a test.
#
# usage: bench/dupl/run_bench.sh [build-dir] [runs]
#   build-dir  where dupl was built (default: build-dupl beside this tree's sources)
#   runs       timed runs of each command per case (default 9)
# The data goes to a scratch folder inside the build dir (about 2.1 GiB while it runs).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build-dupl}" && pwd)
runs=${2:-9}
dupl=$build/run/dupl
[[ -x $dupl ]] || { echo "no dupl at $dupl: build it first" >&2; exit 1; }

scratch=$build/bench-dupl-data
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

echo "making the data in $scratch ..."
head -c $((1024 * 1024 * 1024)) /dev/urandom >big.bin
mkdir small
python3 - <<'PY'
import os
block = os.urandom(4096 * 10000)
for i in range(10000):
    with open(f"small/f{i:05d}.dat", "wb") as f:
        f.write(block[i * 4096:(i + 1) * 4096])
PY
sync
cat big.bin small/* >/dev/null  # warm the cache

now_ns() { date +%s%N; }

# Runs the command in $2 through sh with the folder $1 emptied first; prints seconds. The
# folder itself is kept, so both commands create their files in the same folder (and so the
# same block group of the file system) from one run to the next.
timed() {
  local target=$1 command=$2
  mkdir -p "$target"
  find "$target" -mindepth 1 -delete
  sync
  local start end
  start=$(now_ns)
  sh -c "$command" >/dev/null
  end=$(now_ns)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", (e - s) / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_case() {
  local label=$1 dupl_command=$2 cp_command=$3 goal=$4
  local dupl_times=() cp_times=()
  timed out "$dupl_command" >/dev/null  # one untimed run of each to settle
  timed out "$cp_command" >/dev/null
  for ((i = 0; i < runs; i++)); do
    dupl_times+=("$(timed out "$dupl_command")")
    cp_times+=("$(timed out "$cp_command")")
  done
  local dupl_median cp_median
  dupl_median=$(printf '%s\n' "${dupl_times[@]}" | median)
  cp_median=$(printf '%s\n' "${cp_times[@]}" | median)
  echo "$label"
  echo "  dupl runs: ${dupl_times[*]}"
  echo "  cp   runs: ${cp_times[*]}"
  awk -v d="$dupl_median" -v c="$cp_median" -v g="$goal" \
    'BEGIN { printf "  median dupl %.4f s, cp %.4f s, ratio dupl/cp %.2f (goal at most %s)\n", d, c, d / c, g }'
}

run_case "(a) one file of 1 GiB" \
  "'$dupl' big.bin out" "cp --preserve=timestamps big.bin out/" 1.8
run_case "(b) 10,000 files of 4 KiB by one wildcard" \
  "'$dupl' 'small/*' out" "cp --preserve=timestamps small/* out/" 0.8
# cp writes nothing; with -q dupl writes nothing either.
run_case "(b, quiet) the same with dupl -q" \
  "'$dupl' -q 'small/*' out" "cp --preserve=timestamps small/* out/" 0.8

if command -v strace >/dev/null; then
  echo "system calls for (b), per file (strace -f -c, whole run / 10,000):"
  for pair in "dupl|'$dupl' 'small/*' out" "cp|cp --preserve=timestamps small/* out/"; do
    name=${pair%%|*}
    command=${pair#*|}
    find out -mindepth 1 -delete
    total=$(strace -f -c -o /dev/stdout sh -c "$command >/dev/null" | awk '$NF == "total" { print $4 }')
    awk -v n="$name" -v t="$total" 'BEGIN { printf "  %-4s %.1f\n", n, t / 10000 }'
  done
fi
