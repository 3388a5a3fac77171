#!/usr/bin/env bash
# quimail leaves alone what it must not touch: a networked board without a
# mail directory (never the directory the run started in), a BaseName that
# would reach outside MessagePath, a message base of which one half is
# missing, and a BBS that another quimail run is working on. Two runs
# started together (TOSS and PACK) never both work; after a rerun every
# inbound message is in the board exactly once.
source "$(dirname "$0")/lib.sh"
quimail=$build/mail/quimail
e2e_require python3 flock
e2e_built "$quimail"

e2e_tree_workdir
e2e_drive_c

# new_tree BASENAME NETMAILPATH [INBOUND]: C:\BBS with one networked board
# and INBOUND stored message files (3.MSG up) in C:\BBS\ECHO.
new_tree() {
  rm -rf c
  python3 - "$@" <<'PY'
import sys
import quimail_exchange_lib as x
base, net, inbound = sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 0
x.echo_tree('c', base_name=base, net_path=net, max_messages=1000)  # PACK keeps them all
for n in range(3, 3 + inbound):
    open(f'c/bbs/echo/{n}.MSG', 'wb').write(
        x.stored_message(f'Writer {n}', 'All', f'Subject {n}', b'Text of %d\r' % n))
PY
}

# Every file under the work directory with its checksum, for "changed nothing".
snapshot() { find . -path ./snapshots -prune -o -type f -print0 | sort -z | xargs -0 md5sum; }

# run_quimail EXPECTED-STATUS OPERATION: runs quimail in the current
# directory, output in run.log and run.err.
run_quimail() {
  "$quimail" "$2" >run.log 2>run.err
  local status=$?
  [[ $status == "$1" ]] || { cat run.log run.err; fail "$2: exit code $status, expected $1"; }
}

# A networked board with an empty NetMailPath: no SCAN, TOSS or PURGE work,
# and the stored message files of the directory the run started in survive.
new_tree ECHO ''
mkdir -p here && printf 'not mail' >here/5.MSG && printf '\x07\x00' >here/HI-WATER.MRK
cd here || exit 1
before=$(cd .. && snapshot)
for operation in PURGE SCAN TOSS; do
  run_quimail 1 "$operation"
  grep -q ' No network mail directory set' run.log || fail "$operation: no row for the empty NetMailPath"
  grep -qF "board #1: netmail is empty: SCAN, TOSS and PURGE leave the board alone; give it a mail directory of its own, for example q-boards set 1 netmail 'C:\\BBS\\NETMAIL\\'" run.err || fail "$operation: $(cat run.err)"
  rm run.log run.err
  [[ $(cd .. && snapshot) == "$before" ]] || fail "$operation changed files with an empty NetMailPath"
done
cd "$work" || exit 1

# A BaseName that climbs out of MessagePath: nothing is made anywhere.
new_tree '..\..\Z' 'C:\BBS\ECHO\' 2
before=$(snapshot)
for operation in PACK SCAN TOSS PURGE; do
  run_quimail 1 "$operation"
  grep -q ' Bad message base name' run.log || fail "$operation: no row for the bad BaseName"
  rm run.log run.err
  [[ $(snapshot) == "$before" ]] || fail "$operation worked on a board with a bad BaseName"
done

# Half a message base: an index with records and no text file. Nothing is
# made up for the missing half and the inbound mail waits.
new_tree ECHO 'C:\BBS\ECHO\' 2
head -c 496 /dev/zero >c/bbs/msgs/echo.idx
before=$(snapshot)
for operation in TOSS SCAN PACK PURGE; do
  run_quimail 1 "$operation"
  grep -q ' ECHO.MTX file not found' run.log || fail "$operation: no row naming ECHO.MTX"
  grep -q 'ECHO.MTX (.*c/bbs/msgs/echo.mtx): no such file' run.err || fail "$operation: $(cat run.err)"
  rm run.log run.err
  [[ $(snapshot) == "$before" ]] || fail "$operation worked on half a message base"
