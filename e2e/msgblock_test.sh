#!/usr/bin/env bash
# q-extmsg and q-inmsg as a sysop uses them: a block taken out, edited and
# put back, driven through standard input and typed in a real terminal
# (tmux); the ways out that change nothing; --help and --version.
source "$(dirname "$0")/lib.sh"
extmsg=$build/msgblock/q-extmsg
inmsg=$build/msgblock/q-inmsg
e2e_built "$extmsg" "$inmsg"

e2e_workdir
e2e_tmux_socket qui_msgblock

messages=$'LOGON {\r\nWelcome to the board!\r\n}\r\nLOGOFF {\r\nGood bye,\r\ncome back soon.\r\n}\r\nNEWUSER {Hi}\r\n'
edited=$'LOGON {\r\nWelcome to the board!\r\n}\r\nLOGOFF {\r\nSee you!\r\n}\r\nNEWUSER {Hi}\r\n'
fresh() {  # NAME: a directory holding QUILLATE.MSG; prints its path
  mkdir -p "$work/$1"
  printf '%s' "$messages" > "$work/$1/QUILLATE.MSG"
  echo "$work/$1"
}

# --- through standard input: extract, edit, import
dir=$(fresh stdin)
out=$(cd "$dir" && printf '\nLOGOFF\n' | "$extmsg"); rc=$?
[[ $rc == 0 ]] || fail "extract: exit $rc"
grep -q 'Main Quillarine External Block Message File Extract Routines.' <<<"$out" || fail "extract: no banner"
grep -q 'Enter Message Name To Extract To MSGDUMP.MSG: LOGOFF' <<<"$out" || fail "extract: name not echoed"
[[ $(cat "$dir/msgdump.msg") == $'\r\nGood bye,\r\ncome back soon.\r' ]] || fail "extract: dump $(od -c "$dir/msgdump.msg")"
printf '\r\nSee you!\r\n' > "$dir/msgdump.msg"
out=$(cd "$dir" && printf 'LOGOFF\n\n' | "$inmsg"); rc=$?
[[ $rc == 0 ]] || fail "import: exit $rc"
grep -q 'Main Quillarine External Block Message File Import Routines.' <<<"$out" || fail "import: no banner"
[[ $(cat "$dir/QUILLATE.MSG"; echo .) == "$edited." ]] || fail "import: file $(od -c "$dir/QUILLATE.MSG")"
[[ $(ls "$dir" | tr '\n' ' ') == "QUILLATE.MSG msgdump.msg " ]] || fail "import: left $(ls "$dir")"

# --- import into a message file in another directory, by path
dir=$(fresh elsewhere)
mkdir "$dir/run"
printf '\r\nSee you!\r\n' > "$dir/run/MSGDUMP.MSG"
(cd "$dir/run" && printf 'LOGOFF\n%s\n' "$dir/QUILLATE.MSG" | "$inmsg" >/dev/null) || fail "import elsewhere: exit $?"
[[ $(cat "$dir/QUILLATE.MSG"; echo .) == "$edited." ]] || fail "import elsewhere: file not replaced"
[[ ! -e $dir/run/quitemp.\$\$\$ && ! -e $dir/quitemp.\$\$\$ ]] || fail "import elsewhere: work file left"

