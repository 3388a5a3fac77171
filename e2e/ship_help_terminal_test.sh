#!/usr/bin/env bash
# --help and --version typed at a real terminal (tmux): the text is still on
# the screen after the program has ended (nothing clears it or hides it in
# an alternate screen), the shell prompt comes back, and the status is 0.
source "$(dirname "$0")/lib.sh"
set -o pipefail
e2e_require tmux

e2e_workdir tmp
e2e_tmux_socket qui_ship_help
session=ship_help

tm new-session -d -s $session -x 100 -y 50 -c "$tmp" "env PS1='ready> ' bash --norc --noprofile"

# Runs a command line in the pane and waits for the marker it prints last
# (numbered, so that the marker of the run before does not count); leaves
# the pane in $tmp/pane and the exit status in $status.
runs=0
run() {
  runs=$((runs + 1))
  tm send-keys -t $session "clear; $1; echo \"done-$runs=\$?\"" Enter
  for _ in $(seq 1 100); do
    tm capture-pane -p -t $session >"$tmp/pane"
    status=$(sed -n "s/^done-$runs=\([0-9][0-9]*\)$/\1/p" "$tmp/pane")
    [ -n "$status" ] && return 0
    sleep 0.1
  done
  return 1
}

# Program, the line that its help shows first, and its folder.
cases=(
  "quimail mail|Usage: quimail"
  "q-indata initializer|Usage: q-indata"
  "tlx2qui converter|Usage: tlx2qui"
  "q-extmsg msgblock|Usage: q-extmsg"
  "q-inmsg msgblock|Usage: q-inmsg"
  "q-boards boards|Usage: q-boards"
  "q-news news|Usage: q-news"
)
for entry in "${cases[@]}"; do
  read -r program folder <<<"${entry%%|*}"
  expected=${entry#*|}
  bin=$build/$folder/$program
  [ -x "$bin" ] || { fail "$bin is not built"; continue; }

  run "$bin --help" || { fail "$program --help did not end at the terminal"; continue; }
  grep -qF -- "$expected" "$tmp/pane" || fail "$program --help left no '$expected' on the screen: $(cat "$tmp/pane")"
  [ "$status" = 0 ] || fail "$program --help exits with $status at the terminal"

  run "$bin --version" || { fail "$program --version did not end at the terminal"; continue; }
  grep -qE "^$program [0-9]+\.[0-9]+" "$tmp/pane" || fail "$program --version shows no '$program <version>' line: $(cat "$tmp/pane")"
  [ "$status" = 0 ] || fail "$program --version exits with $status at the terminal"
done
[ -z "$(ls -A "$tmp" | grep -v -e '^pane$')" ] || fail "a program left files behind: $(ls -A "$tmp")"

e2e_finish "help and version at a terminal ok"
