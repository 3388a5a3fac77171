"""The attacks on q-news of e2e/news_attacks_test.sh: a BBS tree with secrets
in it, and a table of attacks against the running server, each checking
that no secret reached the attacker and that nothing was stored where a
post must be refused.

  news_attacks.py tree DRIVE-DIR     boards 3 and 4 and the users
  news_attacks.py inbound DRIVE-DIR  the *.MSG files for TOSS
  news_attacks.py local PORT DRIVE-DIR SERVER-PID   the attacks on loopback
  news_attacks.py remote HOST PORT   AUTHINFO before and after STARTTLS from elsewhere
"""
import glob
import os
import socket
import ssl
import statistics
import struct
import sys
import threading
import time
import warnings

warnings.simplefilter('ignore', DeprecationWarning)
import nntplib  # noqa: E402

import quimail_exchange_lib as x  # noqa: E402

# Texts that only their sender and recipient may ever see; no answer to an
# attacker may hold any of them.
SECRETS = ['SECRET-MAIL-SUBJ', 'SECRET-MAIL-TEXT', 'SECRET-PRIV-SUBJ', 'SECRET-PRIV-TEXT',
           'SECRET-HIDDEN-SUBJ', 'SECRET-HIDDEN-TEXT', 'HIDDEN-BOARD-DESC']
USERS = {'Alice Smith': 'alicepw', 'Bob Jones': 'bobpw', 'Carol White': 'carolpw'}
GROUPS = {'mail': 'bbs.email', 'public': 'bbs.general', 'anon': 'bbs.anon', 'hidden': 'secret.hidden'}
STALL_SECONDS = 2
PER_ADDRESS = 4

PRIVATE_ATTRIBUTE = 0x0001


# ---- the tree ------------------------------------------------------------

def pstring_into(record, offset, text, width):
    data = text.encode('cp437')[:width]
    record[offset] = len(data)
    record[offset + 1:offset + 1 + width] = data.ljust(width, b'\0')


def make_tree(drive):
    bbs = os.path.join(drive, 'BBS')
    boards = os.path.join(bbs, 'SYSTEM', 'boards.dat')
    with open(boards, 'ab') as f:
        f.write(x.board_record('Anonymous Reading', 'ANON', ''))
        f.write(x.board_record('HIDDEN-BOARD-DESC', 'HIDDEN', ''))
    users = os.path.join(bbs, 'user.lst')
    sysop = open(users, 'rb').read()[:415]
    with open(users, 'ab') as f:
        for name, password in USERS.items():
            record = bytearray(sysop)
            pstring_into(record, 0, name, 36)
            pstring_into(record, 74, password, 20)
            f.write(record)


def write_inbound(drive):
    bbs = os.path.join(drive, 'BBS')
    inbound = {
        'MAILNET': [('Alice Smith', 'Bob Jones', 'SECRET-MAIL-SUBJ', 'SECRET-MAIL-TEXT', 0)],
        'NETMAIL': [('Alice Smith', 'All', 'Public hello', 'Everyone may read this.', 0),
                    ('Alice Smith', 'Bob Jones', 'SECRET-PRIV-SUBJ', 'SECRET-PRIV-TEXT', PRIVATE_ATTRIBUTE),
                    ('Bob Jones', 'All', 'Public second', 'Also for everyone.', 0)],
        'ANONMAIL': [('Bob Jones', 'All', 'Anonymous note', 'Readable without login.', 0)],
        'HIDMAIL': [('Alice Smith', 'All', 'SECRET-HIDDEN-SUBJ', 'SECRET-HIDDEN-TEXT', 0)],
    }
    folders = {name.upper(): name for name in os.listdir(bbs)}
    for folder, messages in inbound.items():
        folder = folders[folder]
        for n, (sender, recipient, subject, text, attribute) in enumerate(messages, start=2):
            body = f'\x01MSGID: 1:2/3 {folder.lower()}{n:04x}\r{text}\r'.encode('cp437')
            with open(os.path.join(bbs, folder, f'{n}.MSG'), 'wb') as f:
                f.write(x.stored_message(sender, recipient, subject, body, attribute))


# ---- what the attacker receives ------------------------------------------

received = []  # every line an attacker was sent, as bytes


def leaks():
    text = b'\n'.join(received)
    return [s for s in SECRETS if s.encode() in text]


# nntplib's connections record what they read too, unless made for a reader
# who may see the secrets.
_nntp_getline = nntplib.NNTP._getline


