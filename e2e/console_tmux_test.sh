#!/usr/bin/env bash
# The console on a real terminal (tmux): the probe's boxes, colours, glyphs
# and scrolled narrow window appear with the same characters at the same
# positions in the same colours as drawn; the keys of the terminal arrive as
# PC keys; and the terminal's mode is restored after a normal end, a
# run-time error stop, SIGTERM, Ctrl-C and a crash.
source "$(dirname "$0")/lib.sh"
probe=$build/e2e/console_screen_probe
capture=$build/e2e/console_capture_probe
e2e_require tmux
e2e_built "$probe" "$capture"

e2e_workdir
e2e_tmux_socket qui_console -u

# start NAME ARGS...: runs the probe in its own 100x30 session, between two
# snapshots of the terminal's mode; the pane stays open afterwards. The
# wrapper shell outlives a Ctrl-C (a trap, which the probe does not inherit).
start() {
  local name=$1
  shift
  tm new-session -d -s "$name" -x 100 -y 30 \
    "trap true INT; stty -g > $work/$name.before; sh -c 'echo \$\$ > $work/$name.pid; exec $probe $*'; echo \$? > $work/$name.rc; stty -g > $work/$name.after; sleep 120"
}

wait_for_file() {
  for _ in $(seq 100); do [[ -s $1 ]] && return 0; sleep 0.1; done
  return 1
}

wait_for_text() {  # NAME TEXT
  for _ in $(seq 100); do tm capture-pane -p -t "$1" | grep -qF -- "$2" && return 0; sleep 0.1; done
  return 1
}

wait_for_raw() {  # NAME: the probe has put the terminal in raw mode, so keys reach it unechoed
  local tty
  for _ in $(seq 100); do
    tty=$(tm display -p -t "$1" '#{pane_tty}')
    [[ $(stty -a -F "$tty" 2>/dev/null) == *-icanon* ]] && return 0
    sleep 0.1
  done
  return 1
}

# finished NAME RC: the probe ended with RC and the terminal mode is back.
finished() {
  wait_for_file "$work/$1.rc" && wait_for_file "$work/$1.after" || { fail "$1: did not end"; return; }
  [[ $(cat "$work/$1.rc") == "$2" ]] || fail "$1: exit code $(cat "$work/$1.rc"), expected $2"
  cmp -s "$work/$1.before" "$work/$1.after" || fail "$1: terminal mode not restored"
  [[ $(tm display -p -t "$1" '#{cursor_flag}') == 1 ]] || fail "$1: cursor left hidden"
}

cells() { tm capture-pane -e -p -t "$1" | "$capture"; }

expected_rows=$(cat <<'ROWS'
T1:Console probe
F1:ccccccccccccc
B1:0000000000000
T2:┌──────────┬──────────┐
F2:99999999999999999999999
B2:00000000000000000000000
T3:│Yellow    │White     │
F3:9eeeeeeeeee9ffffffffff9
B3:00000000000000000000000
T4:└──────────┴──────────┘
F4:99999999999999999999999
B4:00000000000000000000000
T5:0123456789ABCDEF
F5:0123456789abcdef
B5:0000000000000000
T6:01234567
F6:ffffffff
B6:01234567
T7:■ ∙ · ì ☺ ♫ █ ░
F7:777777777777777
B7:000000000000000
T8: ┌────────────────────┐
F8:79999999999999999999999
B8:00000000000000000000000
T9: │line 4              │
F9:79bbbbbbbbbbbbbbbbbbbb9
B9:00111111111111111111110
T10: │line 5              │
F10:79bbbbbbbbbbbbbbbbbbbb9
B10:00111111111111111111110
T11: │line 6              │
F11:79bbbbbbbbbbbbbbbbbbbb9
B11:00111111111111111111110
T12: │line 7              │
F12:79bbbbbbbbbbbbbbbbbbbb9
B12:00111111111111111111110
T13: │line 8              │
F13:79bbbbbbbbbbbbbbbbbbbb9
B13:00111111111111111111110
T14: └────────────────────┘
F14:79999999999999999999999
B14:00000000000000000000000
T15:End of probe.
F15:7777777777777
B15:0000000000000
ROWS
)

