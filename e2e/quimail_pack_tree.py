#!/usr/bin/env python3
"""Writes a small BBS tree for the quimail end-to-end tests and the demo.

quimail_pack_tree.py DIR [BOARDS]: QUILLATE.DAT (SystemPath and MessagePath =
DIR + "/"), BOARDS.DAT with BOARDS boards (default 12) and their message
bases. Board k (1-based) has k + 2 messages; on even boards message 0 is
deleted; the last board keeps at most 5 messages. Prints, one per line,
"k saved total" for every board, as a pack must leave it.
"""
import os
import struct
import sys


def text_field(value, width):
    data = value.encode("cp437")[:width]
    return bytes([len(data)]) + data + bytes(width - len(data))


def config_record(directory):
    record = bytearray(2872)
    record[0:61] = text_field(directory, 60)      # SystemPath
    record[122:183] = text_field(directory, 60)   # MessagePath
    return bytes(record)


def board_record(description, base_name, max_messages, net_type=0):
    record = bytearray(258)
    record[0:41] = text_field(description, 40)
    record[41:50] = text_field(base_name, 8)
    struct.pack_into("<H", record, 158, max_messages)
    struct.pack_into("<H", record, 188, net_type)
    return bytes(record)


def message_base(count, deleted):
    index, text = bytearray(), bytearray()
    for n in range(count):
        offset = len(text)
        for line in range(n % 3 + 1):
            body = ("Line %d of message %d" % (line, n)).encode("cp437")
            text += bytes([0xFF, len(body)]) + body
        record = bytearray(248)
        struct.pack_into("<iiH", record, 0, offset, len(text) - offset, 1 if n in deleted else 0)
        record[41:72] = text_field("Sysop", 30)
        record[137:210] = text_field("Subject %d" % n, 72)
        index += record
    return bytes(index), bytes(text)


def main():
    directory = os.path.abspath(sys.argv[1])
    boards = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    dos_dir = directory + "/"
    with open(os.path.join(directory, "QUILLATE.DAT"), "wb") as out:
        out.write(config_record(dos_dir))
    records = bytearray()
    for k in range(1, boards + 1):
        count = k + 2
        deleted = {0} if k % 2 == 0 else set()
        max_messages = 5 if k == boards else 100
        description = ("|09Board %d" % k) if k == 1 else "Board %d of the tree" % k
        records += board_record(description, "BASE%d" % k, max_messages)
        index, text = message_base(count, deleted)
        with open(os.path.join(directory, "BASE%d.IDX" % k), "wb") as out:
            out.write(index)
        with open(os.path.join(directory, "BASE%d.MTX" % k), "wb") as out:
            out.write(text)
        live = count - len(deleted)
        print(k, min(live, max_messages), count)
    with open(os.path.join(directory, "BOARDS.DAT"), "wb") as out:
        out.write(records)


if __name__ == "__main__":
    main()
