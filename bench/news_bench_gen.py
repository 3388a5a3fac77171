"""Messages for bench/news_bench.sh, the same ones for every news server,
written into DIRECTORY: messages-01.pkt, messages-02.pkt and so on,
FidoNet type-2 packets of the COUNT echomail messages of the area
NEWS.BENCH, which crashmail tosses into the board's *.msg directory for
quimail TOSS, one packet at a time; messages-twice.pkt, each message
twice in a row, which crashmail tosses into the JAM area of jamnntpd (see
bench/news_bench.sh for why); and articles.rnews, the same messages as an
rnews batch of news articles of GROUP for INN. The messages differ in
length (4 to 40 lines), writer, recipient and subject; one in four answers
an earlier one and quotes it.

  news_bench_gen.py DIRECTORY COUNT GROUP
"""
import os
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
# quimail TOSS takes the files 2.msg to 32767.msg of a directory in one run
# (file numbers are 16-bit): the board gets its messages in rounds of
# PER_PACKET, each tossed and purged before the next, as on a busy night.
PER_PACKET = 30000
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


def packet_message(n, writer, recipient, subject, written, lines):
    message = struct.pack('<7H', 2, 2, 1, 200, 200, 0, 0)
    message += time.strftime('%d %b %y  %H:%M:%S', time.localtime(written)).encode() + b'\0'
    message += recipient.encode() + b'\0' + writer.encode() + b'\0' + subject.encode() + b'\0'
    text = [f'AREA:{AREA}', f'\x01MSGID: 2:200/2 {n + 1:08x}'] + lines + ['SEEN-BY: 200/1 2', '\x01PATH: 200/2']
    return message + '\r'.join(text).encode('cp437') + b'\r\0'


def article(n, writer, recipient, subject, written, lines, group):
    address = writer.replace(' ', '_') + '@f2.n200.z2.fidonet.org'
    head = ['Path: bench!not-for-mail', f'From: {writer} <{address}>', f'Newsgroups: {group}',
            f'Subject: {subject}', 'Date: ' + time.strftime('%a, %d %b %Y %H:%M:%S %z', time.localtime(written)),
            f'Message-ID: <{n + 1:08x}.bench@fidonet.example>', f'X-Comment-To: {recipient}',
            'Content-Type: text/plain; charset=UTF-8']
    return ('\n'.join(head) + '\n\n' + '\n'.join(lines) + '\n').encode()


def write_all(directory, count, group):
    """messages-NN.pkt (01, 02, ...: PER_PACKET messages each),
    messages-twice.pkt (each message twice in a row) and articles.rnews in
    directory."""
    header = struct.pack('<12H', 2, 1, 2025, 0, 6, 8, 0, 0, 0, 2, 200, 200)
    header += bytes(58 - len(header))
    once = None
    with open(os.path.join(directory, 'messages-twice.pkt'), 'wb') as twice, \
            open(os.path.join(directory, 'articles.rnews'), 'wb') as batch:
        twice.write(header)
        for message in messages(count):
            packed = packet_message(*message)
            if message[0] % PER_PACKET == 0:
                if once:
                    once.write(b'\0\0')
                    once.close()
                once = open(os.path.join(directory, f'messages-{message[0] // PER_PACKET + 1:02d}.pkt'), 'wb')
                once.write(header)
            once.write(packed)
            twice.write(packed * 2)
            news = article(*message, group)
            batch.write(b'#! rnews %d\n' % len(news) + news)
        twice.write(b'\0\0')
    if once:
        once.write(b'\0\0')
        once.close()


if __name__ == '__main__':
    write_all(sys.argv[1], int(sys.argv[2]), sys.argv[3])
