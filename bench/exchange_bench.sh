#!/usr/bin/env bash
# Benchmark of quimail TOSS, SCAN and PURGE on one board with messages of
# about 2 KB, at two sizes, beside the floor (the same bytes moved by cat,
# cp and rm) and beside crashmail doing the same work on the same host.
# TOSS and PURGE are also timed in pairs of runs alternating with their
# floors, each pair on freshly made files: TOSS against bench/toss_floor.cpp
# (the least work of the same toss), PURGE against an unlinkat loop
# (bench/purge_floor.cpp); the best of each and the best and median ratio
# of the pairs are shown. BENCH_SETTLE=1 syncs the new files to the disk
# before each timed run (a quiet cache) instead of timing right after they
# are written.
# SCAN is also set against its floor: creating the very files it wrote (same
# names and bytes, a fresh directory of the same file system) with one open,
# write and close each (bench/scan_floor.cpp), that loop alone timed, and
# against the least work of publishing each file whole: written without a
# name and then linked to it (scan_floor ... linked), and that with SCAN's
# batched syncs (scan_floor ... synced), each also in alternating pairs.
#
#   bench/exchange_bench.sh [build-dir]      (default build/release)
#   BENCH_SIZES="10000 20000" BENCH_DIR=/tmp BENCH_RUNS=3
#
# Each figure is the best of BENCH_RUNS runs, each on freshly made data, as
# the machine may be shared.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
mkdir -p "$build"
build=$(cd "$build" && pwd)  # the runs below work in a directory of their own
quimail=$build/mail/quimail
floor=$build/bench/scan_floor
toss_floor=$build/bench/toss_floor
purge_floor=$build/bench/purge_floor
if [ ! -x "$quimail" ] || [ ! -x "$floor" ] || [ ! -x "$toss_floor" ] || [ ! -x "$purge_floor" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUI_TESTS=OFF >/dev/null
  cmake --build "$build" -j 6 --target quimail scan_floor toss_floor purge_floor >/dev/null
fi
read -r small large <<<"${BENCH_SIZES:-10000 20000}"
gen="python3 $root/bench/exchange_gen.py"
work=$(mktemp -d "${BENCH_DIR:-/tmp}/exchange-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export QUI_DRIVES="C=$work/c" QUI='C:\BBS'
unset QUI_NEWCASE

# Seconds that a command takes, to the millisecond; FAILED when it fails, so
# that the time of a command that did no work is never reported.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo FAILED; return; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l | xargs printf '%.3f'
}
runs=${BENCH_RUNS:-3}
# The best time of $runs runs of: prepare-command, then the timed command.
best() {  # prepare timed...
  local prepare=$1 best_time="" t
  shift
  for _ in $(seq "$runs"); do
    eval "$prepare"
    t=$(seconds "$@")
    [ "$t" = FAILED ] && { echo FAILED; return; }
    if [ -z "$best_time" ] || [ "$(echo "$t < $best_time" | bc)" = 1 ]; then best_time=$t; fi
  done
  echo "$best_time"
}
# The best of $runs figures that a command prints itself (seconds).
best_printed() {  # prepare command...
  local prepare=$1 best_time="" t
  shift
  for _ in $(seq "$runs"); do
    eval "$prepare"
    t=$("$@" 2>/dev/null) || { echo FAILED; return; }
    if [ -z "$best_time" ] || [ "$(echo "$t < $best_time" | bc)" = 1 ]; then best_time=$t; fi
  done
  echo "$best_time"
}
per_message() { echo "$1 * 1000000 / $2" | bc -l | xargs printf '%.1f'; }
report() {  # what count seconds
  [ "$3" = FAILED ] && { echo "$1: the command failed" >&2; exit 1; }
  printf '%-44s %6d msgs %8.3f s %9s us/msg\n' "$1" "$2" "$3" "$(per_message "$3" "$2")"
}
new_tree() {  # fresh C:\BBS whose board keeps its mail in $1 (a DOS path)
  rm -rf c && $gen tree "$work" 0 "$1"
}

settle() { [ "${BENCH_SETTLE:-0}" = 1 ] && sync; true; }
pair_runs=${BENCH_PAIRS:-5}
# Pairs of runs alternating between an operation and its floor, each after
# its own prepare: the best of each, and the best and median ratio. With
# floor-prints 1 the floor's time is the one it prints itself.
paired() {  # what floor-what count prepare command floor-prepare floor-command [floor-prints]
  local what=$1 floor_what=$2 count=$3 prepare=$4 command=$5 floor_prepare=$6 floor_command=$7
  local floor_prints=${8:-0}
  local op_best="" floor_best="" ratios="" t f i
  floor_seconds() {
    if [ "$floor_prints" = 1 ]; then sh -c "$floor_command" 2>/dev/null || echo FAILED; else seconds sh -c "$floor_command"; fi
  }
  for i in $(seq "$pair_runs"); do
    if [ $((i % 2)) = 1 ]; then
      eval "$prepare"; settle; t=$(seconds sh -c "$command")
      eval "$floor_prepare"; settle; f=$(floor_seconds)
    else
      eval "$floor_prepare"; settle; f=$(floor_seconds)
      eval "$prepare"; settle; t=$(seconds sh -c "$command")
    fi
    { [ "$t" = FAILED ] || [ "$f" = FAILED ]; } && { echo "$what: a run failed" >&2; exit 1; }
    if [ -z "$op_best" ] || [ "$(echo "$t < $op_best" | bc)" = 1 ]; then op_best=$t; fi
    if [ -z "$floor_best" ] || [ "$(echo "$f < $floor_best" | bc)" = 1 ]; then floor_best=$f; fi
    ratios+="$(echo "$t / $f" | bc -l)"$'\n'
  done
  local sorted best_ratio median_ratio
  sorted=$(printf '%s' "$ratios" | sort -g)
  best_ratio=$(printf '%s\n' "$sorted" | head -1)
  median_ratio=$(printf '%s\n' "$sorted" | sed -n "$(((pair_runs + 1) / 2))p")
  report "$what" "$count" "$op_best"
  report "  $floor_what" "$count" "$floor_best"
  printf '%-44s %.2f (best pair %.2f, median pair %.2f)\n' "  $(echo "$what" | cut -d' ' -f2) / floor" \
    "$(echo "$op_best / $floor_best" | bc -l)" "$best_ratio" "$median_ratio"
  paired_best=$op_best
}

declare -A toss scan
for n in $small $large; do
  toss_data="new_tree 'C:\\BBS\\ECHO\\'; \$gen files c/bbs/echo $n"
  paired "quimail TOSS (paired with its floor)" "floor: toss_floor (least work of TOSS)" "$n" "$toss_data" "\"$quimail\" TOSS >/dev/null" \
    "rm -rf toss-floor; $toss_data" "\"$toss_floor\" c/bbs/echo toss-floor"
  toss[$n]=$paired_best
  paired "quimail PURGE (paired with its floor)" "floor: unlinkat loop" "$n" "$toss_data; \"\$quimail\" TOSS >/dev/null" \
    "\"$quimail\" PURGE >/dev/null" "$toss_data" "\"$purge_floor\" c/bbs/echo"
  rm -rf toss-floor
  # SCAN in alternating pairs with the floor of publishing whole, and with
  # that floor syncing its file system after every 2,048 files and at the
  # end as SCAN's batches do: the floor publishes the files of a first SCAN,
  # kept aside, while each SCAN works on fresh data.
  scan_data="new_tree 'C:\\BBS\\ECHO\\'; mkdir -p c/bbs/echo; \$gen board c/bbs/msgs $n"
  eval "$scan_data"; "$quimail" SCAN >/dev/null
  rm -rf scan-source && cp -r c/bbs/echo scan-source
  paired "quimail SCAN (paired with its floor)" "floor: unnamed file linked, for each file" "$n" "$scan_data" \
    "\"$quimail\" SCAN >/dev/null" "rm -rf scan-floor" "\"$floor\" scan-source scan-floor linked" 1
  paired "quimail SCAN (paired with the synced floor)" "floor: the same, synced every 2,048 files" "$n" "$scan_data" \
    "\"$quimail\" SCAN >/dev/null" "rm -rf scan-floor" "\"$floor\" scan-source scan-floor synced" 1
  rm -rf scan-floor scan-source
  [ "${BENCH_PAIRED_ONLY:-0}" = 1 ] && continue
  report "quimail TOSS (2 KB files into one board)" "$n" "$(best "$toss_data" "$quimail" TOSS)"
  report "  floor: cat of the files into one file" "$n" \
    "$(best "rm -f all.bin" sh -c 'cat c/bbs/echo/*.msg > all.bin')"
  if [ "$n" = "$large" ]; then
    report "quimail PURGE" "$n" "$(best "$toss_data; \"\$quimail\" TOSS >/dev/null" "$quimail" PURGE)"
    report "  floor: rm of the same files" "$n" "$(best "$toss_data" sh -c 'rm -f c/bbs/echo/*.msg')"
  fi
  scan[$n]=$(best "$scan_data" "$quimail" SCAN)
  report "quimail SCAN (outbound messages to files)" "$n" "${scan[$n]}"
  report "  cp of the files it wrote" "$n" "$(best "rm -rf scan-copy" cp -r c/bbs/echo scan-copy)"
  written=$(find c/bbs/echo -maxdepth 1 -type f | wc -l)
  scan_floor=$(best_printed "rm -rf scan-floor" "$floor" c/bbs/echo scan-floor)
  report "  floor: open/write/close of those files" "$written" "$scan_floor"
  printf '%-44s %.2f\n' "  SCAN / floor" "$(echo "${scan[$n]} / $scan_floor" | bc -l)"
  linked_floor=$(best_printed "rm -rf scan-floor" "$floor" c/bbs/echo scan-floor linked)
  report "  floor: unnamed file linked, for each file" "$written" "$linked_floor"
  printf '%-44s %.2f\n' "  SCAN / floor of publishing whole" "$(echo "${scan[$n]} / $linked_floor" | bc -l)"
  rm -rf scan-copy scan-floor all.bin
