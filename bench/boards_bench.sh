#!/bin/sh
# q-boards check and list of one board of N messages (the PACK benchmark's
# board: 1 to 12 lines each, 30% deleted) beside cat of the same two files
# (the floor: reading every byte once), for N = 10,000 and 100,000: the best
# wall time of BENCH_RUNS runs (default 3), the time per message, the ratio
# to the floor, and the peak memory of q-boards check.
# Usage: bench/boards_bench.sh [build-dir]   (TMPDIR picks the file system)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build/boards_bench}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target q-boards -j4 >"$build_dir/boards_bench_build.log" 2>&1 ||
  { echo "build failed, see $build_dir/boards_bench_build.log" >&2; exit 1; }
boards=$build_dir/boards/q-boards
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
runs=${BENCH_RUNS:-3}
smaller() { [ -z "$2" ] || [ "$(echo "$1 < $2" | bc)" = 1 ]; }
# best VARIABLE COMMAND...: the best time of `runs` runs of COMMAND into VARIABLE.
best() {
  variable=$1
  shift
  eval "$variable="
  for _ in $(seq "$runs"); do
    start=$(now)
    "$@" >/dev/null
    t=$(echo "$(now) - $start" | bc)
    eval "smaller \"\$t\" \"\$$variable\" && $variable=\$t" || true
  done
}
in_board() { (cd "$work/board" && QUI=$work/board "$@" </dev/null); }

for count in 10000 100000; do
  rm -rf "$work/board" && mkdir "$work/board"
  python3 "$source_dir/bench/pack_bench_gen.py" "$work/board" "$count"
  size=$(du -k "$work/board" | cut -f1)
  in_board "$boards" check >"$work/check.out" || { echo "check found problems:" >&2; cat "$work/check.out" >&2; exit 1; }
  best floor cat "$work/board/BENCH.IDX" "$work/board/BENCH.MTX"
  best check in_board "$boards" check
  best list in_board "$boards" list
  in_board /usr/bin/time -f "%M" -o "$work/rss" "$boards" check >/dev/null
  printf '%7d messages (%6d KiB): cat %.3fs; check %.3fs (%.2f us/message, %.1fx cat); list %.3fs (%.2f us/message); check peak RSS %d KiB\n' \
    "$count" "$size" "$floor" "$check" "$(echo "$check * 1000000 / $count" | bc -l)" \
    "$(echo "$check / $floor" | bc -l)" "$list" "$(echo "$list * 1000000 / $count" | bc -l)" "$(cat "$work/rss")"
done
