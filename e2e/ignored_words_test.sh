#!/usr/bin/env bash
# Words and option values that a program does not use are named on one
# standard-error line each, saying what the run does instead; the run and
# its exit status stay as they always were. The line is out before quimail
# touches a board: quimail is held paused (P) before its first board while
# the line is looked for and the tree is compared.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
quimail=$build/mail/quimail
e2e_require python3
e2e_built "$quimail" "$build/initializer/q-indata" "$build/converter/tlx2qui" "$build/msgblock/q-extmsg" \
  "$build/msgblock/q-inmsg" "$build/boards/q-boards"

e2e_tree_workdir
new_bbs_tree "$work/c"
e2e_drive_c
snapshot() { (cd "$work/c" && find . -printf '%p %s %T@\n' | sort); }

# quimail's parameters|exit status|the line on standard error
cases=(
  'TOSS -Oabc|0|quimail: "-Oabc" ignored: not a board number; working on every board'
  'PURGE -O0|0|quimail: "-O0" ignored: not a board number; working on every board'
  'PURGE -O-2 -O2|0|quimail: "-O-2" ignored: not a board number; working on board 2'
  'TOSS -O2x|0|quimail: "-O2x" taken as -O2; working on board 2'
  'SCAN TOSS|0|quimail: "TOSS" ignored: a second operation; doing SCAN only'
  'TOSS --bogus|0|quimail: "--bogus" ignored: not an option (-B, -L, -W##, -O##)'
  'toss foo|0|quimail: "foo" ignored: neither PACK, SCAN, TOSS, PURGE nor an option (-B, -L, -W##, -O##)'
  'TOSS -W300|0|quimail: "-W300" outside 20..200: wrapping at 200'
  'TOSS -W5|0|quimail: "-W5" outside 20..200: wrapping at 20'
  'TOSS -Wabc|0|quimail: "-Wabc" ignored: not a width from 20 to 200; wrapping at 79'
  'TOSS -W0 -W60|0|quimail: "-W0" ignored: not a width from 20 to 200; wrapping at 60'
  'PACK -|0|quimail: "-" ignored: neither PACK, SCAN, TOSS, PURGE nor an option (-B, -L, -W##, -O##)'
)
mkfifo "$work/keys"
for case in "${cases[@]}"; do
  IFS='|' read -r words expected_status expected_err <<<"$case"
  # A stored message for PURGE and TOSS to take, once the run goes on.
  python3 -c "import quimail_exchange_lib as x; open('$work/c/BBS/NETMAIL/9.msg', 'wb').write(x.stored_message('Far', 'All', 'Hi', b'Hello\r', 0))"
  before=$(snapshot)
  rm -f "$work/rc" "$work/err"
  # P waits in the pipe before quimail starts, so its first look at the
  # keyboard, before the first board, finds it: the run waits for the next key.
  exec 7<>"$work/keys"
  printf P >&7
  # shellcheck disable=SC2086 # the parameters are words
  { "$quimail" $words <"$work/keys" >"$work/out" 2>"$work/err"; echo $? >"$work/rc"; } 7>&- &
  for _ in $(seq 600); do [[ -s $work/err ]] && break; sleep 0.05; done
  [[ $(cat "$work/err") == "$expected_err" ]] || fail "$words: standard error before the boards was '$(cat "$work/err")'"
  [[ $(snapshot) == "$before" ]] || fail "$words: a board was touched before the line was out"
  printf ' ' >&7  # ends the pause
  exec 7>&-
  wait
  [[ $(cat "$work/rc") == "$expected_status" ]] || fail "$words: exit status $(cat "$work/rc"), not $expected_status"
  [[ $(cat "$work/err") == "$expected_err" ]] || fail "$words: standard error at the end was '$(cat "$work/err")'"
  rm -f "$work/c/BBS/NETMAIL/"[0-9]*.{msg,bad,MSG,BAD}
done

# The programs that take no words, and q-indata's words after the selector.
printf 'PORT=2\r\n' >"$work/TELIX.CNF"
printf 'LOGON {\r\nHello\r\n}\r\n' >"$work/QUILLATE.MSG"
# program and words|keys|exit status|the line on standard error
cases=(
  'converter/tlx2qui foo|N|0|tlx2qui: "foo" ignored: tlx2qui takes no arguments; it asks its questions'
  'msgblock/q-extmsg foo|\nLOGON\n|0|q-extmsg: "foo" ignored: q-extmsg takes no arguments; it asks for the file and the block'
  'msgblock/q-inmsg foo bar|LOGON\n\n|0|q-inmsg: "foo" ignored: q-inmsg takes no arguments; it asks for the block and the file
q-inmsg: "bar" ignored: q-inmsg takes no arguments; it asks for the block and the file'
  'initializer/q-indata 9 x||0|q-indata: "x" ignored: q-indata takes one selector'
)
for case in "${cases[@]}"; do
  IFS='|' read -r -d '' words keys expected_status expected_err <<<"$case"
  expected_err=${expected_err%$'\n'}
  # shellcheck disable=SC2086 # the program and its words
  (cd "$work" && printf "$keys" | "$build"/$words >"$work/out" 2>"$work/err")
  status=$?
  [[ $status == "$expected_status" ]] || fail "$words: exit status $status, not $expected_status"
  [[ $(cat "$work/err") == "$expected_err" ]] || fail "$words: standard error was '$(cat "$work/err")'"
done

e2e_finish "ignored words and values named on standard error before the work"
