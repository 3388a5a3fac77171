#!/usr/bin/env bash
# Fuzzes one target for real with clang's libFuzzer, starting from its saved
# inputs: scripts/fuzz.sh <name> [seconds]  (name: toss, pack, telix, ...;
# the targets are fuzz/<name>_fuzzer.cpp). New inputs that widen coverage go
# to build/fuzz/corpus-<name>; a failing input is written to the current
# directory as crash-*; keep it in fuzz/corpus/<name>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?usage: scripts/fuzz.sh <name> [seconds]}
seconds=${2:-600}
cd "$root"
scripts/setup.sh --fuzz
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUI_LIBFUZZER=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target "${name}_fuzzer"
mkdir -p "build/fuzz/corpus-$name"
exec "build/fuzz/fuzz/${name}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
  "build/fuzz/corpus-$name" "fuzz/corpus/$name"
