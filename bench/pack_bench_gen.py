#!/usr/bin/env python3
"""Writes one large board for the PACK benchmark.

pack_bench_gen.py DIR MESSAGES [DIR...]: QUILLATE.DAT and BOARDS.DAT in DIR
(one board BENCH, MaxMessages 50,000) and BENCH.IDX/BENCH.MTX with MESSAGES
messages of 1 to 12 lines each, 30% of them deleted (spread evenly). Each
further DIR gets the same board, written piece by piece alongside the first,
so that the host holds every copy alike (a copy written later, or by cp,
is read and dropped at a different cost).
"""
import contextlib
import os
import struct
import sys


def text_field(value, width):
    data = value.encode("cp437")[:width]
    return bytes([len(data)]) + data + bytes(width - len(data))


def write_config(directory):
    dos_dir = directory + "/"
    config = bytearray(2872)
    config[0:61] = text_field(dos_dir, 60)
    config[122:183] = text_field(dos_dir, 60)
    with open(os.path.join(directory, "QUILLATE.DAT"), "wb") as out:
        out.write(config)
    board = bytearray(258)
    board[0:41] = text_field("Benchmark board", 40)
    board[41:50] = text_field("BENCH", 8)
    struct.pack_into("<H", board, 158, 50000)
    with open(os.path.join(directory, "BOARDS.DAT"), "wb") as out:
        out.write(board)


def main():
    directories = [os.path.abspath(sys.argv[1])] + [os.path.abspath(d) for d in sys.argv[3:]]
    count = int(sys.argv[2])
    for directory in directories:
        write_config(directory)
    with contextlib.ExitStack() as files:
        indexes = [files.enter_context(open(os.path.join(d, "BENCH.IDX"), "wb")) for d in directories]
        texts = [files.enter_context(open(os.path.join(d, "BENCH.MTX"), "wb")) for d in directories]
        offset = 0
        for n in range(count):
            body = bytearray()
            for line in range(n % 12 + 1):
                words = ("message %d line %d of the benchmark board " % (n, line)) * 2
                data = words.encode("cp437")[: 20 + (n * 7 + line * 11) % 60]
                body += bytes([0xFF, len(data)]) + data
            record = bytearray(248)
            deleted = 1 if n % 10 in (1, 4, 7) else 0
            struct.pack_into("<iiH", record, 0, offset, len(body), deleted)
            record[41:72] = text_field("Sysop", 30)
            record[137:210] = text_field("Benchmark message %d" % n, 72)
            for index, text in zip(indexes, texts):
                index.write(record)
                text.write(body)
            offset += len(body)


if __name__ == "__main__":
    main()
