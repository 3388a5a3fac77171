"""Clients and checks of bench/news_load.sh.

  news_load_client.py tree DRIVE-DIR USERS         users "Load User n" (password "loadpw<n>")
  news_load_client.py inbound DIR FIRST COUNT      COUNT *.MSG files numbered from FIRST
  news_load_client.py clients PORT N SECONDS USERS POSTERS OUT.json
                                                   N clients looping GROUP/OVER/ARTICLE, some posting
  news_load_client.py posters PORT N SECONDS OUT.json   N clients only posting, until killed or SECONDS
  news_load_client.py numbers PORT GROUP OUT.json  subject -> article number, as OVER lists them
  news_load_client.py check DRIVE-DIR BASE OUT.json...   the posts in the board (prints the findings)
  news_load_client.py summary OUT.json...         answer times and error answers
  news_load_client.py compare BEFORE.json AFTER.json OUT.json...   the same numbers after a restart
"""
import asyncio
import glob
import json
import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import quimail_exchange_lib as x  # noqa: E402

GENERAL = 'bbs.general'   # board 2: read and posted to; PACK keeps all of it
CHURN = 'bbs.churn'       # board 3: TOSS adds to it and PACK trims it meanwhile
MULTI = {'100', '101', '211', '215', '220', '221', '222', '224', '225', '230', '231'}


def pstring_into(record, offset, text, width):
    data = text.encode('cp437')[:width]
    record[offset] = len(data)
    record[offset + 1:offset + 1 + width] = data.ljust(width, b'\0')


def make_users(drive, count):
    users = os.path.join(drive, 'BBS', 'user.lst')
    sysop = open(users, 'rb').read()[:415]
    with open(users, 'ab') as f:
        for n in range(count):
            record = bytearray(sysop)
            pstring_into(record, 0, f'Load User {n}', 36)
            pstring_into(record, 74, f'loadpw{n}', 20)
            f.write(record)


def write_inbound(folder, first, count):
    for n in range(first, first + count):
        body = f'\x01MSGID: 1:2/3 {n:08x}\rTossed message {n}.\rSecond line.\r'.encode('cp437')
        with open(os.path.join(folder, f'{n}.MSG'), 'wb') as f:
            f.write(x.stored_message(f'Writer {n % 7}', 'All', f'Tossed {n}', body))


def article_lines(subject):
    return [f'Line {k} of {subject}.' for k in range(20)] + [f'END {subject}']


class Client:
    def __init__(self, stats):
        self.stats = stats

    async def open(self, port):
        self.reader, self.writer = await asyncio.open_connection('127.0.0.1', port, limit=1 << 20)
        greeting = await self.reader.readline()
        if not greeting.startswith(b'200'):
            raise ConnectionError(f'greeting {greeting!r}')

    async def command(self, text, verb=None):
        start = time.monotonic()
        self.writer.write(text.encode() + b'\r\n')
        first = (await self.reader.readline()).decode('utf-8', 'replace').rstrip('\r\n')
        if not first:
            raise ConnectionError(f'closed after {text!r}')
        lines = []
        if first[:3] in MULTI and not (first[:3] == '211' and not text.startswith('LISTGROUP')):
            while True:
                line = await self.reader.readline()
                if line in (b'.\r\n', b''):
                    break
                lines.append(line.decode('utf-8', 'replace').rstrip('\r\n'))
        self.stats['times'].append(time.monotonic() - start)
        self.note(verb or text.split()[0], first)
        return first, lines

    def note(self, verb, first):
        code = first[:3]
        if code >= '400' and not (verb == 'POST' and code == '436'):
            key = f'{verb} {first}'[:120]
            self.stats['errors'][key] = self.stats['errors'].get(key, 0) + 1

    async def login(self, user):
        await self.command(f'AUTHINFO USER Load User {user}', 'AUTHINFO')
        await self.command(f'AUTHINFO PASS loadpw{user}', 'AUTHINFO')

    async def post(self, subject):
        start = time.monotonic()
        self.writer.write(b'POST\r\n')
        first = (await self.reader.readline()).decode().rstrip('\r\n')
        if first.startswith('340'):
            text = f'Newsgroups: {GENERAL}\r\nFrom: load <load@bbs.test>\r\nSubject: {subject}\r\n\r\n'
            text += ''.join(f'{l}\r\n' for l in article_lines(subject)) + '.\r\n'
            self.writer.write(text.encode())
            first = (await self.reader.readline()).decode().rstrip('\r\n')
        self.stats['times'].append(time.monotonic() - start)
        if not first:
            raise ConnectionError('closed during POST')
        self.note('POST', first)
        self.stats['posts'].setdefault(first[:3], []).append(subject)


