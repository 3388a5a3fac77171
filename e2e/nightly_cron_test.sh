#!/usr/bin/env bash
# The nightly batch run as cron runs it: an empty environment but for the
# settings of the crontab line (env -i, PATH=/usr/bin:/bin, no HOME), with
# standard output and standard error captured apart. A good night prints
# nothing; each step that does not end with status 0, and a stop by a
# signal, prints one line on standard error naming the step, its status and
# the log; without HOME and NIGHTLY_LOG the log is /var/log/quimail-nightly.log.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
quimail=$build/mail/quimail
e2e_built "$quimail" "$build/initializer/q-indata" "$build/boards/q-boards"

e2e_tree_workdir
log=$work/night.log

# cron_batch [SETTING=VALUE...]: the batch under cron's environment with the
# tree's settings, then the given ones; standard output to out, standard
# error to err; $status is the batch's exit status.
cron_batch() {
  env -i PATH=/usr/bin:/bin QUI='C:\BBS' QUI_DRIVES="C=$work/c" QUIMAIL="$quimail" NIGHTLY_LOG="$log" "$@" \
    timeout -s KILL 120 sh "$src/examples/quimail-nightly" </dev/null >"$work/out" 2>"$work/err"
  status=$?
}

# The lines each failing step prints, in order ($log stands for the log).
alone='quimail-nightly: quimail % ended with status 1 (a file set aside or a board left alone); going on (log: $log)'
cases=(
  "good night|||0|"
  "QUI names no BBS|QUI=C:\\NOPE||1|quimail-nightly: quimail TOSS -W79 did not finish (\"Exiting Program\", status 1); batch stopped (log: \$log)"
  "malformed QUI_DRIVES|QUI_DRIVES=C=relative||2|quimail-nightly: quimail TOSS -W79 failed with exit status 2; batch stopped (log: \$log)"
  "a board left alone||set 1 nettype 1|1|${alone/\%/TOSS -W79}
${alone/\%/PURGE}
${alone/\%/SCAN}"
)
for case in "${cases[@]}"; do
  IFS='|' read -r -d '' name setting boards_set expected_status expected_err <<<"$case"
  expected_err=${expected_err%$'\n'}
  rm -rf c "$log"
  new_bbs_tree "$work/c"
  if [[ -n $boards_set ]]; then
    # shellcheck disable=SC2086 # the words of a q-boards command
    QUI_DRIVES="C=$work/c" QUI='C:\BBS' "$build/boards/q-boards" $boards_set >/dev/null 2>&1 ||
      fail "$name: q-boards $boards_set"
  fi
  cron_batch ${setting:+"$setting"}
  ((status == expected_status)) || fail "$name: the batch ends with $status, not $expected_status: $(cat "$work/err")"
  [[ ! -s $work/out ]] || fail "$name: the batch wrote on standard output: $(cat "$work/out")"
  [[ $(cat "$work/err") == "${expected_err//\$log/$log}" ]] || fail "$name: standard error was '$(cat "$work/err")'"
  if ((expected_status == 0)); then
    grep -q 'batch done' "$log" || fail "$name: the log does not end the night"
  else
    # The log has the step's own reason too.
    grep -q '^quimail: ' "$log" || fail "$name: the log lacks quimail's line: $(tail -3 "$log")"
  fi
done

# A stop by Ctrl-C while a step runs: the step's name and the signal in the
# log and on standard error, status 130. The stand-in step waits until the
# signal comes, so the stop always falls inside it.
cat >"$work/quimail-waits" <<'EOT'
#!/bin/sh
trap 'echo " Exiting at the signal"; exit 130' INT
: >"$READY"
while :; do sleep 0.05; done
EOT
chmod +x "$work/quimail-waits"
rm -f "$log" "$work/ready"
set -m  # the batch in a process group of its own, as on a terminal, where Ctrl-C reaches it whole
env -i PATH=/usr/bin:/bin QUI='C:\BBS' QUIMAIL="$work/quimail-waits" NIGHTLY_LOG="$log" READY="$work/ready" \
  sh "$src/examples/quimail-nightly" </dev/null >"$work/out" 2>"$work/err" &
batch=$!
set +m
for _ in $(seq 600); do [[ -e $work/ready ]] && break; sleep 0.05; done
[[ -e $work/ready ]] || fail "Ctrl-C: the step never started"
kill -INT -- "-$batch"
wait "$batch"
status=$?
((status == 130)) || fail "Ctrl-C: the batch ends with $status, not 130"
want="quimail-nightly: stopped by signal INT during quimail TOSS -W79; batch stopped (log: $log)"
[[ $(cat "$work/err") == "$want" ]] || fail "Ctrl-C: standard error was '$(cat "$work/err")'"
[[ $(tail -1 "$log") == "== "*" stopped by signal INT during quimail TOSS -W79; batch stopped" ]] ||
  fail "Ctrl-C: the log ends with '$(tail -1 "$log")'"
grep -q "Exiting at the signal" "$log" || fail "Ctrl-C: the step's screen is not in the log"

# Without HOME and NIGHTLY_LOG, the log's place is /var/log/quimail-nightly.log.
rm -rf c
new_bbs_tree "$work/c"
default_log=/var/log/quimail-nightly.log
if [[ -w /var/log ]]; then
  before=$(stat -c %s "$default_log" 2>/dev/null || echo none)
  env -i PATH=/usr/bin:/bin QUI='C:\BBS' QUI_DRIVES="C=$work/c" QUIMAIL="$quimail" \
    sh "$src/examples/quimail-nightly" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  ((status == 0)) && [[ ! -s $work/out && ! -s $work/err ]] || fail "default log: status $status, $(cat "$work/err")"
  tail -1 "$default_log" | grep -q 'batch done' || fail "default log: $default_log does not end the night"
  # Give the file back as it was.
  if [[ $before == none ]]; then rm -f "$default_log"; else truncate -s "$before" "$default_log"; fi
else
  env -i PATH=/usr/bin:/bin QUI='C:\BBS' QUI_DRIVES="C=$work/c" QUIMAIL="$quimail" \
    sh "$src/examples/quimail-nightly" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  ((status == 2)) || fail "default log not writable: status $status"
  grep -qF "cannot write the log $default_log" "$work/err" || fail "default log not writable: $(cat "$work/err")"
fi
[[ ! -e /quimail-nightly.log ]] || fail "a log was written to /"

e2e_finish "nightly batch under cron: quiet when good, one line per failing step"
