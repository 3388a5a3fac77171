"""Stops of quimail PURGE, for e2e/quimail_purge_faults_test.sh.

A board has taken in COUNT stored message files (mark COUNT+1, the files
still in the directory). PURGE is stopped at a random moment by SIGKILL, or
(kind 'locked', as root) meets one file it cannot delete (chattr +i). Then,
as on the nights that follow: TOSS, a new file dropped in by the mailer
(numbered above every file and the mark), TOSS, PURGE. The board must hold
every message exactly once and the new file's message once; the last PURGE
must leave the directory empty with the mark at 1.

    python3 quimail_purge_faults.py QUIMAIL WORK kill|locked [TRIALS]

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
TIMEOUT = 120
BODY = b'\x01MSGID: 2:200/2 %08x\rMessage %d of the purge test.\r--- Purge test\r'

failures = 0


def check(condition, message):
    global failures
    if not condition:
        print('FAIL:', message)
        failures += 1
    return condition


class Bbs:
    def __init__(self, quimail, where):
        self.quimail, self.where = quimail, where
        self.env = dict(os.environ, QUI_DRIVES='C=' + os.path.join(where, 'c'), QUI='C:\\BBS')
        self.env.pop('QUI_NEWCASE', None)

    def path(self, *parts):
        return os.path.join(self.where, 'c', 'bbs', *parts)

    def run(self, word):
        done = subprocess.run([self.quimail, word], env=self.env, cwd=self.where, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT)
        return done.returncode, done.stdout.decode('cp437', 'replace') + done.stderr.decode('cp437', 'replace')

    def start(self, word):
        return subprocess.Popen([self.quimail, word], env=self.env, cwd=self.where, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def subjects(self):
        return [m['subject'] for m in x.read_board(self.path('msgs', 'echo.idx'), self.path('msgs', 'echo.mtx'))]

    def numbers(self):
        return [int(n[:-4]) for n in os.listdir(self.path('echo')) if n.lower().endswith('.msg') and n[:-4].isdigit()]

    def mark(self):
        data = open(self.path('echo', 'hi-water.mrk'), 'rb').read()
        return data[0] | data[1] << 8 if len(data) == 2 else None

    def drop(self, subject):
        """A new inbound file, numbered as a mailer numbers it: above every
        file present and the mark."""
        number = max(self.numbers() + [self.mark() or 1]) + 1
        with open(self.path('echo', f'{number}.msg'), 'wb') as f:
            f.write(x.stored_message('Newcomer', 'All', subject, BODY % (number + 100000, number)))


def make_template(root, quimail):
    """A board that has taken in files 2..COUNT+1, which are still there."""
    bbs = Bbs(quimail, root)
    x.echo_tree(os.path.join(root, 'c'), description='Purge Echo')
    for n in range(2, COUNT + 2):
        with open(bbs.path('echo', f'{n}.msg'), 'wb') as f:
            f.write(x.stored_message(f'Writer {n}', 'All', f'Subject {n}', BODY % (n, n)))
    status, output = bbs.run('TOSS')
    if not check(status == 0 and len(bbs.subjects()) == COUNT, f'the first TOSS: {status} {output[-300:]}'):
        sys.exit(1)


def fresh(template, where):
    """A copy of the template: the stored message files linked (PURGE only
    deletes them), everything else copied."""
    shutil.rmtree(os.path.join(where, 'c'), ignore_errors=True)
    shutil.copytree(os.path.join(template, 'c'), os.path.join(where, 'c'),
                    copy_function=lambda s, d: os.link(s, d) if s.lower().endswith('.msg') else shutil.copy2(s, d))


def purge_seconds(template, bbs):
    fresh(template, bbs.where)
    start = time.monotonic()
    status, output = bbs.run('PURGE')
    check(status == 0 and bbs.numbers() == [] and bbs.mark() == 1, f'a whole PURGE: {status} {output[-300:]}')
    return time.monotonic() - start


def nights_after(bbs, what):
    """TOSS, a new file, TOSS, PURGE, and what the board must then hold."""
    status, output = bbs.run('TOSS')
    check(status == 0, f'{what}: the TOSS after the stop ended with {status}: {output[-300:]}')
    bbs.drop(f'New after {what}')
    status, output = bbs.run('TOSS')
    check(status == 0, f'{what}: the TOSS of the new file ended with {status}: {output[-300:]}')
    status, output = bbs.run('PURGE')
    check(status == 0, f'{what}: the last PURGE ended with {status}: {output[-300:]}')
    expected = [f'Subject {n}' for n in range(2, COUNT + 2)] + [f'New after {what}']
    subjects = bbs.subjects()
    if subjects != expected:
        doubled = len(subjects) - len(set(subjects))
        check(False, f'{what}: {len(subjects)} messages, {doubled} doubled, new one {subjects.count(expected[-1])} times')
    check(bbs.numbers() == [] and bbs.mark() == 1, f'{what}: after the last PURGE files {len(bbs.numbers())}, '
          f'mark {bbs.mark()}')


def kill_trials(template, bbs, trials, rng):
    seconds = purge_seconds(template, bbs)
    midway = 0
    for trial in range(trials):
        fresh(template, bbs.where)
        process = bbs.start('PURGE')
        time.sleep(rng.uniform(0, seconds))
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=TIMEOUT)
        if 0 < len(bbs.numbers()) < COUNT:
            midway += 1
        nights_after(bbs, f'kill {trial + 1}')
    print(f'SIGKILL: {trials} stops within {seconds:.3f} s, {midway} with the directory part-way')


def locked_trial(template, bbs):
    fresh(template, bbs.where)
    locked = bbs.path('echo', f'{COUNT // 2}.msg')
    os.unlink(locked)  # a file of its own, not the template's
    with open(locked, 'wb') as f:
        f.write(x.stored_message(f'Writer {COUNT // 2}', 'All', f'Subject {COUNT // 2}', BODY % (COUNT // 2, COUNT // 2)))
    if subprocess.run(['chattr', '+i', locked]).returncode != 0:
        print('skipped the undeletable file: chattr +i does not work here')
        return
    try:
        status, output = bbs.run('PURGE')
        check(status == 1 and f'{COUNT // 2}.msg not deleted' in output,
              f'PURGE with an undeletable file: {status} {output[-400:]}')
        check(bbs.numbers() == [COUNT // 2], f'PURGE with an undeletable file left {len(bbs.numbers())} files')
        status, output = bbs.run('TOSS')
        check(status == 1 and len(bbs.subjects()) == COUNT,
              f'TOSS beside the half-done purge: {status}, {len(bbs.subjects())} messages')
    finally:
        subprocess.run(['chattr', '-i', locked])
    nights_after(bbs, 'the undeletable file')
    print('undeletable file: ok')


def main():
    quimail, work, kind = sys.argv[1], sys.argv[2], sys.argv[3]
    trials = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    seed = int(os.environ.get('QUIMAIL_FAULT_SEED', random.randrange(1 << 30)))
    print(f'seed {seed}')
    template = os.path.join(work, 'template')
    make_template(template, quimail)
    bbs = Bbs(quimail, os.path.join(work, 'run'))
    if kind == 'kill':
        kill_trials(template, bbs, trials, random.Random(seed))
    else:
        locked_trial(template, bbs)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
