#!/bin/sh
# PACK of one board of N messages (30% deleted, MaxMessages 50,000) beside a
# plain cp of the same two files, for N = 10,000 and 100,000: wall time of
# each, their ratio, and the peak memory (maximum resident set) of quimail.
# Usage: bench/pack_bench.sh [build-dir]   (TMPDIR picks the file system)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build/pack_bench}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)  # quimail runs from the board's directory
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target quimail -j8 >"$build_dir/pack_bench_build.log" 2>&1 ||
  { echo "build failed, see $build_dir/pack_bench_build.log" >&2; exit 1; }
quimail=$build_dir/mail/quimail
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }

for count in 10000 100000; do
  rm -rf "$work/board" "$work/copy"
  mkdir "$work/board" "$work/copy"
  python3 "$source_dir/bench/pack_bench_gen.py" "$work/board" "$count"
  sync
  start=$(now)
  cp "$work/board/BENCH.IDX" "$work/board/BENCH.MTX" "$work/copy/"
  sync
  copy=$(echo "$(now) - $start" | bc)
  start=$(now)
  (cd "$work/board" && QUI=$work/board /usr/bin/time -f "%M" -o "$work/rss" "$quimail" PACK </dev/null >"$work/out")
  sync
  pack=$(echo "$(now) - $start" | bc)
  summary=$(grep -o '[0-9]* of [0-9]* Messages Saved' "$work/out")
  size=$(du -k "$work/copy" | cut -f1)
  printf '%7d messages (%6d KiB): cp %.3fs, PACK %.3fs, ratio %.2f, peak RSS %d KiB (%s)\n' \
    "$count" "$size" "$copy" "$pack" "$(echo "$pack / $copy" | bc -l)" "$(cat "$work/rss")" "$summary"
done
