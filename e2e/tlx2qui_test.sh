#!/usr/bin/env bash
# tlx2qui as a sysop runs it: in a real terminal (tmux) with keys typed one
# by one, and driven by a script through standard input; --help and
# --version touch no file.
source "$(dirname "$0")/lib.sh"
tlx2qui=$build/converter/tlx2qui
e2e_built "$tlx2qui"

e2e_workdir
e2e_tmux_socket qui_tlx2qui

# fresh NAME: a new directory with a TELIX.CNF; prints its path.
fresh() {
  local dir=$work/$1
  mkdir -p "$dir"
  printf 'PORT=2\r\nbaud=9600\r\nCTSRTS=ON\r\nMINIT="ATZ"\r\n' > "$dir/TELIX.CNF"
  echo "$dir"
}

# The record those lines give: speed 9600 (80 25), COM2, init "ATZ".
record_ok() {
  [[ -f $1 && $(stat -c %s "$1") == 568 ]] || return 1
  [[ $(od -A n -t x1 -N 7 "$1" | tr -d ' ') == 8025020341545a ]] || return 1
  [[ $(od -A n -t x1 -j 503 -N 1 "$1" | tr -d ' ') == 01 ]]
}

# --- standard input, as a batch file would drive it
dir=$(fresh stdin_single)
out=$(cd "$dir" && printf 'qN' | "$tlx2qui"); rc=$?
[[ $rc == 0 ]] || fail "stdin N: exit $rc"
grep -qx 'Is your system Multi-Node? \[Y/N\]: N *' <<<"$out" || fail "stdin N: answer not echoed: $out"
grep -q '^Done!' <<<"$out" || fail "stdin N: no Done!"
record_ok "$dir/modem.dat" || fail "stdin N: modem.dat wrong"
[[ ! -e $dir/TELIX.CNF && ! -e $dir/tmpmodem.dat ]] || fail "stdin N: TELIX.CNF or work file left"

# Numbers of any length: a BAUD beyond 38400 gives 38400 (00 96) with its
# flag at 209, PORT the low 8 bits of the whole number (4294967298: 2).
dir=$(fresh stdin_numbers)
printf 'PORT=4294967298\r\nBAUD=2147483648\r\n' > "$dir/TELIX.CNF"
(cd "$dir" && printf 'N' | "$tlx2qui" >/dev/null) || fail "numbers: exit $?"
[[ $(od -A n -t x1 -N 3 "$dir/modem.dat" | tr -d ' ') == 009602 ]] || fail "numbers: speed and port $(od -A n -t x1 -N 3 "$dir/modem.dat")"
[[ $(od -A n -t x1 -j 209 -N 5 "$dir/modem.dat" | tr -d ' ') == 0100960000 ]] || fail "numbers: flag and Speed32"

dir=$(fresh stdin_node)
out=$(cd "$dir" && printf 'y0x7' | "$tlx2qui"); rc=$?
[[ $rc == 0 ]] || fail "stdin Y7: exit $rc"
grep -qx 'Please Enter the Node Number \[1..9\]: 7 *' <<<"$out" || fail "stdin Y7: node not echoed"
record_ok "$dir/modem7.dat" || fail "stdin Y7: modem7.dat wrong"

dir=$(fresh stdin_declined)
printf 'keep' > "$dir/MODEM.DAT"
out=$(cd "$dir" && printf 'NN' | "$tlx2qui"); rc=$?
[[ $rc == 0 ]] || fail "stdin declined: exit $rc"
grep -q 'WARNING: MODEM.DAT ALREADY EXISTS!  Overwrite?  \[Y/N\]: N' <<<"$out" || fail "stdin declined: no warning"
[[ $(cat "$dir/MODEM.DAT") == keep && -e $dir/TELIX.CNF && ! -e $dir/tmpmodem.dat ]] ||
  fail "stdin declined: files changed"

dir=$(fresh stdin_overwrite)
printf 'keep' > "$dir/MODEM.DAT"
(cd "$dir" && printf 'NY' | "$tlx2qui" >/dev/null) || fail "stdin overwrite: exit $?"
record_ok "$dir/MODEM.DAT" || fail "stdin overwrite: MODEM.DAT not replaced"
[[ $(ls "$dir") == MODEM.DAT ]] || fail "stdin overwrite: left $(ls "$dir")"

dir=$(fresh stdin_short)
out=$(cd "$dir" && printf 'Y' | "$tlx2qui"); rc=$?
[[ $rc == 1 ]] || fail "too few answers: exit $rc, expected 1"
grep -q 'Input ended before the question was answered -- nothing changed.' <<<"$out" || fail "too few answers: no line"
[[ $(ls "$dir") == TELIX.CNF ]] || fail "too few answers: left $(ls "$dir")"

# The program's own failures: the screen line, status 1, and one line on
# standard error with the DOS name, the host path and the host's reason.
# The drive is mapped so that the DOS name is the one a DOS BBS would show.
dir=$(fresh stdin_missing)
rm "$dir/TELIX.CNF"
out=$(cd "$dir" && QUI_DRIVES="C=$work" "$tlx2qui" </dev/null 2>"$work/missing.err"); rc=$?
[[ $rc == 1 ]] || fail "no TELIX.CNF: exit $rc, expected 1"
grep -q '^Could not find file TELIX.CNF -- Exiting.' <<<"$out" || fail "no TELIX.CNF: no message"
[[ $(cat "$work/missing.err") == "tlx2qui: TELIX.CNF not opened: C:\\stdin_missing\\TELIX.CNF ($dir/telix.cnf): no such file or directory" ]] ||
  fail "no TELIX.CNF: standard error: $(cat "$work/missing.err")"
