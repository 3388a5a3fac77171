"""Messages for bench/news_bench.sh, the same ones for every news server:
a FidoNet type-2 packet of COUNT echomail messages of the area NEWS.BENCH
(crashmail tosses it into a *.msg area for quimail TOSS and into a JAM area
for jamnntpd), and the same messages as an rnews batch of news articles of
one group for INN. The messages differ in length (4 to 40 lines), writer,
recipient and subject; one in four answers an earlier one and quotes it.

  news_bench_gen.py packet FILE COUNT [COPIES]
  news_bench_gen.py rnews FILE COUNT GROUP
"""
import random
import struct
import sys
import time

AREA = 'NEWS.BENCH'
ORIGIN = ' * Origin: Bench BBS (2:200/2)'
FIRST = ['Anna', 'Bert', 'Carla', 'Dirk', 'Elin', 'Frank', 'Greta', 'Hugo', 'Ines', 'Jan']
LAST = ['Berg', 'Holm', 'Lind', 'Moser', 'Nagel', 'Ritter', 'Sander', 'Vogt']
WORDS = ('the sysop tosses mail every night while the callers read boards about modems '
         'packets nodes points echoes netmail zones hubs and the weather of the week').split()
START = time.mktime((2025, 1, 6, 8, 0, 0, 0, 0, -1))  # local time, as the BBS writes its stamps


def messages(count):
    """(number, from, to, subject, written, lines) of each message, the same
    for the same count."""
    rng = random.Random(count)
    subjects = []
    for n in range(count):
        writer = f'{rng.choice(FIRST)} {rng.choice(LAST)}'
        lines = []
        if subjects and rng.random() < 0.25:
            replied, quoted = rng.choice(subjects[-200:])
            subject = replied if replied.startswith('Re: ') else 'Re: ' + replied
            recipient = subject_writer = quoted[0]
            lines += [f'Hello {subject_writer.split()[0]},', '']
            lines += [f' {subject_writer[0]}{subject_writer.split()[1][0]}> {line}' for line in quoted[1][:3]]
            lines.append('')
        else:
            subject = f'{rng.choice(WORDS).title()} {rng.choice(WORDS)} number {n}'
            recipient = 'All'
        for _ in range(rng.randint(4, 40)):
            words = [rng.choice(WORDS) for _ in range(rng.randint(6, 11))]
            lines.append(' '.join(words).capitalize() + '.')
        lines += ['', f'{writer.split()[0]}', '', '--- Bench', ORIGIN]
        subjects.append((subject[:72], (writer, lines[:3])))
        yield n, writer, recipient, subject[:72], START + n * 397, lines


def packet(path, count, copies=1):
    out = bytearray(struct.pack('<12H', 2, 1, 2025, 0, 6, 8, 0, 0, 0, 2, 200, 200))
    out += bytes(58 - len(out))
    for n, writer, recipient, subject, written, lines in messages(count):
        text = [f'AREA:{AREA}', f'\x01MSGID: 2:200/2 {n + 1:08x}'] + lines + ['SEEN-BY: 200/1 2', '\x01PATH: 200/2']
        message = struct.pack('<7H', 2, 2, 1, 200, 200, 0, 0)
        message += time.strftime('%d %b %y  %H:%M:%S', time.localtime(written)).encode() + b'\0'
        message += recipient.encode() + b'\0' + writer.encode() + b'\0' + subject.encode() + b'\0'
        out += (message + '\r'.join(text).encode('cp437') + b'\r\0') * copies
    out += b'\0\0'
    open(path, 'wb').write(out)


def rnews(path, count, group):
    with open(path, 'wb') as f:
        for n, writer, recipient, subject, written, lines in messages(count):
            address = writer.replace(' ', '_') + '@f2.n200.z2.fidonet.org'
            head = [f'Path: bench!not-for-mail', f'From: {writer} <{address}>', f'Newsgroups: {group}',
                    f'Subject: {subject}', 'Date: ' + time.strftime('%a, %d %b %Y %H:%M:%S %z', time.localtime(written)),
                    f'Message-ID: <{n + 1:08x}.bench@fidonet.example>', f'X-Comment-To: {recipient}',
                    'Content-Type: text/plain; charset=UTF-8']
            article = ('\n'.join(head) + '\n\n' + '\n'.join(lines) + '\n').encode()
            f.write(b'#! rnews %d\n' % len(article) + article)


if __name__ == '__main__':
    kind, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if kind == 'packet':
        packet(target, count, int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    elif kind == 'rnews':
        rnews(target, count, sys.argv[4])
    else:
        sys.exit(f'news_bench_gen.py: unknown kind {kind}: packet or rnews')
