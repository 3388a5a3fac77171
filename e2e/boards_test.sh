#!/usr/bin/env bash
# q-boards as a sysop uses it on a tree that q-indata built: list and show
# the boards, give the networked board its mail directory with `set` (only
# that field's bytes of BOARDS.DAT change, the directory and its mark are
# made), check the tree before and after quimail works on it and after a
# base is damaged, and the refusals: a value that does not fit, BOARDS.DAT
# locked as a quimail run locks it. Results on standard output, each error
# one line on standard error.
source "$(dirname "$0")/lib.sh"
set -o pipefail
boards=$build/boards/q-boards
indata=$build/initializer/q-indata
quimail=$build/mail/quimail
e2e_built "$boards" "$indata" "$quimail"
e2e_require flock cmp

e2e_workdir tmp
export QUI_DRIVES="C=$tmp/c" QUI='C:\BBS'
mkdir -p "$tmp/c/BBS"
cd "$tmp/c/BBS" || exit 1
"$indata" 0 </dev/null >/dev/null || fail "q-indata 0: exit code $?"
mkdir system msgs && mv boards.dat system/

# run ARGS...: q-boards with its streams in $out and $err, its status in $status.
run() {
  "$boards" "$@" </dev/null >"$tmp/out" 2>"$tmp/err"
  status=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}
