#!/usr/bin/env bash
# Two FidoNet nodes on loopback, as a sysop runs them: node A is our BBS
# (2:200/100) with the crashmail and binkd configurations of examples/ and
# the nightly batch, node B its uplink (2:200/1) with crashmail and binkd
# alone. A caller's board message leaves A in one night and is tossed on B;
# a message written on B reaches A's board the same night; the next night
# moves nothing. B answers each of A's polls with binkd -i on one accepted
# connection on 127.0.0.1, so nothing stays listening. binkd exits 0 even
# when a call fails, so the logs and the files are checked.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bbs_tree_lib.sh"
set -o pipefail
quimail=$build/mail/quimail
e2e_built "$quimail" "$build/initializer/q-indata"
e2e_require crashmail python3 timeout
binkd=$(PATH=$PATH:/usr/sbin command -v binkd) || e2e_skip "binkd is not installed"

e2e_tree_workdir
answer_pid=
stop_answer() {  # the listener and the binkd it started, if still there
  if [[ -n $answer_pid ]]; then
    kill -KILL -- "-$answer_pid" 2>/dev/null || kill -KILL "$answer_pid" 2>/dev/null
  fi
  answer_pid=
  return 0
}
trap 'stop_answer; e2e_cleanup' EXIT

# Node A: the guide's tree on drive C: = a/c, the mailer's files in a/fido,
# the examples copied with this directory in place of /srv/bbs.
mkdir -p a/fido/{inbound/insecure,inbound/partial,outbound,packets,tmp,netmail,bad}
new_bbs_tree "$work/a/c"
sed "s|/srv/bbs|$work/a|g" "$src/examples/crashmail.prefs" >a/fido/crashmail.prefs
python3 - <<'PY'
import quimail_exchange_lib as x
for name in ('general.idx', 'general.mtx'):  # the BBS makes the base with its first message
    open(f'a/c/BBS/MSGS/{name}', 'ab').close()
x.append_message('a/c/BBS/MSGS/general.idx', 'a/c/BBS/MSGS/general.mtx', 'Local Sysop', 'Uplink Sysop',
                 'Hello uplink', ['First line from the BBS.', 'A \x03\x04coloured^7 line.', '',
                                  '--- QuiMail', ' * Origin: Quillarine BBS (2:200/100)'])
PY

# Node B: the uplink, whose echo area BBS.GENERAL is b/area.
mkdir -p b/fido/{inbound,outbound,packets,tmp,netmail,bad} b/area
cat >b/crashmail.prefs <<EOT
SYSOP "Uplink Sysop"
LOGFILE "$work/b/fido/crashmail.log"
LOGLEVEL 3
DUPEFILE "$work/b/fido/dupes" 200
DUPEMODE BAD
DEFAULTZONE 2
INBOUND "$work/b/fido/inbound"
OUTBOUND "$work/b/fido/outbound"
TEMPDIR "$work/b/fido/tmp"
CREATEPKTDIR "$work/b/fido/tmp"
PACKETDIR "$work/b/fido/packets"
STATSFILE "$work/b/fido/stats"
AKA 2:200/1.0
DOMAIN "FidoNet"
NODE 2:200/100.0 "" ""
ROUTE "*:*/*.*" "2:200/100.0" 2:200/1.0
NETMAIL "NETMAIL" 2:200/1.0 MSG "$work/b/fido/netmail"
AREA "BAD" 2:200/1.0 MSG "$work/b/fido/bad"
AREA "BBS.GENERAL" 2:200/1.0 MSG "$work/b/area"
EXPORT 2:200/100.0
EOT
cat >b/binkd.cfg <<EOT
domain fidonet $work/b/fido/outbound 2
address 2:200/1@fidonet
sysname "Uplink"
location "Loopback"
sysop "Uplink Sysop"
nodeinfo 115200,TCP,BINKP
inbound $work/b/fido/inbound
inbound-nonsecure $work/b/fido/inbound
log $work/b/fido/binkd.log
loglevel 4
conlog 0
node 2:200/100@fidonet - change-me
EOT