dir=$(fresh stdin_blocked)
mkdir "$dir/TMPMODEM.DAT"
out=$(cd "$dir" && "$tlx2qui" </dev/null 2>"$work/blocked.err"); rc=$?
[[ $rc == 1 ]] || fail "work file blocked: exit $rc, expected 1"
grep -q '^Could not create file TMPMODEM.DAT -- Exiting.' <<<"$out" || fail "work file blocked: no message"
grep -qxF "tlx2qui: TMPMODEM.DAT not created: ${dir//\//\\}\\TMPMODEM.DAT ($dir/TMPMODEM.DAT): access denied; a directory stands there" "$work/blocked.err" ||
  fail "work file blocked: standard error: $(cat "$work/blocked.err")"
[[ -e $dir/TELIX.CNF ]] || fail "work file blocked: TELIX.CNF gone"

# --- --help and --version run nothing
dir=$(fresh options)
for option in --help --version; do
  out=$(cd "$dir" && "$tlx2qui" "$option" </dev/null); rc=$?
  [[ $rc == 0 ]] || fail "$option: exit $rc"
  [[ $(ls "$dir") == TELIX.CNF ]] || fail "$option touched files"
done
[[ $(cd "$dir" && "$tlx2qui" --version) == "tlx2qui 0.95" ]] || fail "--version line"
(cd "$dir" && "$tlx2qui" --help) | grep -q 'QUI_NEWCASE' || fail "--help lacks the settings"

# --- a real terminal, keys typed one by one
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: terminal runs skipped"
  e2e_finish "tlx2qui end-to-end: all passed but the terminal runs"
fi
screen() { tm capture-pane -p -t "$1"; }
wait_for_text() {  # NAME TEXT
  for _ in $(seq 100); do screen "$1" | grep -qF -- "$2" && return 0; sleep 0.1; done
  return 1
}
# line NAME PREFIX: the screen line that starts with PREFIX, trailing blanks cut.
line() { screen "$1" | grep -F -- "$2" | tail -1 | sed 's/ *$//'; }
type_keys() {  # NAME KEY...: typed in order, as fast as tmux sends them
  local name=$1 key
  shift
  for key in "$@"; do tm send-keys -t "$name" -l "$key"; done
}

dir=$(fresh tmux_node)
printf 'old' > "$dir/MODEM3.DAT"
tm new-session -d -s node -x 80 -y 25 -c "$dir" "$tlx2qui; echo \$? > $work/node.rc; sleep 60"
wait_for_text node 'Multi-Node? [Y/N]:' || fail "tmux: no first question"
# Keys that a question ignores, then the one it takes: once the next
# question shows, the answer's line holds that key alone.
type_keys node x 7 q y
wait_for_text node 'Node Number [1..9]:' || fail "tmux: no node question"
[[ $(line node 'Multi-Node?') == 'Is your system Multi-Node? [Y/N]: Y' ]] ||
  fail "tmux: not y alone, echoed as Y: $(line node 'Multi-Node?')"
type_keys node 0 a 3
wait_for_text node 'ALREADY EXISTS!' || fail "tmux: no overwrite warning"
[[ $(line node 'Node Number') == 'Please Enter the Node Number [1..9]: 3' ]] ||
  fail "tmux: ignored node keys echoed: $(line node 'Node Number')"
type_keys node z y
for _ in $(seq 50); do [[ -s $work/node.rc ]] && break; sleep 0.1; done
[[ $(cat "$work/node.rc" 2>/dev/null) == 0 ]] || fail "tmux: exit code $(cat "$work/node.rc" 2>/dev/null)"
[[ $(line node 'Overwrite?') == 'WARNING: MODEM3.DAT ALREADY EXISTS!  Overwrite?  [Y/N]: Y' ]] ||
  fail "tmux: overwrite answer: $(line node 'Overwrite?')"
screen node | grep -qx 'Done! *' || fail "tmux: no Done!"
record_ok "$dir/MODEM3.DAT" || fail "tmux: MODEM3.DAT not the new record"
[[ $(ls "$dir") == MODEM3.DAT ]] || fail "tmux: left $(ls "$dir")"

# Ctrl-C at a question ends the program and takes TMPMODEM.DAT along;
# TELIX.CNF and the target are untouched.
dir=$(fresh tmux_interrupt)
tm new-session -d -s interrupt -x 80 -y 25 -c "$dir" "trap true INT; $tlx2qui; echo \$? > $work/interrupt.rc; sleep 60"
wait_for_text interrupt 'Multi-Node? [Y/N]:' || fail "tmux interrupt: no first question"
[[ -f $dir/tmpmodem.dat ]] || fail "tmux interrupt: no work file while the question waits"
tm send-keys -t interrupt C-c
for _ in $(seq 50); do [[ -s $work/interrupt.rc ]] && break; sleep 0.1; done
[[ $(cat "$work/interrupt.rc" 2>/dev/null) == 130 ]] || fail "tmux interrupt: exit code $(cat "$work/interrupt.rc" 2>/dev/null)"
[[ $(ls "$dir") == TELIX.CNF ]] || fail "tmux interrupt: left $(ls "$dir")"

e2e_finish "tlx2qui end-to-end: all passed"
