#!/usr/bin/env bash
# Ctrl-C on a real terminal (tmux) during a long quimail SCAN: the message
# in hand is finished, the table ends with " Exiting Program", the terminal
# gets its mode and cursor back, and the exit status is 130; the next SCAN
# sends the rest, every message exactly once.
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
e2e_require tmux python3
e2e_built "$quimail"

e2e_tree_workdir
e2e_drive_c
e2e_tmux_socket qui_stop -u
helper() { python3 "$src/e2e/quimail_scan_stop.py" "$@"; }

wait_for_file() {
  for _ in $(seq 200); do [[ -s $1 ]] && return 0; sleep 0.1; done
  return 1
}
screen() { tm capture-pane -p -t scan; }

# stop_scan COUNT: a tree of COUNT messages, SCAN on the terminal, and
# Ctrl-C once the first messages have gone out; $sent is how many went out
# before the stop. False when the SCAN was over before the Ctrl-C came (a
# fast machine, a slow terminal), so that the run did not prove anything.
stop_scan() {
  count=$1
  rm -rf c "$work/rc" "$work/before" "$work/after"
  tm kill-session -t scan 2>/dev/null
  helper tree c "$count" 1
  # The wrapper shell outlives the Ctrl-C (a trap, which quimail does not
  # inherit) to note the exit status and the terminal's mode afterwards.
  tm new-session -d -s scan -x 80 -y 25 \
    "trap true INT; stty -g > $work/before; QUI='$QUI' QUI_DRIVES='$QUI_DRIVES' $quimail SCAN; echo \$? > $work/rc; stty -g > $work/after; sleep 120"
  for _ in $(seq 400); do [[ -e c/bbs/echo/100.msg || -s $work/rc ]] && break; sleep 0.02; done
  [[ -s $work/rc ]] && return 1
  tm send-keys -t scan C-c
  wait_for_file "$work/rc" && wait_for_file "$work/after" || { fail "SCAN did not end after Ctrl-C"; return 0; }
  sent=$(helper sent c)
  ((sent < count))
}

# Long enough by size: a SCAN that ends before the Ctrl-C lands is run
# again with four times the messages.
for count in 30000 120000 480000; do
  stop_scan "$count" && break
  echo "a SCAN of $count messages ended before the Ctrl-C; trying a larger one"
done
[[ $(cat "$work/rc") == 130 ]] || fail "exit code $(cat "$work/rc"), expected 130"
cmp -s "$work/before" "$work/after" || fail "terminal mode not restored"
[[ $(tm display -p -t scan '#{cursor_flag}') == 1 ]] || fail "cursor left hidden"
screen | grep -q '│ Exiting Program' || { screen; fail "no ' Exiting Program' on the screen"; }
((sent > 0 && sent < count)) || fail "Ctrl-C did not land mid-scan ($sent of $count sent)"

"$quimail" SCAN </dev/null >rerun.log 2>&1 || fail "the rerun ended with $?"
grep -q " $((count - sent)) of $count Outbound Msgs Scanned" rerun.log || fail "rerun: $(tail -3 rerun.log)"
helper check c "$count" 1 || fail "after Ctrl-C and a rerun"

e2e_finish "Ctrl-C during SCAN on a terminal: stopped at a message, terminal restored, each message sent once ($sent before the stop)"