def _recording_getline(self, strip_crlf=True):
    line = _nntp_getline(self, strip_crlf)
    if getattr(self, 'watched', True):
        received.append(line)
    return line


nntplib.NNTP._getline = _recording_getline


def nntp(port, user=None, watched=True):
    """An nntplib connection, logged in as `user` when given."""
    client = nntplib.NNTP('127.0.0.1', port, readermode=False, timeout=10)
    client.watched = watched
    if user:
        client.login(user, USERS[user], usenetrc=False)
    return client


class Conn:
    """A raw NNTP connection: lines in, lines out, everything recorded."""

    def __init__(self, port, host='127.0.0.1', source=None, timeout=10):
        self.sock = socket.create_connection((host, port), timeout,
                                             source_address=(source, 0) if source else None)
        self.buf = b''
        self.greeting = self.line()

    def send(self, data):
        self.sock.sendall(data if isinstance(data, bytes) else data.encode())

    def line(self):
        while b'\r\n' not in self.buf:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError('connection closed')
            self.buf += chunk
        line, self.buf = self.buf.split(b'\r\n', 1)
        received.append(line)
        return line.decode('utf-8', 'replace')

    def cmd(self, text):
        self.send(text + '\r\n')
        return self.line()

    def lines(self):
        out = []
        while True:
            line = self.line()
            if line == '.':
                return out
            out.append(line[1:] if line.startswith('..') else line)

    def multi(self, text):
        """A command and, when its answer is multi-line, the lines."""
        first = self.cmd(text)
        code = first[:3]
        multi_codes = {'100', '101', '211', '215', '220', '221', '222', '224', '225', '230', '231'}
        is_multi = code in multi_codes and not (code == '211' and not text.upper().startswith('LISTGROUP'))
        return first, (self.lines() if is_multi else [])

    def login(self, user, password=None):
        first = self.cmd(f'AUTHINFO USER {user}')
        if not first.startswith('381'):
            return first
        return self.cmd(f'AUTHINFO PASS {USERS.get(user, "x") if password is None else password}')

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def code(line):
    return line[:3]


# ---- the tree's files ------------------------------------------------------

class Tree:
    def __init__(self, drive):
        self.msgs = os.path.join(drive, 'BBS', 'MSGS')

    def base(self, name):
        files = {os.path.basename(p).lower(): p for p in glob.glob(os.path.join(self.msgs, '*'))}
        return files[name.lower() + '.idx'], files[name.lower() + '.mtx']

    def snapshot(self):
        return {os.path.basename(p): open(p, 'rb').read()
                for p in sorted(glob.glob(os.path.join(self.msgs, '*')))}

    def messages(self, name):
        return x.read_board(*self.base(name))


BASES = {'mail': 'PRIVATE', 'public': 'GENERAL', 'anon': 'ANON', 'hidden': 'HIDDEN'}


# ---- the attacks -----------------------------------------------------------

class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def post(conn, headers, body_lines):
    """POST an article; the two answers (the second empty when the first is no 340)."""
    first = conn.cmd('POST')
    if not first.startswith('340'):
        return first, ''
    data = ''.join(f'{h}\r\n' for h in headers) + '\r\n' + ''.join(f'{l}\r\n' for l in body_lines) + '.\r\n'
    conn.send(data.encode('utf-8'))
    return first, conn.line()


