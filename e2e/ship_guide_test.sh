#!/usr/bin/env bash
# The nightly batch that both install routes put beside the programs
# (examples/quimail-nightly) on a demo BBS tree built as the sysop's guide
# builds it: the batch tosses, purges, scans and packs and logs each step; it
# stops before PURGE when TOSS fails or does not finish, so that no untossed
# mail is deleted. The README's crontab line runs it as printed, and its
# sample log is what the demo tree gives; its tlx2qui examples answer what
# tlx2qui asks on a q-indata tree.
source "$(dirname "$0")/lib.sh"
set -o pipefail
quimail=$build/mail/quimail
indata=$build/initializer/q-indata
boards=$build/boards/q-boards
batch=$src/examples/quimail-nightly
e2e_built "$quimail" "$indata" "$boards"

e2e_workdir tmp

# A BBS home C:\BBS on drive C: = $tmp/c, with the networked board 2 given
# the mail directory C:\BBS\NETMAIL\ and three inbound messages in it.
make_tree() {
  rm -rf "$tmp/c" && mkdir -p "$tmp/c/BBS" && cd "$tmp/c/BBS" || exit 1
  QUI_DRIVES="C=$tmp/c" "$indata" 0 </dev/null >/dev/null || { echo "FAIL: q-indata 0"; exit 1; }
  mkdir -p system msgs && mv boards.dat system/
  QUI='C:\BBS' QUI_DRIVES="C=$tmp/c" "$boards" set 2 netmail 'C:\BBS\NETMAIL\' </dev/null >/dev/null ||
    { echo "FAIL: q-boards set 2 netmail"; exit 1; }
  cp "$src"/scripts/demo/*.msg netmail/
  cd "$tmp" || exit 1
}

run_batch() {
  QUI='C:\BBS' QUI_DRIVES="C=$tmp/c" QUIMAIL=$quimail NIGHTLY_LOG=$tmp/nightly.log \
    HOME=$tmp timeout 60 sh "$batch" </dev/null
}

# The whole batch on a good tree.
make_tree
rm -f "$tmp/nightly.log"
run_batch
status=$?
[ $status -eq 0 ] || fail "the batch exits with $status on the demo tree"
log=$(cat "$tmp/nightly.log" 2>/dev/null)
for expected in "quimail TOSS -W79" " 3 of 3 Inbound Msgs Tossed" "quimail PURGE" " 3 Messages Purged" \
    "quimail SCAN" "Outbound Msgs Scanned" "quimail PACK" "Messages Saved" "batch done"; do
  grep -qF -- "$expected" <<<"$log" || fail "the log lacks '$expected'"
done
index=$(find "$tmp/c/BBS/msgs" -iname general.idx)
[ -n "$index" ] && [ "$(stat -c %s "$index")" -eq $((3 * 248)) ] ||
  fail "the general board does not hold the three tossed messages"
[ -z "$(find "$tmp/c/BBS/netmail" -iname '*.msg')" ] || fail "PURGE left stored messages behind"

# TOSS stops with a run-time error (a read-only HI-WATER.MRK): the batch
# stops with its status and PURGE deletes nothing.
make_tree
printf '\001\000' >"$tmp/c/BBS/netmail/hi-water.mrk" && chmod a-w "$tmp/c/BBS/netmail/hi-water.mrk"
rm -f "$tmp/nightly.log"
run_batch
status=$?
[ $status -ne 0 ] && [ $status -ne 1 ] || fail "a failing TOSS gives batch status $status, not its error number"
grep -q "failed with exit status $status; batch stopped" "$tmp/nightly.log" || fail "the log does not say that TOSS failed"
grep -q "quimail PURGE" "$tmp/nightly.log" && fail "PURGE ran after a failing TOSS"
[ "$(find "$tmp/c/BBS/netmail" -iname '*.msg' | wc -l)" -eq 3 ] || fail "stored messages were lost after a failing TOSS"

# No QUILLATE.DAT where QUI points: quimail says so and ends with status 0;
# the batch must still stop and report it.
make_tree
find "$tmp/c/BBS" -maxdepth 1 -iname quillate.dat -delete
rm -f "$tmp/nightly.log"
run_batch
status=$?
[ $status -eq 1 ] || fail "a missing QUILLATE.DAT gives batch status $status, not 1"
grep -q "QUILLATE.DAT file not found" "$tmp/nightly.log" || fail "the log does not show the missing QUILLATE.DAT"
grep -q "quimail PURGE" "$tmp/nightly.log" && fail "PURGE ran after an unfinished TOSS"

# QUI unset: refused before anything runs.
out=$(env -u QUI QUIMAIL=$quimail NIGHTLY_LOG=$tmp/unset.log sh "$batch" </dev/null 2>&1)
[ $? -eq 2 ] && grep -q "QUI is not set" <<<"$out" || fail "the batch runs without QUI: $out"
[ -e "$tmp/unset.log" ] && fail "the batch logged a run without QUI"
# A log that cannot be written: refused before anything runs.
out=$(QUI='C:\BBS' QUIMAIL=$quimail NIGHTLY_LOG=$tmp/missing/nightly.log sh "$batch" </dev/null 2>&1)
[ $? -eq 2 ] && grep -q "cannot write the log" <<<"$out" || fail "the batch runs without its log: $out"

# The README's crontab line, run as cron runs it (sh -c with cron's own
# environment and PATH) after `cmake --install` into a prefix that stands
# for /usr/local, with /srv/bbs moved to the test directory. The batch and
# quimail must be found through the line alone.
if command -v flock >/dev/null; then
  prefix=$tmp/prefix
  cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
    fail "cmake --install: $(tail -n 5 "$tmp/install.log")"
  [ -x "$prefix/bin/quimail-nightly" ] || fail "cmake --install puts no executable bin/quimail-nightly"
  line=$(awk '/^```crontab/ { block = 1; next } block && /^```/ { exit } block && !/^#/ { print }' "$src/README.md")
  command=$(sed -E 's/^([^ ]+ +){5}//' <<<"$line")
  [[ $command == *quimail-nightly* ]] || fail "the README's crontab line does not run quimail-nightly: '$line'"
  command=${command//\/usr\/local\/bin/$prefix/bin}
  command=${command//\/srv\/bbs/$tmp}
  command=${command//\/tmp\/quimail-nightly.lock/$tmp/nightly.lock}
  make_tree
  rm -f "$tmp/nightly.log"
  (cd "$tmp" && env -i HOME="$tmp" LOGNAME="$(id -un)" SHELL=/bin/sh PATH=/usr/bin:/bin \
    timeout 60 /bin/sh -c "$command" </dev/null >"$tmp/cron.out" 2>&1)
  status=$?
  [ $status -eq 0 ] || fail "the README's crontab line ends with status $status: $(cat "$tmp/cron.out")"
  grep -q " 3 of 3 Inbound Msgs Tossed" "$tmp/nightly.log" 2>/dev/null && grep -q "batch done" "$tmp/nightly.log" ||
    fail "the README's crontab line does not run the night: $command"
  # With cron's PATH alone (the line without its PATH), the batch says
  # what it misses instead of logging a failing step.
  (cd "$tmp" && env -i HOME="$tmp" PATH=/usr/bin:/bin QUI='C:\BBS' NIGHTLY_LOG="$tmp/nopath.log" \
    "$prefix/bin/quimail-nightly" </dev/null >"$tmp/cron.out" 2>&1)
  status=$?
  if ! command -v quimail >/dev/null; then
    [ $status -eq 2 ] && grep -q "quimail not found" "$tmp/cron.out" ||
      fail "without quimail on PATH the batch ends with $status: $(cat "$tmp/cron.out")"
    grep -q "quimail not found" "$tmp/nopath.log" || fail "the log does not say that quimail is not found"
  fi
else
  echo "skipped the crontab line: flock is not installed"
fi

# The README's sample log is what the batch logs on the demo tree, as
# scripts/demo.sh leaves it (one local message, the three inbound ones
# tossed, then SCAN and PACK): its lines in order, "…" standing for lines
# left out, the time stamps aside.
make_tree
cp "$src"/scripts/demo/general.idx "$src"/scripts/demo/general.mtx "$tmp/c/BBS/msgs/"
for operation in TOSS SCAN PACK; do
  (cd "$tmp/c/BBS" && QUI='C:\BBS' QUI_DRIVES="C=$tmp/c" "$quimail" $operation </dev/null >/dev/null) ||
    fail "the demo's quimail $operation fails"
done
rm -f "$tmp/nightly.log"
run_batch || fail "the batch fails on the demo tree"
awk '/^A night.s log/ { found = 1 } found && /^```text/ { block = 1; next } block && /^```/ { exit } block { print }' \
  "$src/README.md" >"$tmp/sample.log"
python3 - "$tmp/sample.log" "$tmp/nightly.log" <<'PY' || fail "the README's sample log is not what the demo tree gives"
import re, sys
stamp = lambda line: re.sub(r"^== \d{4}-\d\d-\d\d \d\d:\d\d:\d\d ", "== ", line)
sample = [stamp(l) for l in open(sys.argv[1], encoding="utf-8").read().splitlines()]
log = [stamp(l) for l in open(sys.argv[2], encoding="utf-8").read().splitlines()]
if not sample:
    sys.exit("no sample log in the README")
runs, run = [], []
for line in sample:
    if line == "…":
        runs.append(run); run = []
    else:
        run.append(line)
runs.append(run)
at = 0
for number, run in enumerate(runs):
    first, last = number == 0, number == len(runs) - 1
    starts = [at] if first else range(at, len(log) - len(run) + 1)
    found = next((i for i in starts if log[i:i + len(run)] == run and (not last or i + len(run) == len(log))), None)
    if found is None:
        print("README lines not in the log in this order:", *run, sep="\n  ")
        print("the log:", *log, sep="\n  ")
        sys.exit(1)
    at = found + len(run)
PY

# The README's tlx2qui examples, in the order printed, on a tree that
# q-indata wrote (which holds a MODEM.DAT): each answers every question.
tlx2qui=$build/converter/tlx2qui
e2e_built "$tlx2qui"
mkdir "$tmp/telix" && (cd "$tmp/telix" && "$indata" 0 </dev/null >/dev/null)
mapfile -t examples < <(grep -oE "^printf '[^']*' \| tlx2qui" "$src/README.md" | sed -E "s/^printf '([^']*)'.*/\1/")
[ ${#examples[@]} -ge 2 ] || fail "found ${#examples[@]} tlx2qui examples in the README"
for answers in "${examples[@]}"; do
  printf 'PORT=2\r\nBAUD=9600\r\n' >"$tmp/telix/TELIX.CNF"
  out=$(cd "$tmp/telix" && printf "$answers" | timeout 10 "$tlx2qui" 2>&1)
  status=$?
  [ $status -eq 0 ] && [ ! -e "$tmp/telix/TELIX.CNF" ] ||
    fail "the README's printf '$answers' | tlx2qui ends with $status on a q-indata tree: $(tail -n 2 <<<"$out")"
done

[ $failures -eq 0 ] || cat "$tmp/nightly.log" 2>/dev/null
e2e_finish "nightly batch ok"
