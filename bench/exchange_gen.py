"""Test data for bench/exchange_bench.sh: a BBS tree with one networked
board, stored message files, a board of outbound messages, a FidoNet packet
of echomail and a *.msg area of local messages, each message about 2 KB."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import quimail_exchange_lib as x  # noqa: E402

LINE = 'The quick brown fox jumps over the lazy dog while the sysop tosses mail..'
LINES = [f'{n:02d} {LINE}' for n in range(26)]  # 26 lines of 77 characters: about 2 KB
BODY = ''.join(l + '\r' for l in LINES) + '--- Bench\r * Origin: Bench BBS (2:200/2)\r'


def tree(root, net_dir):
    """QUILLATE.DAT and BOARDS.DAT of C:\\BBS, the board's mail in net_dir."""
    for d in ('system', 'msgs'):
        os.makedirs(os.path.join(root, 'c', 'bbs', d), exist_ok=True)
    x.write_config(os.path.join(root, 'c', 'bbs', 'quillate.dat'), 'C:\\BBS\\SYSTEM\\', 'C:\\BBS\\MSGS\\')
    with open(os.path.join(root, 'c', 'bbs', 'system', 'boards.dat'), 'wb') as f:
        f.write(x.board_record('Bench Echo', 'ECHO', net_dir))


def files(directory, count, attribute=0):
    """Stored message files 2.msg .. count+1.msg."""
    os.makedirs(directory, exist_ok=True)
    text = BODY.encode('cp437')
    for n in range(2, count + 2):
        body = b'\x01MSGID: 2:200/2 %08x\r' % n + text + b'SEEN-BY: 200/1 2\r\x01PATH: 200/2\r'
        with open(os.path.join(directory, f'{n}.msg'), 'wb') as f:
            f.write(x.stored_message(f'Writer {n}', 'All', f'Subject {n}', body, attribute))


def board(msgs_dir, count):
    """ECHO.IDX and ECHO.MTX with count outbound messages."""
    line_records = b''.join(bytes([0xFF, len(l)]) + l.encode('cp437') for l in LINES)
    index = bytearray()
    for n in range(count):
        record = bytearray(248)
        struct.pack_into('<ii', record, 0, n * len(line_records), len(line_records))
        record[27:33] = bytes([0x01, 0x86, 0x65, 0x70, 0xE4, 0x80])
        record[41:72] = x.pstring(f'Writer {n}', 30)
        record[106:137] = x.pstring('All', 30)
        record[137:210] = x.pstring(f'Subject {n}', 72)
        index += record
    open(os.path.join(msgs_dir, 'echo.idx'), 'wb').write(index)
    open(os.path.join(msgs_dir, 'echo.mtx'), 'wb').write(line_records * count)


def packet(path, count):
    """A type-2 packet from 2:200/2 to 2:200/1 of count echomail messages."""
    out = bytearray(struct.pack('<12H', 2, 1, 1995, 2, 5, 14, 7, 9, 0, 2, 200, 200))
    out += bytes(58 - len(out))
    for n in range(count):
        out += struct.pack('<7H', 2, 2, 1, 200, 200, 0, 0)
        out += b'05 Mar 95  14:07:09\0' + b'All\0' + f'Writer {n}'.encode() + b'\0'
        out += f'Subject {n}'.encode() + b'\0'
        out += (f'AREA:TEST.ECHO\r\x01MSGID: 2:200/2 {n:08x}\r' + BODY +
                'SEEN-BY: 200/1 2\r\x01PATH: 200/2\r').encode('cp437') + b'\0'
    out += b'\0\0'
    open(path, 'wb').write(out)


if __name__ == '__main__':
    kind, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if kind == 'tree':
        tree(target, sys.argv[4])
    elif kind == 'files':
        files(target, count)
    elif kind == 'local':
        files(target, count, attribute=0x0100)
    elif kind == 'board':
        board(target, count)
    elif kind == 'packet':
        packet(target, count)
