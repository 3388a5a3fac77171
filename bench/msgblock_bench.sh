#!/usr/bin/env bash
# Benchmark of q-extmsg and q-inmsg on a block message file of N and 2N
# blocks of seven lines (about 360 bytes each), taking out and putting back
# the last block, beside the floor (cp of the same file). Linear cost shows
# as twice the time for twice the file.
#
#   bench/msgblock_bench.sh [build-dir]      (default build/release)
#   BENCH_SIZES="100000 200000" BENCH_DIR=/tmp BENCH_RUNS=3
#
# Each figure is the best of BENCH_RUNS runs, as the machine may be shared.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
extmsg=$build/msgblock/q-extmsg
inmsg=$build/msgblock/q-inmsg
if [ ! -x "$extmsg" ] || [ ! -x "$inmsg" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUI_TESTS=OFF >/dev/null
  cmake --build "$build" -j 8 --target q-extmsg q-inmsg >/dev/null
fi
extmsg=$(cd "$(dirname "$extmsg")" && pwd)/q-extmsg
inmsg=$(cd "$(dirname "$inmsg")" && pwd)/q-inmsg
read -r small large <<<"${BENCH_SIZES:-100000 200000}"
runs=${BENCH_RUNS:-3}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/msgblock-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

make_file() {  # BLOCKS: writes QUILLATE.MSG
  python3 - "$1" <<'PY'
import sys
blocks = int(sys.argv[1])
with open("QUILLATE.MSG", "wb") as out:
    for i in range(blocks):
        out.write(b"BLOCK%07d {\r\n" % i)
        for j in range(5):
            out.write(b"Line %d of block %d, a system message of the BBS.\r\n" % (j, i))
        out.write(b"}\r\n")
PY
}

# Best wall time in seconds of RUNS runs of a command.
best() {
  local best_s="" start end s
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$@" >/dev/null || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    s=$(echo "$end - $start" | bc)
    if [ -z "$best_s" ] || [ "$(echo "$s < $best_s" | bc)" = 1 ]; then best_s=$s; fi
  done
  printf '%.3f' "$best_s"
}

extract() { printf '\nBLOCK%07d\n' "$(($1 - 1))" | "$extmsg"; }
import() { printf 'BLOCK%07d\n\n' "$(($1 - 1))" | "$inmsg"; }
floor() { cp QUILLATE.MSG copy.msg; }

printf '%-8s %10s %10s %10s %10s\n' blocks bytes "extract s" "import s" "cp s"
for blocks in $small $large; do
  make_file "$blocks"
  bytes=$(stat -c %s QUILLATE.MSG)
  e=$(best extract "$blocks")
  i=$(best import "$blocks")
  c=$(best floor)
  [ "$(wc -l < msgdump.msg)" = 6 ] || { echo "wrong dump" >&2; exit 1; }
  printf '%-8s %10s %10s %10s %10s\n' "$blocks" "$bytes" "$e" "$i" "$c"
done
