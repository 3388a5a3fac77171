"""Stops of quimail TOSS at random moments, for e2e/quimail_toss_faults_test.sh.

A BBS tree with one networked board and COUNT inbound stored message files
is tossed, stopped (SIGKILL, SIGTERM, or a full file system), and tossed
again; the board must then hold every message exactly once, in number
order, with no file set aside and no work file left.

    python3 quimail_toss_faults.py QUIMAIL WORK kill|term|full [TRIALS]

The seed of the random moments is printed (QUIMAIL_FAULT_SEED repeats a run).
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import time

import quimail_exchange_lib as x

COUNT = 2000
TIMEOUT = 120  # seconds for one TOSS, far more than it takes even sanitized
BODY = (b'\x01MSGID: 2:200/2 %08x\r'
        b'Hello from the network, this is message number %d of the fault test.\r'
        b'A second line that is long enough to be wrapped at the width of seventy-nine '
        b'characters by the toss, so the stored text differs from the file.\r'
        b'SEEN-BY: 200/1 2\r--- Fault test\r * Origin: Test BBS (2:200/2)\r')


def make_template(root):
    """C:\\BBS under root/c: QUILLATE.DAT, BOARDS.DAT, the files 2..COUNT+1."""
    c = os.path.join(root, 'c')
    x.echo_tree(c, description='Fault Echo')
    for n in range(2, COUNT + 2):
        with open(os.path.join(c, 'bbs', 'echo', f'{n}.msg'), 'wb') as f:
            f.write(x.stored_message(f'Writer {n}', 'All', f'Subject {n}', BODY % (n, n)))


class Bbs:
    def __init__(self, quimail, template, where):
        self.quimail, self.template, self.where = quimail, template, where
        self.env = dict(os.environ, QUI_DRIVES='C=' + os.path.join(where, 'c'), QUI='C:\\BBS')
        self.env.pop('QUI_NEWCASE', None)

    def fresh(self, link=True):
        """A new copy of the template; the stored message files are only read
        (or renamed), so within one file system they are linked, not copied."""
        shutil.rmtree(os.path.join(self.where, 'c'), ignore_errors=True)
        shutil.copytree(os.path.join(self.template, 'c'), os.path.join(self.where, 'c'),
                        copy_function=os.link if link else shutil.copy2)

    def path(self, *parts):
        return os.path.join(self.where, 'c', 'bbs', *parts)

    def start(self):
        return subprocess.Popen([self.quimail, 'TOSS'], env=self.env, cwd=self.where,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)

    def toss(self):
        done = subprocess.run([self.quimail, 'TOSS'], env=self.env, cwd=self.where,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
        return done.returncode, done.stdout.decode('cp437', 'replace') + done.stderr.decode('cp437', 'replace')

    def subjects(self):
        idx, mtx = self.path('msgs', 'echo.idx'), self.path('msgs', 'echo.mtx')
        if not os.path.exists(idx) or os.path.getsize(idx) == 0:
            return []  # a stop may come between the creation of the two files
        return [m['subject'] for m in x.read_board(idx, mtx)]

    def mark(self):
        try:
            data = open(self.path('echo', 'hi-water.mrk'), 'rb').read()
        except FileNotFoundError:
            return None
        x.check(len(data) >= 2, f'HI-WATER.MRK of {len(data)} bytes')
        return data[0] | data[1] << 8


failures = 0


def check(condition, message):
    global failures
    if not condition:
        print('FAIL:', message)
        failures += 1
    return condition


def check_whole(bbs, what):
    """Every message exactly once, in number order; nothing set aside or left."""
    subjects = bbs.subjects()
    expected = [f'Subject {n}' for n in range(2, COUNT + 2)]
    if subjects != expected:
        doubled = len(subjects) - len(set(subjects))
        missing = len(set(expected) - set(subjects))
        check(False, f'{what}: {len(subjects)} messages, {doubled} doubled, {missing} missing')
    check(bbs.mark() == COUNT + 1, f'{what}: mark {bbs.mark()}')
    left = [n for n in os.listdir(bbs.path('echo')) if n.lower().endswith(('.bad', '.mr$'))]
    check(not left, f'{what}: files left: {left}')


def check_stopped_in_order(bbs, what):
    """After a deferred stop: the messages tossed are exactly those up to the mark."""
    mark = bbs.mark()
    expected = [f'Subject {n}' for n in range(2, (mark or 1) + 1)]
    check(bbs.subjects() == expected, f'{what}: {len(bbs.subjects())} messages, mark {mark}')


def check_stopped_prefix(bbs, what):
    """After a failure: the board holds the first messages in number order,
    none twice, and the mark lies at or below the last of them (the mark
    follows each batch once it is on the disk)."""
    mark = bbs.mark() or 1
    subjects = bbs.subjects()
    expected = [f'Subject {n}' for n in range(2, len(subjects) + 2)]
    check(subjects == expected and mark <= len(subjects) + 1,
          f'{what}: {len(subjects)} messages, mark {mark}')


def full_run_seconds(bbs):
    best = None
    for _ in range(2):
        bbs.fresh()
        start = time.monotonic()
        status, output = bbs.toss()
        took = time.monotonic() - start
        if not check(status == 0, f'a whole TOSS failed ({status}): {output[-500:]}'):
            return None
        check_whole(bbs, 'a whole TOSS')
        best = took if best is None else min(best, took)
    return best


def signal_trials(bbs, sig, trials, rng):
    seconds = full_run_seconds(bbs)
    if seconds is None:
        return
    stopped_midway = 0
    for trial in range(trials):
        bbs.fresh()
        process = bbs.start()
        time.sleep(rng.uniform(0, seconds))
        process.send_signal(sig)
        output, _ = process.communicate(timeout=TIMEOUT)
        what = f'{signal.Signals(sig).name} trial {trial + 1}'
        done = len(bbs.subjects())
        if 0 < done < COUNT:
            stopped_midway += 1
        if process.returncode == 128 + sig:
            # The stop was kept for the next safe point: the message in work
            # was finished and its mark written.
            check_stopped_in_order(bbs, what)
        else:
            check(process.returncode in (-sig, 0), f'{what}: exit status {process.returncode}: '
                  + output.decode('cp437', 'replace')[-300:])
        status, output = bbs.toss()
        check(status == 0, f'{what}: the rerun ended with {status}: {output[-300:]}')
        check_whole(bbs, what)
    print(f'{signal.Signals(sig).name}: {trials} stops within {seconds:.3f} s, '
          f'{stopped_midway} with the board part-way')


def full_trials(bbs, rng):
    """A small tmpfs filled at several points of the toss, then freed."""
    mount = bbs.where
    os.makedirs(mount, exist_ok=True)
    if subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=16m', 'tmpfs', mount]).returncode != 0:
        print('skipped: cannot mount a tmpfs')
        return
    try:
        bbs.fresh(link=False)
        status, output = bbs.toss()
        check(status == 0, f'TOSS on the tmpfs failed ({status})')
        needed = sum(os.path.getsize(bbs.path('msgs', n)) for n in ('echo.idx', 'echo.mtx'))
        for fraction in (0.0, 0.2, 0.5, 0.8, 0.99):
            bbs.fresh(link=False)
            st = os.statvfs(mount)
            free = st.f_bavail * st.f_frsize
            filler = os.path.join(mount, 'filler')
            with open(filler, 'wb') as f:
                f.write(b'\0' * max(0, free - int(needed * fraction)))
            status, output = bbs.toss()
            what = f'full file system at {fraction:.0%} of the toss'
            check(status == 101, f'{what}: exit status {status}, expected 101: {output[-300:]}')
            mark = bbs.mark()  # checks that a mark, when there, holds its word
            if mark is not None:
                check_stopped_prefix(bbs, what)
            os.remove(filler)
            status, output = bbs.toss()
            check(status == 0, f'{what}: the rerun ended with {status}: {output[-300:]}')
            check_whole(bbs, what)
        print('full file system: 5 fill levels')
    finally:
        subprocess.run(['umount', mount])


def main():
    quimail, work, kind = sys.argv[1], sys.argv[2], sys.argv[3]
    trials = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    seed = int(os.environ.get('QUIMAIL_FAULT_SEED', random.randrange(1 << 30)))
    print(f'seed {seed}')
    rng = random.Random(seed)
    template = os.path.join(work, 'template')
    make_template(template)
    bbs = Bbs(quimail, template, os.path.join(work, 'run'))
    if kind == 'kill':
        signal_trials(bbs, signal.SIGKILL, trials, rng)
    elif kind == 'term':
        signal_trials(bbs, signal.SIGTERM, trials, rng)
    else:
        full_trials(bbs, rng)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
