#!/bin/sh
# PACK of one board of N messages (30% deleted, MaxMessages 50,000) beside a
# cp of the same two files made durable (sync of the copies, as PACK syncs
# its work files), for N = 10,000 and 100,000: the best wall time of each of
# BENCH_RUNS runs (default 3) on fresh data, their ratio, and the peak
# memory (maximum resident set) of quimail. PACK also gives up the old two
# files, which costs the host as much again as deleting them: the time of rm
# of the copies is shown beside, and the ratio to copy + delete. PACK is
# also set against its floor, bench/pack_floor.cpp: a plain pack of the same
# files to the same bytes with the same syncs and renames, run in turn with
# PACK (the order alternating) on the same data, both timed through
# /usr/bin/time; the best of each, their ratio and the median ratio of the
# pairs. The floor's copy is written by the generator alongside the
# board's, piece by piece, not copied: the host reads and drops the cached
# pages of a file written in small pieces (as the generator, the BBS and
# TOSS write a base) at up to twice the cost of those of a file written in
# large ones (as cp writes), and those of the copy written first cost more
# than those of one written after it, so either way the two would be timed
# on files that cost the host differently.
# Usage: bench/pack_bench.sh [build-dir]   (TMPDIR picks the file system)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build/pack_bench}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)  # quimail runs from the board's directory
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target quimail pack_floor -j6 >"$build_dir/pack_bench_build.log" 2>&1 ||
  { echo "build failed, see $build_dir/pack_bench_build.log" >&2; exit 1; }
quimail=$build_dir/mail/quimail
pack_floor=$build_dir/bench/pack_floor
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
runs=${BENCH_RUNS:-3}
smaller() { [ -z "$2" ] || [ "$(echo "$1 < $2" | bc)" = 1 ]; }

pack_run() {
  start=$(now)
  (cd "$work/board" && QUI=$work/board /usr/bin/time -f "%M" -o "$work/rss" "$quimail" PACK </dev/null >"$work/out")
  t=$(echo "$(now) - $start" | bc)
  smaller "$t" "$pack" && pack=$t
  last_pack=$t
}
floor_run() {
  start=$(now)
  /usr/bin/time -f "%M" -o "$work/floor_rss" "$pack_floor" "$work/floor" BENCH 50000
  t=$(echo "$(now) - $start" | bc)
  smaller "$t" "$floor" && floor=$t
  last_floor=$t
}

for count in 10000 100000; do
  copy="" pack="" delete="" floor="" ratios=""
  for run in $(seq "$runs"); do
    rm -rf "$work/board" "$work/copy" "$work/floor"
    mkdir "$work/board" "$work/copy" "$work/floor"
    python3 "$source_dir/bench/pack_bench_gen.py" "$work/board" "$count" "$work/floor"
    sync
    size=$(du -k "$work/board" | cut -f1)
    start=$(now)
    cp "$work/board/BENCH.IDX" "$work/board/BENCH.MTX" "$work/copy/"
    sync "$work/copy/BENCH.IDX" "$work/copy/BENCH.MTX"
    t=$(echo "$(now) - $start" | bc)
    smaller "$t" "$copy" && copy=$t
    start=$(now)
    rm "$work/copy/BENCH.IDX" "$work/copy/BENCH.MTX"
    t=$(echo "$(now) - $start" | bc)
    smaller "$t" "$delete" && delete=$t
    if [ $((run % 2)) = 1 ]; then pack_run; floor_run; else floor_run; pack_run; fi
    cmp -s "$work/board/BENCH.MTX" "$work/floor/BENCH.MTX" && cmp -s "$work/board/BENCH.IDX" "$work/floor/BENCH.IDX" ||
      { echo "PACK and its floor wrote different files" >&2; exit 1; }
    ratios="$ratios$(echo "$last_pack / $last_floor" | bc -l)
"
  done
  median=$(printf '%s' "$ratios" | sort -g | sed -n "$(((runs + 1) / 2))p")
  summary=$(grep -o '[0-9]* of [0-9]* Messages Saved' "$work/out")
  printf '%7d messages (%6d KiB): cp+sync %.3fs, rm %.3fs, PACK %.3fs, ratio %.2f (to cp+sync+rm %.2f), peak RSS %d KiB (%s)\n' \
    "$count" "$size" "$copy" "$delete" "$pack" "$(echo "$pack / $copy" | bc -l)" \
    "$(echo "$pack / ($copy + $delete)" | bc -l)" "$(cat "$work/rss")" "$summary"
  printf '%7d messages: plain pack (floor) %.3fs, PACK / floor %.2f (median pair %.2f), floor peak RSS %d KiB\n' \
    "$count" "$floor" "$(echo "$pack / $floor" | bc -l)" "$median" "$(cat "$work/floor_rss")"
done