def new_stats():
    return {'times': [], 'errors': {}, 'posts': {}, 'failures': []}


async def reader_loop(client, tag, deadline, poster):
    rng = random.Random(tag)
    n = 0
    while time.monotonic() < deadline:
        group = GENERAL if rng.random() < 0.7 else CHURN
        first, _ = await client.command(f'GROUP {group}')
        if first[:3] != '211':
            continue
        count, low, high = (int(v) for v in first.split()[1:4])
        _, overviews = await client.command(f'OVER {max(low, high - 49)}-{high}')
        if group == GENERAL and overviews:
            for _ in range(3):
                number = rng.choice(overviews).split('\t')[0]
                await client.command(f'ARTICLE {number}')
        if poster and rng.random() < 0.5:
            n += 1
            await client.post(f'load {tag} {n}')


async def run_clients(port, count, seconds, users, posters, out):
    stats = new_stats()
    deadline = time.monotonic() + seconds

    async def one(k):
        client = Client(stats)
        try:
            await client.open(port)
            poster = k < posters
            await client.login(k % users)
            await reader_loop(client, f'{os.getpid()}-{k}', deadline, poster)
            await client.command('QUIT')
        except (ConnectionError, OSError, ValueError) as error:
            stats['failures'].append(f'client {k}: {error}')
    await asyncio.gather(*(one(k) for k in range(count)))
    json.dump(stats, open(out, 'w'))


async def run_posters(port, count, seconds, out):
    """Posts until the server goes away; the record of every 240 is written
    at once, so that what the server acknowledged survives its kill."""
    stats = new_stats()
    log = open(out + '.acked', 'a')
    deadline = time.monotonic() + seconds

    async def one(k):
        client = Client(stats)
        try:
            await client.open(port)
            await client.login(k)
            n = 0
            while time.monotonic() < deadline:
                n += 1
                subject = f'kill {os.getpid()}-{k} {n}'
                await client.post(subject)
                if '240' in stats['posts'] and stats['posts']['240'][-1] == subject:
                    log.write(subject + '\n')
                    log.flush()
        except (ConnectionError, OSError, ValueError):
            pass
    await asyncio.gather(*(one(k) for k in range(count)))
    json.dump(stats, open(out, 'w'))


async def over_numbers(port, group, out):
    client = Client(new_stats())
    await client.open(port)
    await client.login(0)
    first, _ = await client.command(f'GROUP {group}')
    _, overviews = await client.command('OVER 1-')
    numbers = {}
    for line in overviews:
        fields = line.split('\t')
        numbers.setdefault(fields[1], []).append(int(fields[0]))
    json.dump({'group': first, 'numbers': numbers, 'count': len(overviews)}, open(out, 'w'))


