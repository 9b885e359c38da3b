#!/usr/bin/env bash
# Benchmark of dupl beside cp --preserve=timestamps and mv, warm cache, the two commands
# alternating in one run: (a) one file of 1 GiB, (b) 10,000 files of 4 KiB matched by one
# wildcard, (c) dupl -d of 10,000 files of 4 KiB into a folder of the same file system beside
# mv, (d) dupl -d of 1,000 files of 64 KiB from a tmpfs to the disk beside mv, (e) the same
# from the disk to a tmpfs, (f) one sparse file of 1 GiB holding 16 MiB of data in 16 places.
# Each pair of runs (dupl, then the other) gives one ratio; the median of those ratios is
# printed with the median times. Not a test.
#
# usage: bench/dupl/run_bench.sh [build-dir] [runs]
#   build-dir  where dupl was built (default: build-dupl beside this tree's sources)
#   runs       timed runs of each command per case (default 9)
# The data goes to a scratch folder inside the build dir (about 3.2 GiB of file size while it
# runs, 2.2 GiB on the disk). Cases (d) and (e) need a second file system: the script mounts a
# tmpfs of its own (as root) under the scratch folder and unmounts it at the end; without
# one they are left out.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build-dupl}" && pwd)
runs=${2:-9}
dupl=$build/run/dupl
[[ -x $dupl ]] || { echo "no dupl at $dupl: build it first" >&2; exit 1; }

scratch=$build/bench-dupl-data
memory=$scratch/tmpfs
cleanup() {
  if mountpoint -q "$memory" 2>/dev/null; then umount "$memory"; fi
  rm -rf "$scratch"
}
cleanup
mkdir -p "$scratch" "$memory"
trap cleanup EXIT
cd "$scratch"
have_tmpfs=no
if mount -t tmpfs -o size=512m dupl-bench "$memory" 2>/dev/null; then have_tmpfs=yes; fi

echo "making the data in $scratch ..."
head -c $((1024 * 1024 * 1024)) /dev/urandom >big.bin
mkdir small
python3 - <<'PY'
import os
block = os.urandom(4096 * 10000)
for i in range(10000):
    with open(f"small/f{i:05d}.dat", "wb") as f:
        f.write(block[i * 4096:(i + 1) * 4096])
# A sparse file: 1 GiB long, with 1 MiB of data every 64 MiB.
with open("sparse.bin", "wb") as f:
    f.truncate(1024 * 1024 * 1024)
    for i in range(16):
        f.seek(i * 64 * 1024 * 1024)
        f.write(os.urandom(1024 * 1024))
PY
medium() {
  python3 - "$1" <<'PY'
import os, sys
folder = sys.argv[1]
os.makedirs(folder)
block = os.urandom(65536 * 1000)
for i in range(1000):
    with open(f"{folder}/f{i:04d}.dat", "wb") as f:
        f.write(block[i * 65536:(i + 1) * 65536])
PY
}
medium medium-on-disk
[[ $have_tmpfs == yes ]] && medium "$memory/medium"
sync
cat big.bin small/* medium-on-disk/* >/dev/null  # warm the cache

now_ns() { date +%s%N; }

# A fresh folder $2 of the files of $1, for a run that moves them away.
refill() {
  rm -rf "$2"
  cp -r "$1" "$2"
}
refill_moved() { refill small moved; }
refill_from_memory() { refill "$memory/medium" "$memory/moved"; }
refill_from_disk() { refill medium-on-disk moved; }

# Each case writes to a folder of its own, so that none meets a folder that an earlier case
# grew to thousands of names.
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

# label, dupl's command, the other command, the other's name, the goal, the folder the
# commands write to, and what is made afresh before each run.
run_case() {
  local label=$1 dupl_command=$2 other_command=$3 other=$4 goal=$5 target=$6 prepare=${7:-}
  local dupl_times=() other_times=() pair_ratios=()
  timed "$target" "$dupl_command" "$prepare" >/dev/null  # one untimed run of each to settle
  timed "$target" "$other_command" "$prepare" >/dev/null
  for ((i = 0; i < runs; i++)); do
    local d o
    d=$(timed "$target" "$dupl_command" "$prepare")
    o=$(timed "$target" "$other_command" "$prepare")
    dupl_times+=("$d")
    other_times+=("$o")
    pair_ratios+=("$(awk -v d="$d" -v o="$o" 'BEGIN { printf "%.4f", d / o }')")
  done
  local dupl_median other_median ratio
  dupl_median=$(printf '%s\n' "${dupl_times[@]}" | median)
  other_median=$(printf '%s\n' "${other_times[@]}" | median)
  ratio=$(printf '%s\n' "${pair_ratios[@]}" | median | awk '{ printf "%.2f", $1 }')
  echo "$label"
  printf '  dupl runs:%s\n' "$(printf ' %s' "${dupl_times[@]}")"
  printf '  %-4s runs:%s\n' "$other" "$(printf ' %s' "${other_times[@]}")"
  echo "  median dupl $dupl_median s, $other $other_median s; median of the $runs ratios dupl/$other $ratio (goal at most $goal)"
  ratios+=("$label: dupl/$other $ratio (goal at most $goal)")
}

run_case "(a) one file of 1 GiB" \
  "'$dupl' big.bin out-a" "cp --preserve=timestamps big.bin out-a/" cp 1.1 out-a
run_case "(b) 10,000 files of 4 KiB by one wildcard" \
  "'$dupl' 'small/*' out-b" "cp --preserve=timestamps small/* out-b/" cp 1.05 out-b
run_case "(c) -d of 10,000 files of 4 KiB on one file system" \
  "'$dupl' -d 'moved/*' out-c" "mv moved/* out-c/" mv 1.5 out-c refill_moved
if [[ $have_tmpfs == yes ]]; then
  run_case "(d) -d of 1,000 files of 64 KiB from a tmpfs to the disk" \
    "'$dupl' -d '$memory/moved/*' out-d" "mv '$memory'/moved/* out-d/" mv 1.5 out-d \
    refill_from_memory
  run_case "(e) -d of 1,000 files of 64 KiB from the disk to a tmpfs" \
    "'$dupl' -d 'moved/*' '$memory/out'" "mv moved/* '$memory/out/'" mv 1.0 "$memory/out" \
    refill_from_disk
else
  echo "(d), (e): left out, no tmpfs could be mounted (it takes root)"
fi
run_case "(f) one sparse file of 1 GiB with 16 MiB of data" \
  "'$dupl' sparse.bin out-f" "cp --preserve=timestamps sparse.bin out-f/" cp 1.1 out-f

echo "medians of $runs alternating runs:"
printf '  %s\n' "${ratios[@]}"
