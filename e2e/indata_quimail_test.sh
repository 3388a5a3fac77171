#!/usr/bin/env bash
# A BBS tree built by q-indata serves quimail: after the sysop creates the
# SYSTEM and MSGS directories and moves BOARDS.DAT into SYSTEM, PACK walks
# both default boards and SCAN only the networked one.
source "$(dirname "$0")/lib.sh"
indata=$build/initializer/q-indata
quimail=$build/mail/quimail
[[ -x $indata && -x $quimail ]] || e2e_skip "quimail or q-indata is not built"

e2e_workdir
export QUI_DRIVES="C=$work" QUI='C:\BBS'

mkdir "$work/BBS"
cd "$work/BBS" || exit 1
"$indata" 0 > /dev/null || fail "q-indata 0: exit code $?"
mkdir SYSTEM MSGS && mv boards.dat SYSTEM/

"$quimail" PACK > "$work/pack.txt" || fail "quimail PACK: exit code $?"
grep -q 'Private E-Mail #1' "$work/pack.txt" || fail "PACK did not reach board 1"
grep -q 'General Messages #2' "$work/pack.txt" || fail "PACK did not reach board 2"
[[ $(ls MSGS | sort | tr '\n' ' ') == "general.idx general.mtx private.idx private.mtx " ]] ||
  fail "message bases after PACK: $(ls MSGS)"

# The default networked board has no network mail directory yet: SCAN
# shows the board, says so, writes nothing (not into the directory it was
# started in either) and ends with status 1.
"$quimail" SCAN > "$work/scan.txt" 2> "$work/scan.err"
status=$?
[[ $status == 1 ]] || fail "quimail SCAN: exit code $status, expected 1"
grep -q 'General Messages #2' "$work/scan.txt" || fail "SCAN did not reach the networked board"
grep -q 'No network mail directory set' "$work/scan.txt" || fail "SCAN did not say why it left board 2 alone"
grep -qF "board #2: netmail is empty: SCAN, TOSS and PURGE leave the board alone; give it a mail directory of its own, for example q-boards set 2 netmail 'C:\\BBS\\NETMAIL\\'" "$work/scan.err" || fail "nothing on standard error: $(cat "$work/scan.err")"
grep -q 'Private E-Mail' "$work/scan.txt" && fail "SCAN touched the local board"
ls | grep -qiE -e 'hi-water' -e '^[0-9]+\.msg$' && fail "SCAN wrote into the current directory: $(ls)"

e2e_finish "quimail on a q-indata tree: all checks passed"