def check(drive, base, outs):
    """The acknowledged posts each once in the board and whole; no post of
    the run there half; the refused ones absent."""
    msgs = os.path.join(drive, 'BBS', 'MSGS')
    files = {os.path.basename(p).lower(): p for p in glob.glob(os.path.join(msgs, '*'))}
    board = x.read_board(files[base.lower() + '.idx'], files[base.lower() + '.mtx'])
    stored = {}
    problems = []
    for m in board:
        if m['subject'].startswith(('load ', 'kill ')):
            stored[m['subject']] = stored.get(m['subject'], 0) + 1
            if m['lines'] != article_lines(m['subject']):
                problems.append(f'{m["subject"]!r} stored with {len(m["lines"])} lines, not whole')
    acked, refused = set(), set()
    for out in outs:
        stats = json.load(open(out))
        acked.update(stats['posts'].get('240', []))
        for code, subjects in stats['posts'].items():
            if code != '240':
                refused.update(subjects)
        if os.path.exists(out + '.acked'):
            acked.update(open(out + '.acked').read().split('\n')[:-1])
    for subject in acked:
        if stored.get(subject, 0) != 1:
            problems.append(f'{subject!r} answered 240 but stored {stored.get(subject, 0)} times')
    for subject in refused - acked:
        if stored.get(subject, 0):
            problems.append(f'{subject!r} refused but stored')
    for subject, times in stored.items():
        if times > 1:
            problems.append(f'{subject!r} stored {times} times')
    print(f'{len(acked)} posts answered 240, {len(refused)} refused, {len(stored)} in the board, '
          f'{len(board)} messages in all')
    for p in problems[:20]:
        print('PROBLEM', p)
    return 1 if problems else 0


def compare(before, after, outs):
    """Every article listed before the kill has its number after the
    restart, and every post answered 240 is served."""
    before, after = json.load(open(before)), json.load(open(after))
    problems = []
    for subject, numbers in before['numbers'].items():
        if after['numbers'].get(subject) != numbers:
            problems.append(f'{subject!r} was {numbers}, after the restart {after["numbers"].get(subject)}')
    acked = set()
    for out in outs:
        if os.path.exists(out + '.acked'):
            acked.update(open(out + '.acked').read().split('\n')[:-1])
    for subject in acked:
        if len(after['numbers'].get(subject, [])) != 1:
            problems.append(f'{subject!r} answered 240, served {after["numbers"].get(subject, [])}')
    print(f'{len(before["numbers"])} articles listed before the kill, {after["count"]} served after the restart')
    for p in problems[:20]:
        print('PROBLEM', p)
    return 1 if problems else 0


def summary(outs):
    times, errors, failures, posts = [], {}, [], {}
    for out in outs:
        stats = json.load(open(out))
        times += stats['times']
        for k, v in stats['errors'].items():
            errors[k] = errors.get(k, 0) + v
        failures += stats['failures']
        for code, subjects in stats['posts'].items():
            posts[code] = posts.get(code, 0) + len(subjects)
    times.sort()
    p = lambda q: times[min(len(times) - 1, int(q * len(times)))] * 1000 if times else 0
    print(f'{len(times)} answers; median {p(0.5):.2f} ms, p99 {p(0.99):.2f} ms, max {p(1.0):.1f} ms; '
          f'posts by answer: {posts}')
    for k, v in sorted(errors.items()):
        print(f'ERROR {v} x {k}')
    for f in failures[:10]:
        print('ERROR', f)
    return 1 if errors or failures else 0


if __name__ == '__main__':
    what, args = sys.argv[1], sys.argv[2:]
    if what == 'tree':
        make_users(args[0], int(args[1]))
    elif what == 'inbound':
        write_inbound(args[0], int(args[1]), int(args[2]))
    elif what == 'clients':
        asyncio.run(run_clients(int(args[0]), int(args[1]), float(args[2]), int(args[3]), int(args[4]), args[5]))
    elif what == 'posters':
        asyncio.run(run_posters(int(args[0]), int(args[1]), float(args[2]), args[3]))
    elif what == 'numbers':
        asyncio.run(over_numbers(int(args[0]), args[1], args[2]))
    elif what == 'check':
        sys.exit(check(args[0], args[1], args[2:]))
    elif what == 'compare':
        sys.exit(compare(args[0], args[1], args[2:]))
    elif what == 'summary':
        sys.exit(summary(args))
