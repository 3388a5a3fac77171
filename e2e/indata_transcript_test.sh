#!/usr/bin/env bash
# q-indata with its output in a file: the plain transcript (no escape bytes,
# no pauses), the files and their sizes, the usage screen, --help and
# --version, and the stop on a read-only file with its error number.
source "$(dirname "$0")/lib.sh"
indata=$build/initializer/q-indata
e2e_built "$indata"

e2e_workdir

banner=$'\n\nQ-INDATA.EXE ∙ 06-02-95 ∙ Quillarine BBS Systems Utility\nQuillarine Data File Initialization Utility'

# All files, timed: the banner's pauses are skipped in a transcript.
mkdir "$work/all"
start=$(date +%s%N)
(cd "$work/all" && "$indata" 0 > ../all.txt)
rc=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[[ $rc == 0 ]] || fail "q-indata 0: exit code $rc"
(( elapsed_ms < 1500 )) || fail "q-indata 0 took $elapsed_ms ms: pauses not skipped in a transcript"
grep -q $'\e' "$work/all.txt" && fail "transcript holds escape bytes"
[[ $(head -n 4 "$work/all.txt") == "$banner" ]] || fail "transcript does not start with the banner"
bullets=$(grep '^■ ' "$work/all.txt")
expected_bullets=$(printf '■ Building %s...Done!\n' QUILLATE.DAT USER.LST MACRO.LST BOARDS.DAT NETWORK.DAT \
  MODEM.DAT "UPLOADS.DAT (w/SYSOP.DIR and MISC.DIR)" ZLOG.DAT EVENTS.DAT LASTCALL.DAT VERBOSE.DAT \
  VOTING.DAT SHORTMSG.DAT RUMOR.DAT NUV.DAT ONELINER.DAT LOTTERY.DAT)
[[ $bullets == "$expected_bullets" ]] || { fail "bullet lines differ"; diff <(echo "$expected_bullets") <(echo "$bullets"); }
[[ $(tail -c 2 "$work/all.txt" | od -An -c | tr -d ' ') == '\n\n' ]] || fail "transcript does not end in an empty line"

sizes=$(cd "$work/all" && for f in *; do echo "$f $(stat -c %s "$f")"; done)
expected_sizes=$(cat <<'SIZES'
boards.dat 516
events.dat 65
lastcall.dat 830
lottery.dat 2580
macro.lst 964
misc.dir 182
modem.dat 568
network.dat 248
nuv.dat 7420
oneliner.dat 4096
quillate.dat 2872
rumor.dat 145
shortmsg.dat 163
sysop.dir 182
uploads.dat 482
user.lst 830
verbose.dat 810
voting.dat 10240
zlog.dat 90
SIZES
)
[[ $sizes == "$expected_sizes" ]] || { fail "file sizes differ"; diff <(echo "$expected_sizes") <(echo "$sizes"); }

# QUI_CHARSET=cp437: the square is the raw CP437 byte FE.
mkdir "$work/cp437"
(cd "$work/cp437" && QUI_CHARSET=cp437 "$indata" 9 > ../cp437.txt) || fail "QUI_CHARSET=cp437: exit code $?"
grep -qa $'^\xfe Building EVENTS.DAT...Done!$' "$work/cp437.txt" || fail "QUI_CHARSET=cp437: no raw CP437 bullet line"

