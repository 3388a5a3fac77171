#!/usr/bin/env bash
# The nightly chain of a Linux sysop: a FidoNet packet of echomail is tossed
# by crashmail into a *.msg area, quimail TOSS takes the area's files into a
# board, the BBS adds a local message, quimail SCAN writes it back into the
# area and crashmail SCAN packs it into an outbound packet. Both ends are
# read and checked: names, subject, text lines, Local and Sent.
source "$(dirname "$0")/lib.sh"
set -eo pipefail
quimail=$build/mail/quimail
e2e_require crashmail crashwrite python3
[ -x "$quimail" ] || e2e_skip "$quimail is not built"

e2e_tree_workdir
e2e_drive_c
mkdir -p c/bbs/system c/bbs/msgs c/bbs/echo inb outb tmp netmail bad

python3 - <<'PY'
import quimail_exchange_lib as x
x.write_config('c/bbs/quillate.dat', 'C:\\BBS\\SYSTEM\\', 'C:\\BBS\\MSGS\\')
open('c/bbs/system/boards.dat', 'wb').write(
    x.board_record('Local board', 'LOCAL', '', net_type=0) +
    x.board_record('|09Fido Test Echo', 'ECHO', 'C:\\BBS\\ECHO\\'))
PY

cat > cm.prefs <<EOT
SYSOP "Test Sysop"
LOGFILE "$work/crashmail.log"
LOGLEVEL 3
DUPEFILE "$work/dupes" 200
DUPEMODE IGNORE
DEFAULTZONE 2
INBOUND "$work/inb"
OUTBOUND "$work/outb"
TEMPDIR "$work/tmp"
CREATEPKTDIR "$work/tmp"
PACKETDIR "$work/outb"
STATSFILE "$work/stats"
AKA 2:200/1.0
DOMAIN "FidoNet"
NODE 2:200/2.0 "" ""
ROUTE "*:*/*.*" "2:200/2.0" 2:200/1.0
NETMAIL "NETMAIL" 2:200/1.0 MSG "$work/netmail"
AREA "BAD" 2:200/1.0 MSG "$work/bad"
AREA "TEST.ECHO" 2:200/1.0 MSG "$work/c/bbs/echo"
EXPORT 2:200/2.0
EOT

# 1. The uplink's packet: three echomail messages, one with a long line.
long_line=$(printf 'word%.0s ' $(seq 1 30))
for n in 1 2 3; do
  printf 'Inbound message %s.\nSecond line.\n%s\n' "$n" "$long_line" > text$n.txt
  crashwrite DIR "$work/inb" FROMNAME "Far Writer $n" FROMADDR 2:200/2 TONAME "All" \
    TOADDR 2:200/1 SUBJECT "Subject $n" AREA TEST.ECHO TEXT "$work/text$n.txt" \
    ORIGIN "Far BBS" PKTFROMADDR 2:200/2 PKTTOADDR 2:200/1 >/dev/null
  # crashwrite names packets by the second: the next one in a new second.
  second=$(date +%s)
  while [[ $(date +%s) == "$second" ]]; do sleep 0.05; done
done
crashmail SETTINGS cm.prefs TOSS >crashmail-toss.log

# 2. quimail TOSS: the area's files into the board.
"$quimail" TOSS | cat >quimail-toss.log
grep -q ' 3 of 3 Inbound Msgs Tossed' quimail-toss.log || { cat quimail-toss.log; exit 1; }