# --- ways out that change nothing
dir=$(fresh unchanged)
printf 'edited\r\n' > "$dir/MSGDUMP.MSG"
check_unchanged() {  # WHAT
  [[ $(cat "$dir/QUILLATE.MSG"; echo .) == "$messages." ]] || fail "$1: message file changed"
  [[ $(cat "$dir/MSGDUMP.MSG") == $'edited\r' ]] || fail "$1: MSGDUMP.MSG changed"
  [[ $(ls "$dir" | wc -l) == 2 ]] || fail "$1: left $(ls "$dir")"
}
# run EXPECTED_RC PROGRAM KEYS WHAT TEXT [ERROR_LINE]: the screen shows
# TEXT, and standard error holds exactly ERROR_LINE when one is given.
run() {
  local out rc
  out=$(cd "$dir" && printf "$3" | "$2" 2>"$work/stderr"); rc=$?
  [[ $rc == "$1" ]] || fail "$4: exit $rc, expected $1"
  grep -qF -- "$5" <<<"$out" || fail "$4: no line '$5'"
  if (($# > 5)); then
    [[ $(cat "$work/stderr") == "$6" ]] || fail "$4: standard error: $(cat "$work/stderr")"
  fi
  check_unchanged "$4"
}
dos_dir=${dir//\//\\}
run 1 "$inmsg" 'NOSUCH\n\n' "import not found" 'System Message NOSUCH Not Found In Message File QUILLATE.MSG!' \
  "q-inmsg: block \"NOSUCH\" not found in $dos_dir\\QUILLATE.MSG ($dir/QUILLATE.MSG)"
run 1 "$inmsg" '\n' "import empty name" 'No message name given -- nothing imported.' "q-inmsg: no message name given"
run 1 "$inmsg" 'LOGOFF\n' "import input ended" 'Input ended before the question was answered -- nothing changed.' \
  "q-inmsg: standard input ended before the question was answered"
run 1 "$extmsg" '\n' "extract input ended" 'Input ended before the question was answered -- nothing changed.'
run 2 "$inmsg" 'LOGOFF\nMISSING.MSG\n' "import missing file" 'Runtime error 002'
run 2 "$extmsg" 'MISSING.MSG\nLOGOFF\n' "extract missing file" 'Runtime error 002'
# A block not found leaves the edited MSGDUMP.MSG as it was.
printf 'edited\r\n' > "$dir/MSGDUMP.MSG"
out=$(cd "$dir" && printf '\nNOSUCH\n' | "$extmsg" 2>"$work/stderr"); rc=$?
[[ $rc == 1 ]] || fail "extract not found: exit $rc, expected 1"
grep -qF 'System Message NOSUCH Not Found In Message Files!' <<<"$out" || fail "extract not found: no line"
[[ $(cat "$work/stderr") == "q-extmsg: block \"NOSUCH\" not found in $dos_dir\\QUILLATE.MSG ($dir/QUILLATE.MSG)" ]] ||
  fail "extract not found: standard error: $(cat "$work/stderr")"
[[ $(cat "$dir/MSGDUMP.MSG") == $'edited\r' ]] || fail "extract not found: MSGDUMP.MSG changed"
[[ ! -e $dir/MSGDUMP.MS\$ && ! -e $dir/msgdump.ms\$ ]] || fail "extract not found: work file left"
# A full disk during the extraction leaves it as it was too (root mounts a
# tmpfs too small for the block).
if [[ $(id -u) == 0 ]] && mkdir "$work/full" && mount -t tmpfs -o size=64k tmpfs "$work/full" 2>/dev/null; then
  { printf 'BIG {\r\n'; head -c 200000 /dev/zero | tr '\0' 'x' | fold -w 200 | sed 's/$/\r/'; printf '}\r\n'; } \
    >"$work/big.msg"
  head -c 20000 /dev/zero | tr '\0' 'y' >"$work/full/MSGDUMP.MSG"
  cp "$work/full/MSGDUMP.MSG" "$work/dump.before"
  out=$(cd "$work/full" && printf '%s\nBIG\n' "$work/big.msg" | "$extmsg" 2>"$work/stderr"); rc=$?
  [[ $rc == 101 ]] || fail "extract on a full disk: exit $rc, expected 101: $(cat "$work/stderr")"
  cmp -s "$work/full/MSGDUMP.MSG" "$work/dump.before" || fail "extract on a full disk: MSGDUMP.MSG changed"
  [[ $(ls "$work/full" | tr '\n' ' ') == "MSGDUMP.MSG " ]] || fail "extract on a full disk: left $(ls "$work/full")"
  umount "$work/full"
fi
printf 'edited\r\n' > "$dir/MSGDUMP.MSG"
for program in "$extmsg" "$inmsg"; do
  for option in --help --version; do
    out=$(cd "$dir" && "$program" "$option" </dev/null); rc=$?
    [[ $rc == 0 ]] || fail "$program $option: exit $rc"
    grep -q "$(basename "$program")" <<<"$out" || fail "$program $option: output $out"
    check_unchanged "$program $option"
  done
done
[[ $("$inmsg" --version) == "q-inmsg 0.95" && $("$extmsg" --version) == "q-extmsg 0.95" ]] || fail "--version lines"

# --- a real terminal: the typed line is echoed, Backspace edits it
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: terminal runs skipped"
  e2e_finish "block tools end-to-end: all passed but the terminal runs"
fi
screen() { tm capture-pane -p -t "$1"; }
wait_for_text() {  # NAME TEXT
  for _ in $(seq 100); do screen "$1" | grep -qF -- "$2" && return 0; sleep 0.1; done
  return 1
}
wait_for_rc() { for _ in $(seq 100); do [[ -s $1 ]] && return 0; sleep 0.1; done; return 1; }
type_keys() {  # NAME KEY... (Enter, BSpace or literal text), typed in order
  local name=$1 key
  shift
  for key in "$@"; do
    case $key in
      Enter | BSpace) tm send-keys -t "$name" "$key" ;;
      *) tm send-keys -t "$name" -l "$key" ;;
    esac
  done
}
# shapes_are RAW WANT: waits until the copy of the terminal output in RAW
# holds the cursor shapes WANT (its copy may lag behind the screen).
shapes_are() {
  for _ in $(seq 100); do
    [[ $(LC_ALL=C grep -ao $'\e\\[[0-9] q' "$1" | tr -d '\033' | tr '\n' ' ') == "$2" ]] && return 0
    sleep 0.1
  done
  return 1
}

dir=$(fresh tmux)
tm new-session -d -s ext -x 80 -y 25 -c "$dir" "$extmsg; echo \$? > $work/ext.rc; sleep 60"
wait_for_text ext 'Extract From [QUILLATE.MSG]:' || fail "tmux extract: no file question"
type_keys ext Enter
wait_for_text ext 'Extract To MSGDUMP.MSG:' || fail "tmux extract: no name question"
type_keys ext L O G X BSpace O F F Enter
wait_for_rc "$work/ext.rc" && [[ $(cat "$work/ext.rc") == 0 ]] || fail "tmux extract: exit code"
screen ext | grep -qx 'Enter Message Name To Extract To MSGDUMP.MSG: LOGOFF *' || fail "tmux extract: typed name not shown"
[[ $(cat "$dir/msgdump.msg") == $'\r\nGood bye,\r\ncome back soon.\r' ]] || fail "tmux extract: dump wrong"
printf '\r\nSee you!\r\n' > "$dir/msgdump.msg"

tm new-session -d -s imp -x 80 -y 25 -c "$dir" "$inmsg; echo \$? > $work/imp.rc; sleep 60"
wait_for_text imp 'Import From MSGDUMP.MSG:' || fail "tmux import: no name question"
type_keys imp LOGOFF Enter
wait_for_text imp 'Import Into [QUILLATE.MSG]:' || fail "tmux import: no file question"
type_keys imp quillate.msg Enter
wait_for_rc "$work/imp.rc" && [[ $(cat "$work/imp.rc") == 0 ]] || fail "tmux import: exit code"
[[ $(cat "$dir/QUILLATE.MSG"; echo .) == "$edited." ]] || fail "tmux import: file not replaced"

# The cursor on a terminal: the PC's underline (DECSCUSR 3) after the banner
# while a question waits, and the terminal's own shape (DECSCUSR 0) given
# back at the end, also when Ctrl-C ends the program.
for way in ended interrupted; do
  raw=$work/cursor_$way.raw
  e2e_tmux_start_piped "cursor_$way" "$raw" "cd '$dir' && trap true INT; $extmsg; echo \$? > $work/cursor_$way.rc; sleep 60"
  wait_for_text "cursor_$way" 'Extract From [QUILLATE.MSG]:' || fail "cursor $way: no question"
  shapes_are "$raw" '[3 q ' ||
    fail "cursor $way: shapes while the question waits: '$(LC_ALL=C grep -ao $'\e\\[[0-9] q' "$raw" | tr -d '\033')'"
  if [[ $way == ended ]]; then type_keys "cursor_$way" Enter NOSUCH Enter; else tm send-keys -t "cursor_$way" C-c; fi
  wait_for_rc "$work/cursor_$way.rc" || fail "cursor $way: did not end"
  shapes_are "$raw" '[3 q [0 q ' ||
    fail "cursor $way: shapes at the end: '$(LC_ALL=C grep -ao $'\e\\[[0-9] q' "$raw" | tr -d '\033')'"
done

e2e_finish "block tools end-to-end: all passed"