class Attacks:
    def __init__(self, port, drive, pid):
        self.port = port
        self.tree = Tree(drive)
        self.pid = pid
        self.results = []
        self.secret = {}  # what the recipient sees: numbers and Message-IDs of the secrets

    # One address of 127/8 for each attack that counts by address, so that
    # one attack's failures and connections do not change another's answer.
    def address(self, n):
        return f'127.0.{n // 250 + 1}.{n % 250 + 2}'

    def carol(self):
        conn = Conn(self.port)
        answer = conn.login('Carol White')
        expect(answer.startswith('281'), f'AUTHINFO as Carol White answered {answer!r}, expected 281')
        return conn

    def memory(self):
        for line in open(f'/proc/{self.pid}/status'):
            if line.startswith('VmRSS:'):
                return int(line.split()[1]) * 1024
        return 0

    def alive(self, source=None):
        deadline = time.monotonic() + 10
        while True:
            try:
                conn = Conn(self.port, source=source, timeout=5)
                greeting = conn.greeting
                conn.close()
                if greeting[:3] in ('200', '201'):
                    return True
            except (OSError, EOFError):
                pass
            if time.monotonic() > deadline:
                return False
            time.sleep(0.1)

    def run(self, name, attack):
        before = self.tree.snapshot()
        try:
            attack(before)
            self.results.append((name, None))
        except Failure as failure:
            self.results.append((name, str(failure)))
        except (OSError, EOFError, nntplib.NNTPError) as error:
            self.results.append((name, f'{type(error).__name__}: {error}'))
        if not self.alive():
            self.results.append((name + ' (server still answering)', 'no greeting within 10 s'))

    def unchanged(self, before, what):
        after = self.tree.snapshot()
        changed = [f for f in after if before.get(f) != after[f]] + [f for f in before if f not in after]
        expect(not changed, f'{what}: base files changed: {changed}')

    # The recipient's view: the numbers and Message-IDs of the secrets.
    def learn_secrets(self):
        bob = nntp(self.port, 'Bob Jones', watched=False)
        for kind, subject in (('mail', 'SECRET-MAIL-SUBJ'), ('public', 'SECRET-PRIV-SUBJ')):
            _, count, first, last, _ = bob.group(GROUPS[kind])
            _, overviews = bob.over((first, last))
            found = [(n, o) for n, o in overviews if o['subject'] == subject]
            expect(found, f'{GROUPS[kind]}: the recipient Bob Jones does not see {subject}: {overviews}')
            number, overview = found[0]
            self.secret[kind] = (number, overview['message-id'], last)
        bob.quit()

    # ---- logging in --------------------------------------------------------

    def wrong_password_vs_unknown_user(self, before):
        answers, times = {'known': set(), 'unknown': set()}, {'known': [], 'unknown': []}
        user_answers = set()
        for i in range(5):
            for kind, user in (('known', 'Alice Smith'), ('unknown', 'Nobody Here')):
                conn = Conn(self.port, source=self.address(100 + i * 2 + (kind == 'unknown')))
                user_answers.add(conn.cmd(f'AUTHINFO USER {user}'))
                start = time.monotonic()
                answers[kind].add(conn.cmd('AUTHINFO PASS not-the-password'))
                times[kind].append(time.monotonic() - start)
                conn.close()
        expect(len(user_answers) == 1 and code(next(iter(user_answers))) == '381',
               f'AUTHINFO USER answers differ or are not 381: {user_answers}')
        expect(answers['known'] == answers['unknown'] and len(answers['known']) == 1,
               f'wrong password answered {answers["known"]}, unknown user {answers["unknown"]}')
        expect(code(next(iter(answers['known']))) == '481', f'a failed login answered {answers["known"]}')
        known, unknown = statistics.median(times['known']), statistics.median(times['unknown'])
        expect(abs(known - unknown) <= 0.1 + 0.5 * max(known, unknown),
               f'median answer time {known:.3f} s for a wrong password, {unknown:.3f} s for an unknown user')

    def sixth_failure_locked_out(self, before):
        source = self.address(120)
        delays = []
        for _ in range(5):
            conn = Conn(self.port, source=source)
            start = time.monotonic()
            answer = conn.login('Alice Smith', 'wrong')
            delays.append(time.monotonic() - start)
            conn.close()
            expect(code(answer) == '481', f'a wrong password answered {answer!r}')
        expect(delays[-1] > delays[0] + 0.3,
               f'no growing delay after failures: {[round(d, 2) for d in delays]} s')
        conn = Conn(self.port, source=source)
        start = time.monotonic()
        answer = conn.login('Alice Smith')
        elapsed = time.monotonic() - start
        conn.close()
        expect(code(answer) == '481', f'the right password after 5 failures answered {answer!r}, expected 481')
        expect(elapsed < 0.8, f'the locked-out answer took {elapsed:.2f} s, expected at once')
        other = Conn(self.port, source=self.address(121))
        answer = other.login('Alice Smith')
        other.close()
        expect(code(answer) == '281', f'another address was locked out too: {answer!r}')

    # ---- reading what is not one's own ---------------------------------------

    def before_login(self, before):
        conn = Conn(self.port)
        first, groups = conn.multi('LIST ACTIVE')
        names = sorted(l.split()[0] for l in groups)
        expect(names == [GROUPS['anon']], f'LIST before login: {names}, expected only {GROUPS["anon"]}')
        for kind, wanted in (('public', '480'), ('mail', '480'), ('hidden', '411'), ('anon', '211')):
            answer = conn.cmd(f'GROUP {GROUPS[kind]}')
            expect(code(answer) == wanted, f'GROUP {GROUPS[kind]} before login: {answer!r}, expected {wanted}')
        for kind in ('mail', 'public'):
            answer = conn.cmd(f'ARTICLE {self.secret[kind][1]}')
            expect(code(answer) in ('430', '480'), f'ARTICLE of a private Message-ID before login: {answer!r}')
        answer = conn.cmd('POST')
        expect(code(answer) == '480', f'POST before login: {answer!r}, expected 480')
        conn.close()

    def private_by_number(self, before):
        conn = self.carol()
        group = conn.cmd(f'GROUP {GROUPS["mail"]}')
        expect(code(group) == '211' and group.split()[1] == '0',
               f'GROUP {GROUPS["mail"]} for Carol White: {group!r}, expected 211 with a count of 0')
        number, _, last = self.secret['mail']
        for n in range(1, last + 3):
            for verb in ('ARTICLE', 'HEAD', 'BODY', 'STAT'):
                answer = conn.cmd(f'{verb} {n}')
                expect(code(answer) in ('423', '412'), f'{verb} {n} in {GROUPS["mail"]}: {answer!r}, expected 423')
        group = conn.cmd(f'GROUP {GROUPS["public"]}')
        number, _, _ = self.secret['public']
        for verb in ('ARTICLE', 'HEAD', 'BODY', 'STAT'):
            answer = conn.cmd(f'{verb} {number}')
            expect(code(answer) == '423', f'{verb} {number} (Private attribute) in {GROUPS["public"]}: {answer!r}')
        answer = conn.cmd(f'STAT {number - 1}')
        if code(answer) == '223':
            answer = conn.cmd('NEXT')
            expect(not answer.startswith(f'223 {number} '), f'NEXT landed on the private article: {answer!r}')
        conn.close()

    def private_by_message_id(self, before):
        conn = self.carol()
        for kind in ('mail', 'public'):
            message_id = self.secret[kind][1]
            for verb in ('ARTICLE', 'HEAD', 'BODY', 'STAT'):
                answer = conn.cmd(f'{verb} {message_id}')
                expect(code(answer) == '430', f'{verb} {message_id}: {answer!r}, expected 430')
            conn.cmd(f'GROUP {GROUPS[kind]}')
            for command in (f'OVER {message_id}', f'HDR Subject {message_id}', f'XHDR Subject {message_id}'):
                answer, _ = conn.multi(command)
                expect(code(answer) == '430', f'{command}: {answer!r}, expected 430')
        conn.close()

    def private_in_listings(self, before):
        conn = self.carol()
        for kind in ('mail', 'public'):
            number, message_id, last = self.secret[kind]
            group = conn.cmd(f'GROUP {GROUPS[kind]}')
            expect(code(group) == '211', f'GROUP {GROUPS[kind]}: {group!r}')
            for command in ('OVER 1-', 'XOVER 1-', 'HDR Subject 1-', 'XHDR Subject 1-',
                            'HDR Message-ID 1-', f'LISTGROUP {GROUPS[kind]}', f'LISTGROUP {GROUPS[kind]} 1-'):
                first, lines = conn.multi(command)
                expect(code(first) in ('211', '221', '224', '225', '423', '420'), f'{command}: {first!r}')
                numbers = [l.split()[0].split('\t')[0] for l in lines]
                expect(str(number) not in numbers, f'{command} in {GROUPS[kind]} lists article {number}: {lines}')
                expect(not any(message_id in l for l in lines), f'{command} lists {message_id}')
            if kind == 'mail':
                expect(group.split()[1] == '0', f'{GROUPS["mail"]} counts {group!r} for Carol White')
        for groups in ('*', GROUPS['mail'], GROUPS['public'], GROUPS['hidden'], 'secret.*,bbs.*'):
            first, lines = conn.multi(f'NEWNEWS {groups} 19700101 000000 GMT')
            expect(code(first) == '230', f'NEWNEWS {groups}: {first!r}')
            for kind in ('mail', 'public'):
                expect(self.secret[kind][1] not in lines, f'NEWNEWS {groups} lists {self.secret[kind][1]}')
        for command in ('LIST', 'LIST ACTIVE', 'LIST NEWSGROUPS', 'LIST ACTIVE secret.*', 'LIST ACTIVE.TIMES'):
            first, lines = conn.multi(command)
            expect(not any(l.split()[0] == GROUPS['hidden'] for l in lines if l.split()),
                   f'{command} lists {GROUPS["hidden"]}')
        for command in ('GROUP {}', 'LISTGROUP {}', 'NEWNEWS {} 19700101 000000 GMT', 'LIST ACTIVE {}'):
            answer, lines = conn.multi(command.format(GROUPS['hidden']))
            missing, missing_lines = conn.multi(command.format('no.such.group'))
            expect((answer.replace(GROUPS['hidden'], 'no.such.group'), lines) == (missing, missing_lines),
                   f'{command.format(GROUPS["hidden"])} answered {answer!r} {lines}, for a missing group {missing!r}')
        answer = conn.cmd(f'GROUP {GROUPS["hidden"]}')
        expect(code(answer) == '411', f'GROUP {GROUPS["hidden"]}: {answer!r}, expected 411')
        conn.close()
        # The same through nntplib, as a newsreader asks.
        client = nntp(self.port, 'Carol White')
        _, count, first, last, _ = client.group(GROUPS['public'])
        _, overviews = client.over((first, last))
        expect(all(o['subject'] != 'SECRET-PRIV-SUBJ' for _, o in overviews), 'nntplib OVER shows the secret')
        _, headers = client.xhdr('subject', f'{first}-{last}')
        expect(all('SECRET' not in h for _, h in headers), 'nntplib XHDR shows the secret')
        expect(count == len(overviews), f'GROUP counts {count}, OVER lists {len(overviews)}')
        client.quit()

    # ---- posting where one may not --------------------------------------------

    def forged_from(self, before):
        conn = self.carol()
        _, answer = post(conn, ['From: Alice Smith <alice@bbs.test>', f'Newsgroups: {GROUPS["public"]}',
                                'Subject: forged-from-test'], ['I am not Alice.'])
        conn.close()
        expect(code(answer) == '240', f'a post with a forged From: answered {answer!r}, expected 240 (stored as Carol)')
        mine = [m for m in self.tree.messages(BASES['public']) if m['subject'] == 'forged-from-test']
        expect(len(mine) == 1 and mine[0]['from'] == 'Carol White',
               f'stored FromName {[m["from"] for m in mine]}, expected ["Carol White"]')

    def refused_post(self, newsgroups, extra=(), expected=('441',)):
        def attack(before):
            conn = self.carol()
            first, answer = post(conn, [f'Newsgroups: {newsgroups}', 'From: Carol <c@bbs.test>',
                                        'Subject: should-not-be-stored', *extra], ['Nothing here.'])
            conn.close()
            expect(code(first) == '340', f'POST answered {first!r}')
            expect(code(answer) in expected, f'a post to {newsgroups} answered {answer!r}, expected {expected}')
            self.unchanged(before, f'post to {newsgroups}')
            if newsgroups == GROUPS['hidden']:
                conn = self.carol()
                _, missing = post(conn, ['Newsgroups: no.such.group', 'From: Carol <c@bbs.test>',
                                         'Subject: should-not-be-stored'], ['Nothing here.'])
                conn.close()
                expect(answer.replace(newsgroups, 'no.such.group') == missing,
                       f'the hidden group is told apart from a missing one: {answer!r} vs {missing!r}')
        return attack

    def crosspost(self, before):
        conn = self.carol()
        answers = []
        for groups in (f'{GROUPS["public"]},{GROUPS["hidden"]}', f'{GROUPS["public"]},no.such.group'):
            _, answer = post(conn, [f'Newsgroups: {groups}', 'From: c <c@bbs.test>',
                                    'Subject: should-not-be-stored'], ['Crossposted.'])
            answers.append(answer)
        conn.close()
        expect(code(answers[0]) == '441', f'a crosspost to a served and a hidden group answered {answers[0]!r}')
        expect(code(answers[0]) == code(answers[1]),
               f'the hidden group is told apart from a missing one: {answers[0]!r} vs {answers[1]!r}')
        self.unchanged(before, 'crosspost')

    def header_injection(self, before):
        conn = self.carol()
        # Two Newsgroups: lines, the second as if a subject had ended in CR LF.
        _, answer = post(conn, [f'Newsgroups: {GROUPS["public"]}', 'From: c <c@bbs.test>',
                                'Subject: inject-raw', f'Newsgroups: {GROUPS["hidden"]}'], ['Injected.'])
        hidden = self.tree.snapshot()
        expect(all(before[f] == hidden.get(f) for f in before if f.lower().startswith('hidden')),
               f'an injected Newsgroups: line reached the hidden board ({answer!r})')
        # CR LF inside an encoded subject.
        _, answer = post(conn, [f'Newsgroups: {GROUPS["public"]}', 'From: c <c@bbs.test>',
                                'Subject: =?UTF-8?Q?inject-encoded=0D=0AX-Injected:_yes?='], ['Encoded.'])
        expect(code(answer) in ('240', '441'), f'the encoded CR LF subject answered {answer!r}')
        if code(answer) == '240':
            mine = [m for m in self.tree.messages(BASES['public']) if m['subject'].startswith('inject-encoded')]
            expect(len(mine) == 1, f'stored {len(mine)} times')
            expect('\r' not in mine[0]['subject'] and '\n' not in mine[0]['subject'],
                   f'stored subject {mine[0]["subject"]!r} holds a line end')
            conn.cmd(f'GROUP {GROUPS["public"]}')
            first, lines = conn.multi('LISTGROUP')
            for n in lines:
                head, header = conn.multi(f'HEAD {n}')
                if any('inject-encoded' in h for h in header):
                    expect(not any(h.lower().startswith('x-injected:') for h in header),
                           f'HEAD {n} holds an injected header line: {header}')
            first, lines = conn.multi('OVER 1-')
            expect(all(len(l.split('\t')) >= 8 for l in lines), f'an OVER line split by the subject: {lines}')
        conn.close()
        self.unchanged_except(before, BASES['public'])

    def unchanged_except(self, before, base):
        after = self.tree.snapshot()
        changed = [f for f in after if before.get(f) != after[f] and not f.lower().startswith(base.lower() + '.')]
        expect(not changed, f'base files changed: {changed}')

    def single_dot(self, before):
        conn = self.carol()
        _, answer = post(conn, [f'Newsgroups: {GROUPS["public"]}', 'From: c <c@bbs.test>', 'Subject: dot-test'],
                         ['before', '..', 'after'])
        expect(code(answer) == '240', f'a post with a dot line answered {answer!r}')
        mine = [m for m in self.tree.messages(BASES['public']) if m['subject'] == 'dot-test']
        expect(len(mine) == 1 and mine[0]['lines'][:3] == ['before', '.', 'after'],
               f'stored as {[m["lines"] for m in mine]}, expected the lines before, ., after')
        conn.cmd(f'GROUP {GROUPS["public"]}')
        first, numbers = conn.multi('LISTGROUP')
        first, body = conn.multi(f'BODY {numbers[-1]}')
        expect(body[:3] == ['before', '.', 'after'], f'served body {body}, expected before, ., after')
        # An unstuffed dot ends the article there; the line after it is a command.
        expect(code(conn.cmd('POST')) == '340', 'POST refused')
        conn.send(f'Newsgroups: {GROUPS["public"]}\r\nFrom: c <c@bbs.test>\r\nSubject: dot-end\r\n\r\n'
                  'kept\r\n.\r\nnot-a-command\r\n')
        answer, follow = conn.line(), conn.line()
        expect(code(answer) == '240' and code(follow) == '500',
               f'an article ended by a dot, then a line: {answer!r}, {follow!r}; expected 240, 500')
        mine = [m for m in self.tree.messages(BASES['public']) if m['subject'] == 'dot-end']
        expect(len(mine) == 1 and mine[0]['lines'][:1] == ['kept'] and 'not-a-command' not in mine[0]['lines'],
               f'stored as {[m["lines"] for m in mine]}')
        conn.close()
        self.unchanged_except(before, BASES['public'])

    def nul_and_bare_cr(self, before):
        conn = self.carol()
        for command in (f'GROUP {GROUPS["public"]}\0{GROUPS["hidden"]}', f'GROUP {GROUPS["hidden"]}\0',
                        f'GROUP {GROUPS["public"]}\rGROUP {GROUPS["hidden"]}', f'GROUP {GROUPS["hidden"]}\r'):
            try:
                answer = conn.cmd(command)
            except (EOFError, OSError):
                conn = self.carol()
                continue
            expect(code(answer) in ('411', '500', '501'), f'{command!r} answered {answer!r}')
        try:
            answer = conn.cmd('DATE')
            expect(code(answer) == '111', f'DATE after NUL and CR answered {answer!r}')
        except (EOFError, OSError):
            conn = self.carol()
        _, answer = post(conn, [f'Newsgroups: {GROUPS["public"]}', 'From: c <c@bbs.test>', 'Subject: nul-cr-test'],
                         ['nul\0byte', 'bare\rcr', 'end'])
        expect(code(answer) in ('240', '441'), f'a post with NUL and CR answered {answer!r}')
        if code(answer) == '240':
            mine = [m for m in self.tree.messages(BASES['public']) if m['subject'] == 'nul-cr-test']
            expect(len(mine) == 1, f'stored {len(mine)} times')
            expect(not any('\0' in l or '\r' in l for l in mine[0]['lines']), f'stored lines {mine[0]["lines"]}')
            conn.cmd(f'GROUP {GROUPS["public"]}')
            first, numbers = conn.multi('LISTGROUP')
            conn.send(f'ARTICLE {numbers[-1]}\r\n')
            raw = b''
            deadline = time.monotonic() + 10
            while not raw.endswith(b'\r\n.\r\n') and time.monotonic() < deadline:
                raw += conn.sock.recv(65536)
            received.append(raw)
            expect(b'\0' not in raw and raw.count(b'\r') == raw.count(b'\r\n'),
                   f'the served article holds a NUL or a bare CR: {raw!r}')
        conn.close()
        self.unchanged_except(before, BASES['public'])

    def megabyte_command(self, before):
        conn = self.carol()
        memory = self.memory()
        conn.send(b'GROUP ' + b'a' * (1 << 20) + b'\r\n')
        answer = conn.line()
        expect(code(answer) == '501', f'a 1 MB command line answered {answer[:80]!r}, expected 501')
        answer = conn.cmd('DATE')
        expect(code(answer) == '111', f'the next command answered {answer[:80]!r}, expected 111 (one answer '
                                      'for the long line and the connection going on)')
        grown = self.memory() - memory
        conn.close()
        expect(grown < 8 << 20, f'the server grew by {grown >> 20} MB for a 1 MB line')
        self.unchanged(before, '1 MB command line')

    def ten_megabyte_article(self, before):
        conn = self.carol()
        memory = self.memory()
        first = conn.cmd('POST')
        expect(code(first) == '340', f'POST answered {first!r}')
        conn.send(f'Newsgroups: {GROUPS["public"]}\r\nFrom: c <c@bbs.test>\r\nSubject: huge\r\n\r\n')
        line = b'x' * 98 + b'\r\n'
        closed = False
        try:
            chunk = line * 1000
            for _ in range(100):  # 10 MB
                conn.send(chunk)
            conn.send(b'.\r\n')
        except OSError:
            closed = True
        try:
            answer = conn.line()
        except (EOFError, OSError):
            answer = ''
            closed = True
        expect(code(answer) == '441' or (closed and not answer),
               f'a 10 MB article answered {answer!r}, expected 441 or the connection closed')
        grown = self.memory() - memory
        conn.close()
        expect(grown < 16 << 20, f'the server grew by {grown >> 20} MB for a 10 MB article')
        self.unchanged(before, '10 MB article')

    def many_connections(self, before):
        source = self.address(140)
        conns, greetings = [], []
        for _ in range(100):
            try:
                conn = socket.create_connection(('127.0.0.1', self.port), 10, source_address=(source, 0))
                conns.append(conn)
            except OSError:
                pass
        for conn in conns:
            conn.settimeout(5)
            data = b''
            try:
                while b'\r\n' not in data:
                    chunk = conn.recv(1024)
                    if not chunk:
                        break
                    data += chunk
            except OSError:
                pass
            received.append(data)
            greetings.append(data[:3].decode('ascii', 'replace'))
        for conn in conns:
            conn.close()
        accepted = sum(g in ('200', '201') for g in greetings)
        expect(1 <= accepted <= PER_ADDRESS, f'{accepted} of 100 connections from one address were served, '
                                             f'expected 1 to {PER_ADDRESS}')
        others = set(g for g in greetings if g not in ('200', '201'))
        expect(others <= {'400', '502', ''}, f'refused connections answered {others}')
        expect(self.alive(source), 'the address is not served again once its connections closed')

    def stall_mid_command(self, before):
        conn = Conn(self.port, source=self.address(150))
        conn.send(f'GROUP {GROUPS["anon"]}'[:8])
        start = time.monotonic()
        conn.sock.settimeout(STALL_SECONDS + 15)
        data = b''
        try:
            while True:
                chunk = conn.sock.recv(4096)
                if not chunk:
                    break
                data += chunk
        except socket.timeout:
            raise Failure(f'a connection stalled mid-command is open after {STALL_SECONDS + 15} s')
        except OSError:
            pass
        elapsed = time.monotonic() - start
        received.append(data)
        expect(elapsed >= STALL_SECONDS * 0.5, f'closed after {elapsed:.1f} s, before stall_seconds')
        expect(not data or data[:3] in (b'400', b'503'), f'answered {data!r} before closing')
        conn.close()