python3 - <<'PY'
import quimail_exchange_lib as x
board = x.read_board('c/bbs/msgs/echo.idx', 'c/bbs/msgs/echo.mtx')
x.check(len(board) == 3, f'three tossed messages, got {len(board)}')
for n, m in enumerate(board, 1):
    x.check(m['from'] == f'Far Writer {n}' and m['to'] == 'All', f'names of {n}: {m}')
    x.check(m['subject'] == f'Subject {n}', f'subject of {n}')
    x.check(m['flags'] == 0x0008, f'tossed messages are Sent, got {m["flags"]:#x}')
    lines = m['lines']
    x.check(lines[0] == f'Inbound message {n}.' and lines[1] == 'Second line.', f'text of {n}: {lines}')
    x.check(all(len(l) <= 79 for l in lines) and lines[2].startswith('word word'), 'wrapped at 79')
    x.check(lines[-2].startswith('\x03\x09--- CrashWrite'), f'tear line coloured: {lines[-2]!r}')
    x.check(lines[-1].startswith('\x03\x05 * Origin: Far BBS'), f'origin coloured: {lines[-1]!r}')
    x.check(not any(l.startswith(('\x01', 'SEEN-BY')) for l in lines), 'kludges dropped')
# 3. A caller writes a new message on the board.
x.append_message('c/bbs/msgs/echo.idx', 'c/bbs/msgs/echo.mtx', 'Local Sysop', 'Far Writer 1',
                 'Re: Subject 1', ['Hello network.', 'A \x03\x04coloured^7 line.', '',
                                   '--- QuiMail', ' * Origin: Quillarine BBS (2:200/1)'])
PY

# 4. quimail SCAN writes it into the area as the next number, Local set.
"$quimail" SCAN | cat >quimail-scan.log
grep -q ' 1 of 4 Outbound Msgs Scanned' quimail-scan.log || { cat quimail-scan.log; exit 1; }
python3 - <<'PY'
import os
import quimail_exchange_lib as x
names = sorted(os.listdir('c/bbs/echo'))
x.check('5.msg' in names, f'5.msg written in lower case: {names}')
m = x.read_stored('c/bbs/echo/5.msg')
x.check(m['attribute'] == 0x0100, 'Local only')
x.check(m['from'] == 'Local Sysop' and m['subject'] == 'Re: Subject 1', f'header {m}')
x.check(m['body'] == b'Hello network.\rA coloured line.\r\r--- QuiMail\r'
        b' * Origin: Quillarine BBS (2:200/1)\r', f'body {m["body"]!r}')
board = x.read_board('c/bbs/msgs/echo.idx', 'c/bbs/msgs/echo.mtx')
x.check(board[3]['flags'] == 0x0008, 'the local message is Sent after SCAN')
PY

# 5. crashmail SCAN packs the local message, and only it, for the uplink.
crashmail SETTINGS cm.prefs SCAN >crashmail-scan.log
python3 - <<'PY'
import glob
import quimail_exchange_lib as x
packets = glob.glob('outb/*.pkt') + glob.glob('outb/*.out')
x.check(len(packets) == 1, f'one outbound packet: {packets}')
messages = x.read_packet(packets[0])
x.check(len(messages) == 1, f'only the local message goes out, got {len(messages)}')
m = messages[0]
x.check(m['from'] == 'Local Sysop' and m['to'] == 'Far Writer 1', f'names {m}')
x.check(m['subject'] == 'Re: Subject 1', 'subject')
lines = m['text'].split('\r')
x.check(lines[0] == 'AREA:TEST.ECHO', f'area line {lines[0]!r}')
for line in ['Hello network.', 'A coloured line.', '--- QuiMail', ' * Origin: Quillarine BBS (2:200/1)']:
    x.check(line in lines, f'{line!r} in the packet: {lines}')
x.check(x.read_stored('c/bbs/echo/5.msg')['attribute'] & 0x0008, 'crashmail set Sent on 5.msg')
PY

# 6. The next night finds nothing new on either side.
"$quimail" TOSS | cat >quimail-toss2.log
grep -q ' 0 of 4 Inbound Msgs Tossed' quimail-toss2.log || { cat quimail-toss2.log; exit 1; }
"$quimail" SCAN | cat >quimail-scan2.log
grep -q ' 0 of 4 Outbound Msgs Scanned' quimail-scan2.log || { cat quimail-scan2.log; exit 1; }
echo "crashmail interop: ok"