check_screen() {  # NAME: rows 1..15 as drawn, cursor below them
  local got
  got=$(cells "$1" | head -45)
  [[ $got == "$expected_rows" ]] || { fail "$1: screen differs"; diff <(echo "$expected_rows") <(echo "$got"); }
}

# Normal end, direct and teletype output.
for mode in normal teletype; do
  if [[ $mode == normal ]]; then start "$mode" draw; else start "$mode" draw -B; fi
  finished "$mode" 0
  check_screen "$mode"
  [[ $(tm display -p -t "$mode" '#{cursor_x},#{cursor_y}') == "0,15" ]] || fail "$mode: cursor not at row 16"
done

# Run-time error stop: its line below the screen, exit code 2.
start error fail
finished error 2
check_screen error
got=$(cells error | grep -A1 '^T16:')
want=$'T16:Runtime error 002: file not found, opening C:\\BBS\\MISSING.DAT\nF16:7777777777777777777777777777777777777777777777777777777777777'
[[ $got == "$want" ]] || fail "error: line 16 is '$got'"

# SIGTERM and Ctrl-C while the probe waits in raw mode with a hidden cursor.
for signal in TERM INT; do
  name=signal_$signal
  start "$name" wait
  wait_for_text "$name" "Waiting." || fail "$name: probe did not start"
  mode=$(stty -a -F "$(tm display -p -t "$name" '#{pane_tty}')")
  [[ $mode == *-icanon* && $mode == *-echo\ * ]] || fail "$name: terminal not raw while waiting"
  [[ $(tm display -p -t "$name" '#{cursor_flag}') == 0 ]] || fail "$name: cursor not hidden while waiting"
  if [[ $signal == TERM ]]; then kill -TERM "$(cat "$work/$name.pid")"; else tm send-keys -t "$name" C-c; fi
  finished "$name" "$([[ $signal == TERM ]] && echo 143 || echo 130)"
done

# A crash (abort) with the cursor hidden: terminal restored all the same.
start crash crash
finished crash 134

# Keys of the terminal as PC keys: a, Up, F1, Enter, Backspace, é (CP437
# 130, typed as UTF-8), Esc.
start keys keys 9
wait_for_text keys "Press keys:" || fail "keys: probe did not start"
tm send-keys -t keys a Up F1 Enter BSpace é
# A lone Esc only once the keys before it are read, so that it is not taken
# for the start of one of their sequences.
wait_for_text keys "97 0 72 0 59 13 8 130" || fail "keys: the first keys were not read"
tm send-keys -t keys Escape
finished keys 0
tm capture-pane -p -t keys | grep -qx "97 0 72 0 59 13 8 130 27" || fail "keys: $(tm capture-pane -p -t keys | sed -n 17p)"

# Echoed line input with Backspace.
start line line
wait_for_text line "End of probe." || fail "line: probe did not start"
tm send-keys -t line abc BSpace d Enter
finished line 0
tm capture-pane -p -t line | grep -qx "abd\[abd\]" || fail "line: echo and line are not abd[abd]"

# Typed at the terminal while the screen goes to a file: the row being
# typed on shows on the terminal as it stands; the file has the transcript.
start typed "line > $work/typed.txt"
wait_for_raw typed || fail "typed: the terminal was never put in raw mode"
tm send-keys -t typed abc BSpace d
wait_for_text typed "abd" || fail "typed: the row being typed on is not shown"
tm send-keys -t typed Enter
finished typed 0
grep -qx "abd\[abd\]" "$work/typed.txt" || fail "typed: transcript has no abd[abd]"
tm capture-pane -p -t typed | grep -q "Console probe" && fail "typed: the transcript went to the terminal"

e2e_finish "console tmux test passed"