# A message written on B, packed by B's crashmail for A.
python3 - <<'PY'
import quimail_exchange_lib as x
open('b/area/2.msg', 'wb').write(x.stored_message(
    'Uplink Writer', 'Local Sysop', 'Greetings from the uplink',
    b'Hello from the uplink.\rSecond line.\r', attribute=0x0100))
PY
timeout -s KILL 20 crashmail SETTINGS b/crashmail.prefs SCAN >b/crashmail-scan.log ||
  fail "crashmail SCAN on B"
[[ -n $(find b/fido/outbound -name '00c80064.*') ]] || fail "B's crashmail left nothing for A in its outbound"

# night N: one night of A's batch while B answers both polls. The example
# binkd.cfg gets the listener's port in place of the uplink's host.
night() {
  rm -f port
  python3 "$src/e2e/binkp_answer.py" port 2 30 "$binkd" -i b/binkd.cfg 2>answer$1.log &
  answer_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do [[ -s port ]] && break; sleep 0.1; done
  [[ -s port ]] || { fail "night $1: the listener gave no port"; stop_answer; return; }
  sed "s|/srv/bbs|$work/a|g; s|uplink.example.net:24554|127.0.0.1:$(cat port)|" \
    "$src/examples/binkd.cfg" >a/fido/binkd.cfg
  : >a/fido/binkd.log
  : >b/fido/binkd.log
  QUI='C:\BBS' QUI_DRIVES="C=$work/a/c" QUIMAIL=$quimail NIGHTLY_LOG=$work/night$1.log HOME=$work \
    CRASHMAIL_PREFS=$work/a/fido/crashmail.prefs MAILER_POLL="$binkd -q -p -P 2:200/1 $work/a/fido/binkd.cfg" \
    timeout -s KILL 60 sh "$src/examples/quimail-nightly" </dev/null
  local status=$?
  ((status == 0)) || { fail "night $1: the batch ends with $status"; cat "night$1.log"; }
  timeout 40 tail --pid="$answer_pid" -f /dev/null || kill -KILL -- "-$answer_pid"
  wait "$answer_pid" || fail "night $1: B did not answer both polls: $(cat "answer$1.log")"
  answer_pid=
  # Both calls were sessions that ended well, on both sides.
  for side in a b; do
    [[ $(grep -c 'done (.*, OK, ' $side/fido/binkd.log) -eq 2 ]] ||
      { fail "night $1: $side's binkd log lacks two good sessions"; cat $side/fido/binkd.log; }
  done
}

# expect_in_log NIGHT TEXT...: each TEXT is in the night's batch log.
expect_in_log() {
  local text
  for text in "${@:2}"; do
    grep -qF -- "$text" "night$1.log" || fail "night $1: the log lacks '$text'"
  done
}

night 1
expect_in_log 1 "poll: $binkd" "crashmail TOSS" " 1 of 1 Inbound Msgs Tossed" \
  " 1 of 2 Outbound Msgs Scanned" "crashmail SCAN" "quimail PURGE" "quimail PACK" "batch done"
grep -q 'sent: .*\.pkt' a/fido/binkd.log || fail "A's binkd log shows no packet sent"
grep -q 'rcvd: .*\.pkt' a/fido/binkd.log || fail "A's binkd log shows no packet received"

