#!/usr/bin/env bash
# Benchmark of dupl beside cp --preserve=timestamps and mv on the main disk, warm cache, the
# two commands alternating in one run: (a) one file of 1 GiB, (b) 10,000 files of 4 KiB
# matched by one wildcard, (c) dupl -d of 10,000 files of 4 KiB into a folder of the same
# file system beside mv. Prints the median of each and the ratio of the medians. Not a test.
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

# A fresh folder of the 10,000 small files for a run that moves them away.
refill_moved() {
  rm -rf moved
  cp -r small moved
}

# Runs the command in $2 through sh with the folder $1 emptied first (and the command in
# $3, if any, run untimed before it); prints seconds. The folder itself is kept, so both
# commands create their files in the same folder (and so the same block group of the file
# system) from one run to the next.
timed() {
  local target=$1 command=$2 prepare=${3:-}
  mkdir -p "$target"
  find "$target" -mindepth 1 -delete
  [[ -n $prepare ]] && $prepare
  sync
  local start end
  start=$(now_ns)
  sh -c "$command" >/dev/null
  end=$(now_ns)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", (e - s) / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ratios=()

run_case() {
  local label=$1 dupl_command=$2 other_command=$3 other=$4 goal=$5 prepare=${6:-}
  local dupl_times=() other_times=()
  timed out "$dupl_command" "$prepare" >/dev/null  # one untimed run of each to settle
  timed out "$other_command" "$prepare" >/dev/null
  for ((i = 0; i < runs; i++)); do
    dupl_times+=("$(timed out "$dupl_command" "$prepare")")
    other_times+=("$(timed out "$other_command" "$prepare")")
  done
  local dupl_median other_median ratio
  dupl_median=$(printf '%s\n' "${dupl_times[@]}" | median)
  other_median=$(printf '%s\n' "${other_times[@]}" | median)
  ratio=$(awk -v d="$dupl_median" -v c="$other_median" 'BEGIN { printf "%.2f", d / c }')
  echo "$label"
  printf '  dupl runs:%s\n' "$(printf ' %s' "${dupl_times[@]}")"
  printf '  %-4s runs:%s\n' "$other" "$(printf ' %s' "${other_times[@]}")"
  echo "  median dupl $dupl_median s, $other $other_median s, ratio dupl/$other $ratio (goal at most $goal)"
  ratios+=("$label: dupl/$other $ratio (goal at most $goal)")
}

run_case "(a) one file of 1 GiB" \
  "'$dupl' big.bin out" "cp --preserve=timestamps big.bin out/" cp 1.1
run_case "(b) 10,000 files of 4 KiB by one wildcard" \
  "'$dupl' 'small/*' out" "cp --preserve=timestamps small/* out/" cp 1.0
run_case "(c) -d of 10,000 files of 4 KiB on one file system" \
  "'$dupl' -d 'moved/*' out" "mv moved/* out/" mv 1.5 refill_moved

echo "medians of $runs alternating runs:"
printf '  %s\n' "${ratios[@]}"
