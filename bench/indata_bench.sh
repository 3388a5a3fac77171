#!/bin/sh
# q-indata 0 (all seventeen builders, nineteen files) with its output in a
# file, run N times in one directory: mean wall time per run and the peak
# memory (maximum resident set) of one run.
# Usage: bench/indata_bench.sh [build-dir] [runs]   (TMPDIR picks the file system)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build/indata_bench}
runs=${2:-200}
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
# The runs below work in a directory of their own: the build directory,
# perhaps given relative to the caller's, is made absolute first.
build_dir=$(cd "$build_dir" && pwd)
cmake --build "$build_dir" --target q-indata -j "${JOBS:-8}" >"$build_dir/indata_bench_build.log" 2>&1 ||
  { echo "build failed, see $build_dir/indata_bench_build.log" >&2; exit 1; }
indata=$build_dir/initializer/q-indata
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

start=$(date +%s.%N)
i=0
while [ "$i" -lt "$runs" ]; do
  "$indata" 0 >"$work/out.txt"
  i=$((i + 1))
done
total=$(awk -v start="$start" -v end="$(date +%s.%N)" 'BEGIN { print end - start }')
/usr/bin/time -f "%M" -o "$work/rss" "$indata" 0 >"$work/out.txt"
bytes=$(cat ./*.dat ./*.lst ./*.dir | wc -c)
echo "q-indata 0: $runs runs, $(awk -v t="$total" -v n="$runs" 'BEGIN { printf "%.2f", t * 1000 / n }') ms per run," \
  "$bytes bytes in $(ls ./*.dat ./*.lst ./*.dir | wc -l) files, peak RSS $(cat "$work/rss") KiB"
