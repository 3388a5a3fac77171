#!/usr/bin/env bash
# The nightly batch with a mailer (CRASHMAIL_PREFS and MAILER_POLL set), its
# steps stood in for by small scripts that log each call and fail where a
# case says: the order of the whole chain, a crashmail step that fails
# stopping the batch with its status before anything is purged, and a
# failed poll that stops nothing but becomes the batch's status; quimail's
# status 1 after a finished run lets the night go on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
set -o pipefail
quimail=$build/mail/quimail
e2e_built "$quimail" "$build/initializer/q-indata"
e2e_require python3

e2e_tree_workdir

# The stand-ins append "crashmail TOSS", "crashmail SCAN" or "poll" to calls
# and exit with FAIL_STATUS when their call is FAIL_AT.
cat >crashmail <<'EOT'
#!/bin/sh
echo "crashmail $3" >>"$CALLS"
[ "crashmail $3" = "$FAIL_AT" ] && exit "$FAIL_STATUS"
exit 0
EOT
cat >poll <<'EOT'
#!/bin/sh
echo poll >>"$CALLS"
[ poll = "$FAIL_AT" ] && exit "$FAIL_STATUS"
exit 0
EOT
chmod +x crashmail poll

# Each case: the call that fails ('' for none), the batch's exit status,
# and the steps of the log, in order.
all='poll|crashmail TOSS|quimail TOSS|quimail SCAN|crashmail SCAN|quimail PURGE|quimail PACK|poll'
cases=(
  "|0|$all"
  "crashmail TOSS|10|poll|crashmail TOSS"
  "crashmail SCAN|10|poll|crashmail TOSS|quimail TOSS|quimail SCAN|crashmail SCAN"
  "poll|3|$all"
)
for case in "${cases[@]}"; do
  IFS='|' read -r fail_at expected_status steps <<<"$case"
  rm -rf c calls night.log
  new_bbs_tree "$work/c"
  python3 - <<'PY'
import quimail_exchange_lib as x
for name in ('general.idx', 'general.mtx'):  # the BBS makes the base with its first message
    open(f'c/BBS/MSGS/{name}', 'ab').close()
x.append_message('c/BBS/MSGS/general.idx', 'c/BBS/MSGS/general.mtx', 'Local Sysop', 'All', 'Out', ['Text.'])
PY
  CALLS=$work/calls FAIL_AT=$fail_at FAIL_STATUS=$expected_status \
    QUI='C:\BBS' QUI_DRIVES="C=$work/c" QUIMAIL=$quimail NIGHTLY_LOG=$work/night.log HOME=$work \
    CRASHMAIL=$work/crashmail CRASHMAIL_PREFS=$work/crashmail.prefs MAILER_POLL="$work/poll" \
    timeout -s KILL 60 sh "$src/examples/quimail-nightly" </dev/null
  status=$?
  name=${fail_at:-no failure}
  ((status == expected_status)) || fail "$name: the batch ends with $status, not $expected_status"
  logged=$(grep -v 'failed with exit status' night.log |
    sed -n 's/^== [0-9-]* [0-9:]* \(poll\|crashmail [A-Z]*\|quimail [A-Z]*\).*/\1/p' | paste -sd '|')
  [[ $logged == "$steps" ]] || fail "$name: the steps were $logged"
  [[ $(paste -sd '|' calls) == "$(tr '|' '\n' <<<"$steps" | grep -v '^quimail' | paste -sd '|')" ]] ||
    fail "$name: the mailer was called as $(paste -sd '|' calls)"
  case $fail_at in
    crashmail*)
      grep -qF "$fail_at failed with exit status $expected_status; batch stopped" night.log ||
        fail "$name: the log does not say why the batch stopped"
      ;;
    poll)
      [[ $(grep -c "poll failed with exit status $expected_status; going on" night.log) -eq 2 ]] ||
        fail "$name: the log does not note both failed polls"
      grep -q 'batch done' night.log || fail "$name: the batch did not finish"
      ;;
  esac
  # SCAN's file survives a crashmail SCAN that did not pack it.
  if [[ $fail_at == "crashmail SCAN" ]]; then
    [[ -f c/BBS/NETMAIL/2.msg ]] || fail "$name: the unpacked 2.msg is gone: $(ls c/BBS/NETMAIL)"
  fi
done

# quimail's status 1 after a finished run (a file set aside, a board left
# alone) is noted and the night goes on, ending with 1; after a run that
# did not finish (" Exiting Program") the batch stops.
cat >quimail-standin <<'EOT'
#!/bin/sh
echo "quimail $1" >>"$CALLS"
if [ "$1" = TOSS ]; then
  echo " 3 of 4 Inbound Msgs Tossed"
  [ -n "$UNFINISHED" ] && echo " Exiting Program"
  exit 1
fi
exit 0
EOT
chmod +x quimail-standin
for unfinished in '' yes; do
  rm -f calls night.log
  CALLS=$work/calls UNFINISHED=$unfinished QUI='C:\BBS' QUIMAIL=$work/quimail-standin \
    NIGHTLY_LOG=$work/night.log HOME=$work timeout -s KILL 60 sh "$src/examples/quimail-nightly" </dev/null
  status=$?
  ((status == 1)) || fail "TOSS with status 1 (unfinished: ${unfinished:-no}): the batch ends with $status"
  if [[ -z $unfinished ]]; then
    [[ $(paste -sd '|' calls) == 'quimail TOSS|quimail PURGE|quimail SCAN|quimail PACK' ]] ||
      fail "a finished TOSS with status 1 did not let the night go on: $(paste -sd '|' calls)"
    grep -qF 'quimail TOSS -W79 ended with status 1 (a file set aside or a board left alone); going on' night.log ||
      fail "the log does not note the finished TOSS's status 1"
  else
    [[ $(paste -sd '|' calls) == 'quimail TOSS' ]] || fail "an unfinished TOSS did not stop the batch: $(paste -sd '|' calls)"
  fi
done

e2e_finish "nightly batch with a mailer: ok"