done
for op in toss scan; do
  [ "${BENCH_PAIRED_ONLY:-0}" = 1 ] && [ "$op" = scan ] && continue
  declare -n times=$op
  ratio=$(echo "(${times[$large]} / $large) / (${times[$small]} / $small)" | bc -l | xargs printf '%.2f')
  verdict=$([ "$(echo "$ratio <= 1.25" | bc)" = 1 ] && echo linear || echo "NOT linear")
  printf '%-44s %s (per message at %d / at %d)\n' "${op^^} growth: $ratio" "$verdict" "$large" "$small"
done

[ "${BENCH_PAIRED_ONLY:-0}" = 1 ] && exit 0
if ! command -v crashmail >/dev/null; then
  echo "crashmail is not installed: no comparison (apt-get install crashmail)"
  exit 0
fi
mkdir -p inb outb tmp local netmail bad
cat > cm.prefs <<EOT
SYSOP "Bench"
LOGFILE "$work/crashmail.log"
LOGLEVEL 1
DUPEFILE "$work/dupes" 200
DUPEMODE IGNORE
DEFAULTZONE 2
INBOUND "$work/inb"
OUTBOUND "$work/outb"
TEMPDIR "$work/tmp"
CREATEPKTDIR "$work/tmp"
PACKETDIR "$work/outb"
AKA 2:200/1.0
DOMAIN "FidoNet"
NODE 2:200/2.0 "" ""
ROUTE "*:*/*.*" "2:200/2.0" 2:200/1.0
NETMAIL "NETMAIL" 2:200/1.0 MSG "$work/netmail"
AREA "BAD" 2:200/1.0 MSG "$work/bad"
AREA "TEST.ECHO" 2:200/1.0 MSG "$work/c/bbs/area"
EXPORT 2:200/2.0
AREA "LOCAL.ECHO" 2:200/1.0 MSG "$work/local"
EXPORT 2:200/2.0
EOT
cm_toss_data="rm -rf c/bbs/area inb/* dupes; mkdir -p c/bbs/area; \$gen packet inb/0000beef.pkt $small"
report "crashmail TOSS (one packet into a *.msg area)" "$small" \
  "$(best "$cm_toss_data" crashmail SETTINGS cm.prefs TOSS)"
tossed=$(ls c/bbs/area | grep -c '\.msg$' || true)
report "quimail TOSS of the files crashmail wrote" "$tossed" \
  "$(best "rm -rf c/bbs/msgs c/bbs/system c/bbs/area/hi-water.mrk; \$gen tree $work 0 'C:\\BBS\\AREA\\'" "$quimail" TOSS)"
report "crashmail SCAN (a *.msg area of local msgs)" "$small" \
  "$(best "rm -rf local outb/*; \$gen local local $small" crashmail SETTINGS cm.prefs SCANAREA LOCAL.ECHO)"
report "quimail SCAN (same count, from the board)" "$small" "${scan[$small]}"