# On B: the packet from A, then B's crashmail tosses it into B's area.
shopt -s nullglob
packets=(b/fido/inbound/*.pkt)
shopt -u nullglob
python3 - "${packets[@]}" <<'PY' || fail "the packet that reached B"
import struct, sys
import quimail_exchange_lib as x
x.check(len(sys.argv) == 2, f'one packet in B\'s inbound: {sys.argv[1:]}')
data = open(sys.argv[1], 'rb').read()
orig_node, dest_node = struct.unpack_from('<HH', data, 0)
orig_net, dest_net = struct.unpack_from('<HH', data, 20)
orig_zone, dest_zone = struct.unpack_from('<HH', data, 34)
x.check((orig_zone, orig_net, orig_node) == (2, 200, 100), f'from 2:200/100: {orig_zone, orig_net, orig_node}')
x.check((dest_zone, dest_net, dest_node) == (2, 200, 1), f'to 2:200/1: {dest_zone, dest_net, dest_node}')
messages = x.read_packet(sys.argv[1])
x.check(len(messages) == 1, f'only the caller\'s message, got {len(messages)}')
m = messages[0]
x.check((m['orig'], m['dest']) == ((200, 100), (200, 1)), f'message addresses {m}')
x.check((m['from'], m['to'], m['subject']) == ('Local Sysop', 'Uplink Sysop', 'Hello uplink'), f'header {m}')
lines = m['text'].split('\r')
x.check(lines[0] == 'AREA:BBS.GENERAL', f'area line {lines[0]!r}')
body = [l for l in lines[1:] if not l.startswith(('\x01', 'SEEN-BY', 'PATH'))]
x.check(body[:5] == ['First line from the BBS.', 'A coloured line.', '', '--- QuiMail',
                     ' * Origin: Quillarine BBS (2:200/100)'], f'text {body}')
PY
timeout -s KILL 20 crashmail SETTINGS b/crashmail.prefs TOSS >b/crashmail-toss.log || fail "crashmail TOSS on B"
python3 - <<'PY' || fail "the message in B's area"
import glob
import quimail_exchange_lib as x
names = sorted(glob.glob('b/area/*.msg'))
x.check(len(names) == 2, f'B\'s own message and A\'s: {names}')
m = x.read_stored(names[-1])
x.check((m['from'], m['to'], m['subject']) == ('Local Sysop', 'Uplink Sysop', 'Hello uplink'), f'header {m}')
x.check(b'First line from the BBS.\rA coloured line.\r' in m['body'], f'text {m["body"]!r}')
PY

# On A: B's message in the board (Sent, so it never goes back out), the
# caller's message marked Sent, and the mail directory purged.
python3 - <<'PY' || fail "A's board after the night"
import glob
import quimail_exchange_lib as x
board = x.read_board('a/c/BBS/MSGS/general.idx', 'a/c/BBS/MSGS/general.mtx')
x.check(len(board) == 2, f'the caller\'s message and B\'s, got {len(board)}')
x.check(board[0]['flags'] == 0x0008, f'the caller\'s message is Sent: {board[0]["flags"]:#x}')
m = board[1]
x.check((m['from'], m['to'], m['subject']) == ('Uplink Writer', 'Local Sysop', 'Greetings from the uplink'),
        f'header {m}')
x.check(m['flags'] == 0x0008, f'the tossed message is Sent: {m["flags"]:#x}')
x.check(m['lines'][:2] == ['Hello from the uplink.', 'Second line.'], f'text {m["lines"]}')
x.check(not any(l.startswith(('\x01', 'SEEN-BY')) for l in m['lines']), f'kludges dropped: {m["lines"]}')
x.check(not glob.glob('a/c/BBS/NETMAIL/*.msg'), 'PURGE left stored messages behind')
PY

# The quiet second night: both polls connect and carry nothing.
b_area=$(ls b/area)
a_index=$(cksum <a/c/BBS/MSGS/general.idx)
rm -f b/fido/inbound/*.pkt
night 2
expect_in_log 2 " 0 of " "Inbound Msgs Tossed" " 0 of 2 Outbound Msgs Scanned" "batch done"
[[ $(grep -c 'done (.*, OK, S/R: 0/0 ' a/fido/binkd.log) -eq 2 ]] || fail "night 2: a poll carried mail"
[[ -z $(find b/fido/inbound -type f) ]] || fail "night 2: B received files: $(ls b/fido/inbound)"
timeout -s KILL 20 crashmail SETTINGS b/crashmail.prefs TOSS >b/crashmail-toss2.log || fail "crashmail TOSS on B"
[[ $(ls b/area) == "$b_area" ]] || fail "night 2: B's area changed"
[[ $(cksum <a/c/BBS/MSGS/general.idx) == "$a_index" ]] || fail "night 2: A's board changed"

e2e_finish "two FidoNet nodes: ok"