done

# Another run holds the BBS: the second one touches nothing and ends with 75.
new_tree ECHO 'C:\BBS\ECHO\' 3
before=$(snapshot)
flock c/bbs/system/boards.dat "$quimail" TOSS >run.log 2>run.err
status=$?
[[ $status == 75 ]] || { cat run.log; fail "a second run: exit code $status, expected 75"; }
grep -q 'Another quimail run is working on this BBS.' run.log || fail "no row for the lock"
[[ $(cat run.err) == 'quimail: Another quimail run is working on this BBS.' ]] || fail "standard error: $(cat run.err)"
rm run.log run.err
[[ $(snapshot) == "$before" ]] || fail "a second run changed files"

# TOSS and PACK started together: one of them may be turned away (75), never
# both at work; a rerun of both then leaves each message in the board once.
for trial in 1 2 3 4 5; do
  new_tree ECHO 'C:\BBS\ECHO\' 300
  "$quimail" TOSS >toss.log 2>&1 &
  toss=$!
  "$quimail" PACK >pack.log 2>&1 &
  pack=$!
  wait $toss
  toss_status=$?
  wait $pack
  pack_status=$?
  echo "trial $trial: TOSS $toss_status, PACK $pack_status"
  for status in $toss_status $pack_status; do
    [[ $status == 0 || $status == 75 ]] || { cat toss.log pack.log; fail "trial $trial: exit code $status"; }
  done
  "$quimail" TOSS >/dev/null 2>&1 || fail "trial $trial: TOSS rerun: exit code $?"
  "$quimail" PACK >/dev/null 2>&1 || fail "trial $trial: PACK rerun: exit code $?"
  python3 - <<'PY' || fail "trial $trial (TOSS $toss_status, PACK $pack_status)"
import collections
import quimail_exchange_lib as x
board = x.read_board('c/bbs/msgs/echo.idx', 'c/bbs/msgs/echo.mtx')
seen = collections.Counter(m['subject'] for m in board)
x.check(sorted(seen) == sorted(f'Subject {n}' for n in range(3, 303)), f'{len(seen)} distinct messages')
x.check(max(seen.values()) == 1, 'a message tossed twice')
x.check(all(m['lines'] == [f"Text of {m['subject'].split()[1]}"] for m in board), 'a text under another header')
PY
done

# PACK on a disk that fills up: the run stops with 101, the board is as it
# was and no work file is left. Needs a file system of its own: root only.
if (($(id -u) != 0)); then
  echo "skipped the full-disk PACK: not run as root"
else
  rm -rf c pristine && python3 "$src/e2e/quimail_scan_stop.py" tree pristine 200
  python3 - <<'PY'
index = bytearray(open('pristine/bbs/msgs/echo.idx', 'rb').read())
index[8] = 0x01  # message 0 deleted: the board needs packing
open('pristine/bbs/msgs/echo.idx', 'wb').write(index)
PY
  cp -a pristine c && rm c/bbs/msgs/*
  if mount -t tmpfs -o size=600k quimail-pack-test c/bbs/msgs 2>/dev/null; then
    trap 'umount "$work/c/bbs/msgs" 2>/dev/null; e2e_cleanup' EXIT
    cp pristine/bbs/msgs/* c/bbs/msgs/
    before=$(snapshot)
    run_quimail 101 PACK
    grep -q 'Runtime error 101: disk write error' run.log || fail "PACK on a full disk: $(tail -3 run.log)"
    rm run.log run.err
    [[ $(ls c/bbs/msgs | tr '\n' ' ') == "echo.idx echo.mtx " ]] || fail "PACK on a full disk left $(ls c/bbs/msgs)"
    [[ $(snapshot) == "$before" ]] || fail "PACK on a full disk changed the board"
    umount c/bbs/msgs
  else
    echo "skipped the full-disk PACK: tmpfs cannot be mounted here"
  fi
fi

e2e_finish "quimail guards: every check passed"
