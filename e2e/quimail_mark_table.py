"""One table of damaged, linked, stale and high marks, for
e2e/quimail_mark_table_test.sh: each case is checked through q-boards check
(which must name the fault) and through quimail TOSS (its row, its exit
status, and the board's messages: none skipped, none doubled).

    python3 quimail_mark_table.py QUIMAIL QBOARDS WORK
"""
import os
import shutil
import subprocess
import sys

import quimail_exchange_lib as x

failures = 0


def check(condition, message):
    global failures
    if not condition:
        print('FAIL:', message)
        failures += 1
    return condition


class Bbs:
    def __init__(self, quimail, qboards, where):
        self.quimail, self.qboards, self.where = quimail, qboards, where
        self.env = dict(os.environ, QUI_DRIVES='C=' + os.path.join(where, 'c'), QUI='C:\\BBS')
        self.env.pop('QUI_NEWCASE', None)
        shutil.rmtree(where, ignore_errors=True)
        x.echo_tree(os.path.join(where, 'c'), description='Mark Echo')

    def path(self, *parts):
        return os.path.join(self.where, 'c', 'bbs', *parts)

    def run(self, *words):
        program = self.quimail if words[0].isupper() else self.qboards
        done = subprocess.run([program, *words], env=self.env, cwd=self.where, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        return done.returncode, done.stdout.decode('utf-8', 'replace') + done.stderr.decode('utf-8', 'replace')

    def drop(self, *numbers):
        for n in numbers:
            with open(self.path('echo', f'{n}.msg'), 'wb') as f:
                f.write(x.stored_message(f'Writer {n}', 'All', f'Subject {n}', b'Message %d.\r' % n))

    def subjects(self):
        return [m['subject'] for m in x.read_board(self.path('msgs', 'echo.idx'), self.path('msgs', 'echo.mtx'))]

    def mark_bytes(self):
        return open(self.path('echo', 'hi-water.mrk'), 'rb').read()


def set_mark(data):
    return lambda bbs: open(bbs.path('echo', 'hi-water.mrk'), 'wb').write(data)


def hard_link(bbs):
    outside = os.path.join(bbs.where, 'outside.dat')
    open(outside, 'wb').write(b'OUTSIDE FILE')
    os.remove(bbs.path('echo', 'hi-water.mrk'))
    os.link(outside, bbs.path('echo', 'hi-water.mrk'))


def high_files(bbs):
    open(bbs.path('echo', 'hi-water.mrk'), 'wb').write(b'\x03\x00')
    for name in ('5.msg', '6.msg'):
        os.remove(bbs.path('echo', name))
    bbs.drop(32768, 65535)


# what, how the mark is spoilt, what check says, TOSS's row and status, the
# numbers in the board afterwards (after files 2 and 3 were tossed before
# and 5 and 6 dropped in since), the mark's bytes after TOSS.
DAMAGED = 'not the 2 of the mark: damaged'
CASES = [
    ('an empty mark', set_mark(b''), DAMAGED, 'HI-WATER.MRK is damaged', 1, [2, 3, 5, 6], b'\x06\x00'),
    ('a mark of 1 byte', set_mark(b'\x03'), DAMAGED, 'HI-WATER.MRK is damaged', 1, [2, 3, 5, 6], b'\x06\x00'),
    ('a mark of 3 bytes', set_mark(b'\x03\x00\x00'), DAMAGED, 'HI-WATER.MRK is damaged', 1, [2, 3, 5, 6],
     b'\x06\x00'),
    ('a mark of 800 bytes of text', set_mark(b'mark ' * 160), DAMAGED, 'HI-WATER.MRK is damaged', 1,
     [2, 3, 5, 6], b'\x06\x00'),
    ('a hard link to a file outside', hard_link, 'a hard link', 'HI-WATER.MRK is a hard link', 1, [2, 3],
     b'OUTSIDE FILE'),
    ('a mark above every file', set_mark(b'\x64\x00'), 'above every file present: stale', 'HI-WATER.MRK is stale',
     1, [2, 3, 5, 6], b'\x06\x00'),
    ('files 32768 and 65535', high_files, None, None, 0, [2, 3, 32768, 65535], b'\xff\xff'),
]


def main():
    quimail, qboards, work = sys.argv[1:4]
    for what, spoil, named, row, status, numbers, mark_after in CASES:
        for with_record in (True, False):
            bbs = Bbs(quimail, qboards, os.path.join(work, 'run'))
            bbs.drop(2, 3)
            code, output = bbs.run('TOSS')
            check(code == 0, f'{what}: the first TOSS: {code} {output[-300:]}')
            bbs.drop(5, 6)
            if not with_record:
                os.remove(bbs.path('msgs', 'echo.dup'))
            spoil(bbs)
            code, output = bbs.run('check')
            if named:
                check(code == 1 and named in output, f'{what}: check said ({code}) {output[-400:]}')
            else:
                check(code == 0, f'{what}: check said ({code}) {output[-400:]}')
            code, output = bbs.run('TOSS')
            kind = f'{what} ({"with" if with_record else "without"} the record)'
            # A damaged or stale mark goes by the record; without one the
            # board waits for the sysop.
            left_alone = not with_record and row is not None and ('damaged' in row or 'stale' in row)
            expected = [2, 3] if left_alone else numbers
            check(code == status, f'{kind}: TOSS ended with {code}, not {status}: {output[-400:]}')
            if row:
                check(row in output, f'{kind}: no row "{row}": {output[-400:]}')
            if left_alone:
                check('Board left alone: set its mark' in output, f'{kind}: not left alone: {output[-400:]}')
            got = bbs.subjects()
            check(got == [f'Subject {n}' for n in expected], f'{kind}: the board holds {got}')
            if left_alone:
                # The sysop sets the mark, and the next TOSS takes what is new.
                code, output = bbs.run('set', '1', 'mark', '3')
                check(code == 0 and 'board 1 mark set to 3 (was ' in output, f'{kind}: set mark: {code} {output}')
                code, output = bbs.run('TOSS')
                check(code == 0 and bbs.subjects() == [f'Subject {n}' for n in numbers],
                      f'{kind}: after set mark: {code} {bbs.subjects()} {output[-300:]}')
            else:
                check(bbs.mark_bytes() == mark_after, f'{kind}: the mark is {bbs.mark_bytes()[:20]!r}')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