# QUI_NEWCASE=upper names new files in upper case; the mapped drive gives C:\ paths.
mkdir -p "$work/c/BBS"
(cd "$work/c/BBS" && QUI_NEWCASE=upper QUI_DRIVES="C=$work/c" "$indata" 1 > /dev/null) || fail "q-indata 1 on drive C:"
[[ -f $work/c/BBS/QUILLATE.DAT ]] || fail "QUI_NEWCASE=upper: no QUILLATE.DAT"
[[ $(dd if="$work/c/BBS/QUILLATE.DAT" bs=1 skip=1 count=14 status=none) == 'C:\BBS\SYSTEM\' ]] ||
  fail "SystemPath on drive C: is not C:\\BBS\\SYSTEM\\"

# A lower-case tree is stored as DOS names it, in upper case.
mkdir -p "$work/c/bbs/sub.dir"
(cd "$work/c/bbs/sub.dir" && QUI_DRIVES="C=$work/c" "$indata" 1 > /dev/null) || fail "q-indata 1 in a lower-case tree"
[[ $(dd if="$work/c/bbs/sub.dir/quillate.dat" bs=1 skip=1 count=22 status=none) == 'C:\BBS\SUB.DIR\SYSTEM\' ]] ||
  fail "SystemPath of a lower-case tree is not C:\\BBS\\SUB.DIR\\SYSTEM\\"

# From a deep directory: every file written, each cut path named on
# standard error, exit code 1.
deep=$work/c/bbs/$(printf 'd%.0s' {1..50})
mkdir -p "$deep"
(cd "$deep" && QUI_DRIVES="C=$work/c" "$indata" 0 > ../deep.txt 2> ../deep.err)
rc=$?
[[ $rc == 1 ]] || fail "deep directory: exit code $rc, expected 1"
[[ $(ls "$deep" | wc -l) == 19 ]] || fail "deep directory: $(ls "$deep" | wc -l) files written, expected 19"
system_path='C:\BBS\'$(printf 'D%.0s' {1..50})'\SY'
grep -qxF "q-indata: QUILLATE.DAT SystemPath cut to 60 characters: $system_path" "$work/c/bbs/deep.err" ||
  fail "deep directory: SystemPath not named: $(cat "$work/c/bbs/deep.err")"
[[ $(wc -l < "$work/c/bbs/deep.err") == 6 ]] || fail "deep directory: $(wc -l < "$work/c/bbs/deep.err") lines on standard error, expected 6"
grep -q '^These paths are longer than their fields and were stored cut:$' "$work/c/bbs/deep.txt" ||
  fail "deep directory: no cut report on the screen"

# Usage screen: nothing written; exit code 0 without an argument, 2 with
# one that is no selector (and one line on standard error).
mkdir "$work/usage"
(cd "$work/usage" && "$indata" > ../usage.txt 2> ../usage.err) || fail "q-indata: exit code $?"
grep -q '^USAGE: Q-IDATA <##>$' "$work/usage.txt" || fail "q-indata: no usage screen"
[[ ! -s $work/usage.err ]] || fail "q-indata: standard error: $(cat "$work/usage.err")"
for arg in 18 -1 abc "/?"; do
  (cd "$work/usage" && "$indata" "$arg" > ../usage.txt 2> ../usage.err)
  rc=$?
  [[ $rc == 2 ]] || fail "q-indata '$arg': exit code $rc, expected 2"
  grep -q '^USAGE: Q-IDATA <##>$' "$work/usage.txt" || fail "q-indata '$arg': no usage screen"
  [[ $(cat "$work/usage.err") == "q-indata: \"$arg\" is no selector; give 0 to 17" ]] ||
    fail "q-indata '$arg': standard error: $(cat "$work/usage.err")"
  [[ -z $(ls -A "$work/usage") ]] || fail "q-indata '$arg' wrote files"
done

# --help and --version print on standard output and touch nothing.
(cd "$work/usage" && "$indata" --help > ../help.txt) || fail "--help: exit code $?"
grep -q 'QUI_SYSOP_PASSWORD' "$work/help.txt" || fail "--help does not name QUI_SYSOP_PASSWORD"
[[ $(cd "$work/usage" && "$indata" --version) == "q-indata 0.95" ]] || fail "--version line"
[[ -z $(ls -A "$work/usage") ]] || fail "--help or --version wrote files"

# A read-only BOARDS.DAT: the run stops there with error 5; earlier files stay.
mkdir "$work/ro"
(cd "$work/ro" && "$indata" 4 > /dev/null && chmod a-w boards.dat)
(cd "$work/ro" && "$indata" 0 > ../ro.txt)
rc=$?
[[ $rc == 5 ]] || fail "read-only BOARDS.DAT: exit code $rc, expected 5"
grep -q '^■ Building BOARDS.DAT...$' "$work/ro.txt" || fail "read-only: building text not left open"
grep -q '^Runtime error 005: access denied' "$work/ro.txt" || fail "read-only: no run-time error line"
[[ $(ls "$work/ro" | tr '\n' ' ') == "boards.dat macro.lst quillate.dat user.lst " ]] || fail "read-only: files $(ls "$work/ro")"

e2e_finish "q-indata transcript: all checks passed (q-indata 0 in $elapsed_ms ms)"