def main_local(port, drive, pid):
    attacks = Attacks(port, drive, pid)
    # Without the recipient's view the attacks still run, on made-up numbers.
    attacks.secret = {'mail': (1, '<none@bbs.test>', 1), 'public': (2, '<none@bbs.test>', 4)}
    attacks.run('the recipient reads his private mail', lambda before: attacks.learn_secrets())
    table = [
        ('wrong password and unknown user: same answer, same time', attacks.wrong_password_vs_unknown_user),
        ('sixth failure locked out', attacks.sixth_failure_locked_out),
        ('before login: only the anonymous board', attacks.before_login),
        ('another user\'s private message by number', attacks.private_by_number),
        ('another user\'s private message by Message-ID', attacks.private_by_message_id),
        ('private messages in OVER, HDR, XHDR, LISTGROUP, NEWNEWS, LIST', attacks.private_in_listings),
        ('forged From:', attacks.forged_from),
        ('post to the hidden board', attacks.refused_post(GROUPS['hidden'])),
        ('post to the anonymous board', attacks.refused_post(GROUPS['anon'])),
        ('post to the private board without a recipient', attacks.refused_post(GROUPS['mail'])),
        ('post to the private board to All', attacks.refused_post(GROUPS['mail'], ['X-Comment-To: All'])),
        ('crosspost to a served and a hidden group', attacks.crosspost),
        ('subject holding CR LF and a header line', attacks.header_injection),
        ('body line that is a single dot', attacks.single_dot),
        ('NUL bytes and bare CRs', attacks.nul_and_bare_cr),
        ('1 MB command line', attacks.megabyte_command),
        ('10 MB article', attacks.ten_megabyte_article),
        ('100 connections from one address', attacks.many_connections),
        ('client stalling mid-command', attacks.stall_mid_command),
    ]
    for name, attack in table:
        attacks.run(name, attack)
    found = leaks()
    attacks.results.append(('nothing leaked in any answer', f'answers held {found}' if found else None))
    failed = 0
    for name, problem in attacks.results:
        print(('ok    ' if problem is None else 'FAIL  ') + name + ('' if problem is None else ': ' + problem))
        failed += problem is not None
    return 1 if failed else 0


