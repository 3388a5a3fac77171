#!/usr/bin/env bash
# quimail SCAN of 2,000 outbound messages stopped at random moments: killed
# outright (SIGKILL), asked to stop (SIGTERM), and, when the test runs as
# root, on a small file system that fills up mid-scan. After each stop a
# rerun finishes the job, and then every message is in exactly one whole
# *.MSG, every record is Sent, and no work file is left. SEED=n repeats the
# moments of an earlier run.
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
e2e_require python3
e2e_built "$quimail"

e2e_tree_workdir
e2e_drive_c
count=2000
helper() { python3 "$src/e2e/quimail_scan_stop.py" "$@"; }

helper tree pristine "$count"
fresh() { rm -rf c && cp -a pristine c; }

now_us() { echo $(($(date +%s%N) / 1000)); }
# sleep_us N: sleeps N microseconds.
sleep_us() { sleep "$(printf '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000)))"; }

# The length of a whole SCAN, from start to exit, sets the range of moments.
fresh
start=$(now_us)
"$quimail" SCAN >/dev/null 2>&1 || fail "an uninterrupted SCAN: exit code $?"
span=$(($(now_us) - start))
helper check c "$count" || fail "an uninterrupted SCAN"
((span > 0)) || span=1

seed=${SEED:-$$}
RANDOM=$seed
echo "seed $seed, a whole SCAN takes $span us"
random_below() { echo $(((RANDOM * 32768 + RANDOM) % $1)); }

# rerun_and_check WHAT: a SCAN that must run through, then the check.
rerun_and_check() {
  "$quimail" SCAN >rerun.log 2>&1 || { cat rerun.log; fail "$1: the rerun ended with $?"; }
  helper check c "$count" || fail "$1"
}

# until_written N PID: waits until N stored message files are there or the
# run has ended, so that a stop lands mid-scan however loaded the machine is.
until_written() {
  local tries=0
  while kill -0 "$2" 2>/dev/null && (($(find c/bbs/echo -maxdepth 1 -iname '*.msg' | wc -l) < $1)); do
    sleep 0.002
    ((++tries < 20000)) || break
  done
}

# Killed outright: whatever the moment, nothing is lost, doubled or cut.
# Half the kills come at a random time from the start (start-up included),
# half once a random number of files has been written.
mid_scan=0
for trial in $(seq 20); do
  fresh
  "$quimail" SCAN >/dev/null 2>&1 &
  pid=$!
  if ((trial % 2)); then
    moment=$(random_below "$span")
    sleep_us "$moment"
    moment="$moment us"
  else
    written=$((1 + $(random_below $((count - 1)))))
    until_written "$written" "$pid"
    moment="$written files"
  fi
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  sent=$(helper sent c)
  # Sent flags follow their batch's files: a kill mid-scan may leave files
  # out and none yet Sent.
  out=$(find c/bbs/echo -maxdepth 1 -iname '*.msg' | wc -l)
  ((out > 0 && sent < count)) && mid_scan=$((mid_scan + 1))
  rerun_and_check "SIGKILL after $moment ($out files out, $sent sent before)"
done
echo "$mid_scan of 20 kills landed while messages were going out"
((mid_scan >= 3)) || fail "only $mid_scan of 20 kills landed mid-scan: the test did not test"

# Asked to stop: the message in hand is finished, the run says so and ends
# with 128 + 15.
stopped=0
for trial in $(seq 5); do
  fresh
  "$quimail" SCAN >term.log 2>&1 &
  pid=$!
  moment=$((count / 4 + $(random_below $((count / 2)))))
  until_written "$moment" "$pid"
  moment="$moment files"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  if ((status == 143)) && grep -q ' Exiting Program' term.log; then
    stopped=$((stopped + 1))
  elif ((status != 0)); then
    cat term.log
    fail "SIGTERM after $moment: exit code $status without ' Exiting Program'"
  fi
  rerun_and_check "SIGTERM after $moment"
done
echo "$stopped of 5 SIGTERMs stopped the run at a safe point"
((stopped >= 1)) || fail "no SIGTERM stopped the run"

# A full disk mid-scan: the run stops with error 101; once room is made,
# the rerun finishes. Needs a file system of its own: root only.
if (($(id -u) != 0)); then
  echo "skipped the full-disk part: not run as root"
else
  fresh
  net=c/bbs/echo
  if mount -t tmpfs -o size=10m quimail-scan-test "$net" 2>/dev/null; then
    trap 'umount "$work/$net" 2>/dev/null; e2e_cleanup' EXIT
    # Room for about 1,000 of the 2,000 files (a page each) until the filler goes.
    head -c $((6 * 1024 * 1024)) /dev/zero >"$net/filler.bin"
    "$quimail" SCAN >full.log 2>&1
    status=$?
    [[ $status == 101 ]] || { cat full.log; fail "SCAN on a full disk: exit code $status, expected 101"; }
    sent=$(helper sent c)
    ((sent > 0 && sent < count)) || fail "the disk did not fill mid-scan ($sent sent)"
    rm "$net/filler.bin"
    rerun_and_check "a full disk after $sent messages"
    umount "$net"
  else
    echo "skipped the full-disk part: tmpfs cannot be mounted here"
  fi
fi

e2e_finish "quimail SCAN stopped at random moments: every message sent exactly once"
