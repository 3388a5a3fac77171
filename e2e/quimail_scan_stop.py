"""Fixtures of e2e/quimail_scan_stop_test.sh: a BBS tree whose networked
board ECHO holds outbound messages of about 2 KB, and the check that after
SCAN each of them went out in exactly one whole *.MSG and is marked Sent.

    quimail_scan_stop.py tree ROOT COUNT [LINES]    ROOT/bbs/... with COUNT messages
    quimail_scan_stop.py sent ROOT                  prints how many records are Sent
    quimail_scan_stop.py check ROOT COUNT [LINES]   exits 1 with a reason on failure

Each message has LINES lines (default 26, about 2 KB).
"""
import collections
import os
import struct
import sys

import quimail_exchange_lib as x

LINES = [f'{n:02d} The quick brown fox jumps over the lazy dog while the sysop scans mail'
         for n in range(26)]
SENT = 0x0008
if len(sys.argv) > 4:
    LINES = LINES[:int(sys.argv[4])]


def paths(root):
    bbs = os.path.join(root, 'bbs')
    return (os.path.join(bbs, 'msgs', 'echo.idx'), os.path.join(bbs, 'msgs', 'echo.mtx'),
            os.path.join(bbs, 'echo'))


BODY = ''.join(line + '\r' for line in LINES).encode('cp437')


def expected_file(n):
    return x.stored_message(f'Writer {n}', 'All', f'Subject {n}', BODY, 0x0100)


def tree(root, count):
    x.echo_tree(root)
    idx, mtx, _ = paths(root)
    text = b''.join(bytes([0xFF, len(l)]) + l.encode('cp437') for l in LINES)
    index = bytearray()
    for n in range(count):
        record = bytearray(248)
        struct.pack_into('<ii', record, 0, n * len(text), len(text))
        record[27:33] = bytes([0x01, 0x86, 0x65, 0x70, 0xE4, 0x80])  # 5 Mar 1995 14:07:09
        record[41:72] = x.pstring(f'Writer {n}', 30)
        record[106:137] = x.pstring('All', 30)
        record[137:210] = x.pstring(f'Subject {n}', 72)
        index += record
    open(idx, 'wb').write(index)
    open(mtx, 'wb').write(text * count)


def flags(root):
    index = open(paths(root)[0], 'rb').read()
    return [struct.unpack_from('<H', index, at + 8)[0] for at in range(0, len(index), 248)]


def check(root, count):
    _, _, net = paths(root)
    seen = collections.Counter()
    for name in os.listdir(net):
        path = os.path.join(net, name)
        if name.lower() == 'hi-water.mrk':
            continue
        x.check(name.lower().endswith('.msg'), f'{name} left in the mail directory')
        data = open(path, 'rb').read()
        x.check(len(data) >= 190, f'{name} is {len(data)} bytes, shorter than a header')
        subject = data[72:144].split(b'\0')[0]
        x.check(subject.startswith(b'Subject '), f'{name}: subject {subject!r}')
        n = int(subject.split()[1])
        x.check(data == expected_file(n), f'{name} is not message {n} whole')
        seen[n] += 1
    twice = [n for n, times in seen.items() if times > 1]
    x.check(not twice, f'messages sent more than once: {twice[:10]}')
    missing = [n for n in range(count) if seen[n] == 0]
    x.check(not missing, f'messages never sent: {missing[:10]}')
    unsent = [n for n, f in enumerate(flags(root)) if not f & SENT]
    x.check(len(flags(root)) == count and not unsent, f'records not marked Sent: {unsent[:10]}')


if __name__ == '__main__':
    command, root = sys.argv[1], sys.argv[2]
    if command == 'tree':
        tree(root, int(sys.argv[3]))
    elif command == 'sent':
        print(sum(1 for f in flags(root) if f & SENT))
    else:
        check(root, int(sys.argv[3]))
