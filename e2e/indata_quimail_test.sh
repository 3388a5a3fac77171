#!/usr/bin/env bash
# A BBS tree built by q-indata serves quimail: after the sysop creates the
# SYSTEM and MSGS directories and moves BOARDS.DAT into SYSTEM, PACK walks
# both default boards and SCAN only the networked one.
set -u
build=$(cd "$1" && pwd)
indata=$build/initializer/q-indata
quimail=$build/mail/quimail
[[ -x $indata && -x $quimail ]] || { echo "quimail or q-indata not built: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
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

"$quimail" SCAN > "$work/scan.txt" || fail "quimail SCAN: exit code $?"
grep -q 'General Messages #2' "$work/scan.txt" || fail "SCAN did not reach the networked board"
grep -q 'Private E-Mail' "$work/scan.txt" && fail "SCAN touched the local board"

if (( failures > 0 )); then
  echo "$failures failure(s)"
  exit 1
fi
echo "quimail on a q-indata tree: all checks passed"
