#!/usr/bin/env bash
# The console when standard output is not a terminal: the probe's screen as a
# plain transcript (every row once, in order, no escape byte), raw CP437 on
# request, and standard input as the keys.
source "$(dirname "$0")/lib.sh"
probe=$build/e2e/console_screen_probe
e2e_built "$probe"
e2e_workdir

# expect NAME RC WANT_FILE GOT_FILE
expect() {
  [[ $2 == "$rc" ]] || fail "$1: exit code $rc, expected $2"
  cmp -s "$3" "$4" || { fail "$1: transcript differs"; diff "$3" "$4"; }
  if grep -q $'\x1b' "$4"; then fail "$1: escape byte in the transcript"; fi
}

box_rows() {
  printf '%s\n' "Console probe" "┌──────────┬──────────┐" "│Yellow    │White     │" "└──────────┴──────────┘" \
    "0123456789ABCDEF" "01234567" "■ ∙ · ì ☺ ♫ █ ░" " ┌────────────────────┐"
  for _ in 1 2 3 4 5; do echo " │                    │"; done
  for n in 1 2 3 4 5 6 7 8; do echo " │line $n              │"; done
  printf '%s\n' " └────────────────────┘" "End of probe."
}

box_rows > "$work/draw.want"
"$probe" draw < /dev/null > "$work/draw.got"; rc=$?
expect draw 0 "$work/draw.want" "$work/draw.got"

"$probe" draw -B < /dev/null > "$work/teletype.got"; rc=$?
expect teletype 0 "$work/draw.want" "$work/teletype.got"

{ box_rows; echo "Runtime error 002: file not found, opening C:\\BBS\\MISSING.DAT"; } > "$work/fail.want"
"$probe" fail < /dev/null > "$work/fail.got"; rc=$?
expect fail 2 "$work/fail.want" "$work/fail.got"

{ box_rows; echo "Waiting."; } > "$work/wait.want"
SECONDS=0
"$probe" wait < /dev/null > "$work/wait.got"; rc=$?
expect wait 0 "$work/wait.want" "$work/wait.got"
((SECONDS < 30)) || fail "wait: pauses were taken in a transcript"

{ box_rows; echo "xyz[xyz]"; } > "$work/line.want"
printf 'xq\byz\r\nmore' | "$probe" line > "$work/line.got"; rc=$?
expect line 0 "$work/line.want" "$work/line.got"

{ box_rows; echo "Press keys:"; echo "97 0 72 13"; } > "$work/keys.want"
printf 'a\0H\r\n' | "$probe" keys 4 > "$work/keys.got"; rc=$?
expect keys 0 "$work/keys.want" "$work/keys.got"

{ box_rows; echo "Press keys:"; echo "97"; echo "Standard input ended."; } > "$work/ended.want"
printf 'a' | "$probe" keys 2 > "$work/ended.got"; rc=$?
expect ended 1 "$work/ended.want" "$work/ended.got"

# QUI_CHARSET=cp437: the same rows in raw CP437 bytes; the glyphs of control
# bytes (here 0x01 and 0x0E) are blanks, since a terminal would act on them.
QUI_CHARSET=cp437 "$probe" draw < /dev/null > "$work/cp437.got"; rc=$?
[[ $rc == 0 ]] || fail "cp437: exit code $rc"
[[ $(sed -n 2p "$work/cp437.got" | od -An -tx1 -N3 | tr -d ' ') == "dac4c4" ]] || fail "cp437: row 2 is not raw CP437"
[[ $(sed -n 7p "$work/cp437.got" | od -An -tx1 | tr -d ' \n') == "fe20f920fa208d2020202020db20b00a" ]] ||
  fail "cp437: row 7 is $(sed -n 7p "$work/cp437.got" | od -An -tx1)"

# A full output device is a run-time error, reported on standard error.
if [[ -w /dev/full ]]; then
  "$probe" draw < /dev/null > /dev/full 2> "$work/full.err"; rc=$?
  [[ $rc == 101 ]] || fail "full: exit code $rc, expected 101"
  grep -q "^Runtime error 101" "$work/full.err" || fail "full: no error line on standard error"
fi

# Started with the standard streams closed (as some schedulers start jobs):
# a file the program opens must not take their place and receive the screen.
for closed in '<&- >/dev/null' '>&-' '<&- >&- 2>&-'; do
  printf 'keep' > "$work/held.dat"
  eval '"$probe" hold "$work/held.dat"' "$closed"; rc=$?
  [[ $rc == 0 ]] || fail "closed $closed: exit code $rc, expected 0"
  [[ $(cat "$work/held.dat") == keep ]] || fail "closed $closed: the open file received the screen"
done

e2e_finish "console transcript test passed"