expect() { # expect STATUS OUT ERR-PART: what the last run gave
  [ "$status" -eq "$1" ] || fail "q-boards $what: status $status, not $1 (stderr: $err)"
  [ "$out" = "$2" ] || fail "q-boards $what printed:"$'\n'"$out"$'\n'"not:"$'\n'"$2"
  if [ -z "$3" ]; then
    [ -z "$err" ] || fail "q-boards $what wrote to standard error: $err"
  else
    grep -qF -- "$3" <<<"$err" || fail "q-boards $what: standard error '$err' lacks '$3'"
    [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "q-boards $what: more than one error line: $err"
  fi
}

what=list; run
expect 0 "1  nettype 0  max 100  live 0  deleted 0  Private E-Mail
2  nettype 1  max 100  live 0  deleted 0  General Messages  netmail is empty: SCAN, TOSS and PURGE leave the board alone; give it a mail directory of its own, for example q-boards set 2 netmail 'C:\BBS\NETMAIL\'" ""
what="check (fresh tree)"; run check
expect 1 "board 2: netmail is empty: SCAN, TOSS and PURGE leave the board alone; give it a mail directory of its own, for example q-boards set 2 netmail 'C:\BBS\NETMAIL\'
1 problem found (1 of 2 boards)." ""

cp system/boards.dat "$tmp/before.dat"
what="set 2 netmail"; run set 2 netmail 'C:\BBS\NETMAIL\'
expect 0 "Created directory C:\\BBS\\NETMAIL\\ ($tmp/c/BBS/netmail)
Created C:\\BBS\\NETMAIL\\HI-WATER.MRK ($tmp/c/BBS/netmail/hi-water.mrk) holding 1
board 2 netmail set to C:\\BBS\\NETMAIL\\ (was empty)" ""
[ "$(od -An -tx1 netmail/hi-water.mrk | tr -d ' ')" = 0100 ] || fail "the new mark is not the word 1"
# Only NetMailPath of record 1 (bytes 312..352, 1-based 313..353) changed.
changed=$(cmp -l "$tmp/before.dat" system/boards.dat | awk '$1 < 313 || $1 > 353 {print $1}')
[ -z "$changed" ] || fail "set 2 netmail changed bytes outside the field: $changed"
[ "$(stat -c %s system/boards.dat)" -eq 516 ] || fail "BOARDS.DAT changed its size"
[ -z "$(ls system | grep -v '^boards.dat$')" ] || fail "set left a work file: $(ls system)"

what="show 2"; run show 2
expect 0 'description: General Messages
base: GENERAL
netmail: C:\BBS\NETMAIL\
nettype: 1
max: 100
tear: 9
origin: 5
usernote: 1' ""
what="check (mail directory set)"; run check
expect 0 "All 2 boards are healthy." ""

# quimail works on what q-boards set: TOSS takes the demo's messages into
# board 2 from the directory, and the tree stays healthy.
cp "$src"/scripts/demo/*.msg netmail/
"$quimail" TOSS </dev/null >"$tmp/toss.txt" || fail "quimail TOSS: exit code $?"
grep -q " 3 of 3 Inbound Msgs Tossed" "$tmp/toss.txt" || fail "TOSS did not take the three messages: $(cat "$tmp/toss.txt")"
what="list (after TOSS)"; run list
expect 0 "1  nettype 0  max 100  live 0  deleted 0  Private E-Mail
2  nettype 1  max 100  live 3  deleted 0  General Messages  netmail C:\\BBS\\NETMAIL\\ ($tmp/c/BBS/netmail)" ""
what="check (after TOSS)"; run check
expect 0 "All 2 boards are healthy." ""

# A refused value and a held lock leave BOARDS.DAT as it was.
cp system/boards.dat "$tmp/set.dat"
what="set 2 netmail without backslash"; run set 2 netmail 'C:\BBS\ECHO'
expect 2 "" "netmail must end in a backslash"
what="set 2 tear 12"; run set 2 tear 12
expect 2 "" "tear must be a colour code value from 0 to 9"
what="set 3 max 5"; run set 3 max 5
expect 2 "" "no board 3 in C:\\BBS\\SYSTEM\\BOARDS.DAT, which holds 2 boards"
what="set while locked"
flock -n system/boards.dat "$boards" set 2 max 50 </dev/null >"$tmp/out" 2>"$tmp/err"
status=$?; out=$(cat "$tmp/out"); err=$(cat "$tmp/err")
expect 75 "" "BOARDS.DAT is locked by another program"
cmp -s "$tmp/set.dat" system/boards.dat || fail "a refused set changed BOARDS.DAT"
[ ! -e ECHO ] && [ ! -e echo ] || fail "a refused netmail made a directory"
what="set 2 max 50"; run set 2 max 50
expect 0 "board 2 max set to 50 (was 100)" ""

# Damage: the text file of board 2 cut short.
index=$(find msgs -iname general.idx)
text=$(find msgs -iname general.mtx)
truncate -s 10 "$text"
cp -a msgs "$tmp/msgs.before"
what="check (cut text file)"; run check
[ "$status" -eq 1 ] || fail "check of a cut text file: status $status"
grep -q "^board 2: C:\\\\BBS\\\\MSGS\\\\GENERAL.IDX ($tmp/c/BBS/$index): message 1: its text (bytes 0 to [0-9]*) lies beyond the end of GENERAL.MTX (10 bytes)\$" "$tmp/out" ||
  fail "check does not name the message beyond the end: $out"
tail -n 1 "$tmp/out" | grep -qx "3 problems found (1 of 2 boards)." || fail "check's summary: $(tail -n 1 "$tmp/out")"
diff -r "$tmp/msgs.before" msgs >/dev/null || fail "check changed the message bases"

# Output that cannot be written is a failure, not a result.
if [ -w /dev/full ]; then
  "$boards" list </dev/null >/dev/full 2>"$tmp/err"
  status=$?
  [ $status -eq 101 ] || fail "q-boards list into a full disk: status $status"
  grep -qx "q-boards: Runtime error 101: disk write error, writing standard output" "$tmp/err" ||
    fail "q-boards list into a full disk says: $(cat "$tmp/err")"
fi

what=bogus; run bogus
expect 2 "" 'no command "bogus"'
"$boards" --version </dev/null | grep -qx "q-boards [0-9]*\.[0-9]*" || fail "q-boards --version"
help=$("$boards" --help </dev/null)
grep -q "^Usage: q-boards" <<<"$help" || fail "q-boards --help shows no usage"
for word in QUI QUI_DRIVES "Exit status" 75; do
  grep -qw -- "$word" <<<"$help" || fail "q-boards --help does not mention $word"
done

e2e_finish "q-boards on a q-indata tree: all checks passed"