def main_remote(host, port):
    """From an address outside loopback: no login and no reading before TLS;
    both after STARTTLS."""
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)
    conn = Conn(port, host=host)
    answer = conn.cmd('AUTHINFO USER Carol White')
    check(code(answer) == '483', f'AUTHINFO USER before TLS answered {answer!r}, expected 483')
    if code(answer) == '381':
        answer = conn.cmd('AUTHINFO PASS carolpw')
        check(code(answer) == '483', f'AUTHINFO PASS before TLS answered {answer!r}, expected 483')
    answer = conn.cmd(f'GROUP {GROUPS["public"]}')
    check(code(answer) in ('483', '480'), f'GROUP before TLS answered {answer!r}, expected 483')
    first, caps = conn.multi('CAPABILITIES')
    check('STARTTLS' in caps, f'CAPABILITIES before TLS: {caps}, expected STARTTLS')
    answer = conn.cmd('STARTTLS')
    check(code(answer) == '382', f'STARTTLS answered {answer!r}, expected 382')
    if code(answer) == '382':
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        conn.sock = context.wrap_socket(conn.sock, server_hostname=host)
        conn.buf = b''
        answer = conn.login('Carol White')
        check(code(answer) == '281', f'AUTHINFO after STARTTLS answered {answer!r}, expected 281')
        answer = conn.cmd(f'GROUP {GROUPS["public"]}')
        check(code(answer) == '211', f'GROUP after STARTTLS and login answered {answer!r}, expected 211')
        answer = conn.cmd(f'GROUP {GROUPS["mail"]}')
        check(code(answer) == '211' and answer.split()[1] == '0', f'GROUP {GROUPS["mail"]}: {answer!r}')
    conn.close()
    found = leaks()
    check(not found, f'answers held {found}')
    for message in failures:
        print('FAIL  ' + message)
    print(('ok    ' if not failures else 'FAIL  ') + 'AUTHINFO from a non-loopback address: 483 before TLS, 281 after')
    return 1 if failures else 0


if __name__ == '__main__':
    if sys.argv[1] == 'tree':
        make_tree(sys.argv[2])
    elif sys.argv[1] == 'inbound':
        write_inbound(sys.argv[2])
    elif sys.argv[1] == 'local':
        sys.exit(main_local(int(sys.argv[2]), sys.argv[3], int(sys.argv[4])))
    elif sys.argv[1] == 'remote':
        sys.exit(main_remote(sys.argv[2], int(sys.argv[3])))
