#!/usr/bin/env bash
# What quimail tells a script: the exit status and the line on standard
# error of each way a run can fail to do its work, with the screen as it
# always was; a run-time error whole on standard error, once per stream
# (q-indata's too, through the same entry frame).
source "$(dirname "$0")/lib.sh"
indata=$build/initializer/q-indata
quimail=$build/mail/quimail
e2e_require tmux
e2e_built "$indata" "$quimail"

e2e_workdir
export QUI_DRIVES="C=$work/c" QUI='C:\BBS'
unset QUI_NEWCASE QUI_CHARSET
mkdir -p "$work/c/BBS" "$work/c/RO"
(cd "$work/c/BBS" && "$indata" 0 >/dev/null && mkdir SYSTEM MSGS && mv boards.dat SYSTEM/) || fail "q-indata tree"
cp "$work/c/BBS/quillate.dat" "$work/c/RO/quillate.dat"
chmod a-w "$work/c/RO/quillate.dat"
snapshot() { (cd "$work/c" && find . -printf '%p %s %T@ %m\n' | sort); }

# name|environment|arguments|status|line on standard error|the screen's row with the message
cases=(
  "good run||PACK -O1|0||│ Private E-Mail #1                        │"
  "bare quimail|||0||Usage: QUIMAIL"
  "usage table||-B|2|quimail: no operation chosen by \"-B\" (PACK, SCAN, TOSS or PURGE); nothing done|Usage: QUIMAIL"
  "typo||TOS|2|quimail: no operation chosen by \"TOS\" (PACK, SCAN, TOSS or PURGE); nothing done|Usage: QUIMAIL"
  "lone dash||-|2|quimail: no operation chosen by \"-\" (PACK, SCAN, TOSS or PURGE); nothing done|Usage: QUIMAIL"
  "mistyped QUI|QUI=C:\\BSS|PACK|1|quimail: QUILLATE.DAT not opened: C:\\BSS\\QUILLATE.DAT ($work/c/bss/quillate.dat): no such file or directory|│ QUILLATE.DAT file not found              │"
  "unmapped drive|QUI=D:\\BBS|SCAN|1|quimail: QUILLATE.DAT not opened: D:\\BBS\\QUILLATE.DAT: drive D: is not mapped in QUI_DRIVES|│ QUILLATE.DAT file not found              │"
  "read-only QUILLATE.DAT|QUI=C:\\RO|TOSS|1|quimail: QUILLATE.DAT not opened: C:\\RO\\QUILLATE.DAT ($work/c/RO/quillate.dat): access denied; the file is owned by $(id -un) (who runs this) with mode 0444: chmod it|│ QUILLATE.DAT file not found              │"
  "board beyond the last||PACK -O99|1|quimail: no board 99 in C:\\BBS\\SYSTEM\\BOARDS.DAT ($work/c/BBS/SYSTEM/boards.dat), which holds 2 boards|│ No board 99 in BOARDS.DAT                │"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name environment arguments status line row <<<"$entry"
  before=$(snapshot)
  # shellcheck disable=SC2086 # the arguments are words
  (cd "$work" && env $environment "$quimail" $arguments </dev/null >"$work/out" 2>"$work/err")
  got=$?
  [[ $got == "$status" ]] || fail "$name: exit status $got, not $status"
  [[ $(cat "$work/err") == "$line" ]] || fail "$name: standard error '$(cat "$work/err")', not '$line'"
  if [[ -n $row ]]; then
    grep -qF -- "$row" "$work/out" || fail "$name: no row '$row' on the screen: $(cat "$work/out")"
  fi
  if [[ $status == 1 ]]; then
    # The message's row, then the summary in light red on the table's last row.
    [[ $(grep -A1 -F -- "$row" "$work/out" | tail -1) == "│ Exiting Program                          │                         │        │" ]] ||
      fail "$name: no ' Exiting Program' after the message: $(cat "$work/out")"
  fi
  [[ $(snapshot) == "$before" || $status == 0 ]] || fail "$name: the tree changed"
done

# BOARDS.DAT missing from SystemPath: status 1 and where it was looked for.
mv "$work/c/BBS/SYSTEM/boards.dat" "$work/c/BBS/boards.dat"
(cd "$work" && "$quimail" SCAN </dev/null >"$work/out" 2>"$work/err")
[[ $? == 1 ]] || fail "missing BOARDS.DAT: exit status not 1"
[[ $(cat "$work/err") == "quimail: BOARDS.DAT not opened: C:\\BBS\\SYSTEM\\BOARDS.DAT ($work/c/BBS/SYSTEM/boards.dat): no such file or directory" ]] ||
  fail "missing BOARDS.DAT: standard error '$(cat "$work/err")'"
grep -qF '│ BOARDS.DAT file not found                │' "$work/out" || fail "missing BOARDS.DAT: not on the screen"
mv "$work/c/BBS/boards.dat" "$work/c/BBS/SYSTEM/boards.dat"

# A run-time error naming a long path: on the screen it wraps at 80
# columns; standard error has it whole, with the host path.
deep='C:\BBS\A-RATHER-LONG-DIRECTORY-NAME\AND-ANOTHER-LONG-ONE'
mkdir -p "$work/c/BBS/A-RATHER-LONG-DIRECTORY-NAME/AND-ANOTHER-LONG-ONE"
head -c 100 /dev/zero >"$work/c/BBS/A-RATHER-LONG-DIRECTORY-NAME/AND-ANOTHER-LONG-ONE/QUILLATE.DAT"
whole="Runtime error 100: disk read error, reading $deep\\QUILLATE.DAT"
host="($work/c/BBS/A-RATHER-LONG-DIRECTORY-NAME/AND-ANOTHER-LONG-ONE/QUILLATE.DAT)"
export QUI=$deep
status=$(cd "$work" && { "$quimail" PACK </dev/null 2>"$work/err" | cat >"$work/out"; echo "${PIPESTATUS[0]}"; })
[[ $status == 100 ]] || fail "run-time error: exit status $status, not 100"
[[ $(cat "$work/err") == "quimail: $whole $host" ]] || fail "run-time error: standard error '$(cat "$work/err")'"
[[ $(tail -2 "$work/out" | tr -d '\n') == "$whole" ]] || fail "run-time error: the screen does not end with the line: $(tail -2 "$work/out")"
# One stream (2>&1, as a nightly batch logs): the line once, whole.
(cd "$work" && "$quimail" PACK </dev/null >"$work/both" 2>&1)
[[ $(grep -c 'Runtime error' "$work/both") == 1 ]] || fail "2>&1: the line is not there once: $(cat "$work/both")"
[[ $(tail -1 "$work/both") == "quimail: $whole $host" ]] || fail "2>&1: the log does not end with the whole line: $(tail -2 "$work/both")"
# The other programs share the frame: q-indata replacing a read-only file.
mkdir -p "$work/ro"
touch "$work/ro/quillate.dat"
chmod a-w "$work/ro/quillate.dat"
status=$(cd "$work/ro" && { "$indata" 1 </dev/null 2>"$work/err" | cat >"$work/out"; echo "${PIPESTATUS[0]}"; })
[[ $status == 5 ]] || fail "q-indata run-time error: exit status $status, not 5"
[[ $(cat "$work/err") == "q-indata: Runtime error 005: access denied, creating "*QUILLATE.DAT* ]] ||
  fail "q-indata run-time error: standard error '$(cat "$work/err")'"
[[ $(tail -1 "$work/out") == "Runtime error 005: access denied, creating "*QUILLATE.DAT* ]] ||
  fail "q-indata run-time error: not on the screen: $(tail -2 "$work/out")"
# A terminal for both: shown on the screen as always, not repeated.
e2e_tmux_socket qui_status
tm new-session -d -s stop -x 80 -y 30 "cd $work && $quimail PACK </dev/null; echo \$? > $work/stop.rc; sleep 120"
for _ in $(seq 100); do [[ -s $work/stop.rc ]] && break; sleep 0.1; done
[[ $(cat "$work/stop.rc" 2>/dev/null) == 100 ]] || fail "terminal: exit status $(cat "$work/stop.rc" 2>/dev/null)"
tm capture-pane -p -t stop >"$work/pane"
[[ $(grep -c 'Runtime error' "$work/pane") == 1 ]] || fail "terminal: the line is not there once: $(cat "$work/pane")"
grep -q '^Runtime error 100: disk read error, reading C:\\BBS\\A-RATHER' "$work/pane" || fail "terminal: the line is not on the screen"

e2e_finish "quimail statuses and standard error ok"
