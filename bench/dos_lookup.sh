#!/bin/sh
# Builds and runs the lookup benchmark of the DOS layer: N files created in
# one directory, then each opened by a differently-cased name, for N =
# 10,000 and 20,000. Linear cost shows as an equal time per file.
# Usage: bench/dos_lookup.sh [build-dir]   (TMPDIR picks the file system)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build/bench}
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target dos_lookup_bench -j8 >"$build_dir/dos_lookup_build.log" 2>&1 ||
  { echo "build failed, see $build_dir/dos_lookup_build.log" >&2; exit 1; }
exec "$build_dir/bench/dos_lookup_bench"
