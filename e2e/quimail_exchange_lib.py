"""Byte layouts shared by the exchange end-to-end tests and the benchmark:
QUILLATE.DAT and BOARDS.DAT fixtures, board message bases, stored message
files and FidoNet type-2 packets, all built or parsed field by field."""
import os
import struct
import sys


def pstring(text, width):
    data = text.encode('cp437')[:width]
    return bytes([len(data)]) + data + bytes(width - len(data))


def write_config(path, system_path, message_path):
    record = bytearray(2872)
    record[0:61] = pstring(system_path, 60)
    record[122:183] = pstring(message_path, 60)
    open(path, 'wb').write(record)


def board_record(description, base_name, net_path, net_type=1, send_note=1, max_messages=100):
    record = bytearray(258)
    record[0:41] = pstring(description, 40)
    record[41:50] = pstring(base_name, 8)
    record[54:95] = pstring(net_path, 40)
    struct.pack_into('<H', record, 158, max_messages)
    struct.pack_into('<H', record, 188, net_type)
    record[243] = 9
    record[244] = 5
    record[255] = send_note
    return bytes(record)


def echo_tree(drive, description='Echo', base_name='ECHO', net_path='C:\\BBS\\ECHO\\', max_messages=100):
    """Drive C: in the folder `drive` with the BBS home C:\\BBS: its folders
    SYSTEM, MSGS and ECHO, QUILLATE.DAT, and a BOARDS.DAT of one networked
    board."""
    for folder in ('system', 'msgs', 'echo'):
        os.makedirs(os.path.join(drive, 'bbs', folder), exist_ok=True)
    write_config(os.path.join(drive, 'bbs', 'quillate.dat'), 'C:\\BBS\\SYSTEM\\', 'C:\\BBS\\MSGS\\')
    with open(os.path.join(drive, 'bbs', 'system', 'boards.dat'), 'wb') as f:
        f.write(board_record(description, base_name, net_path, max_messages=max_messages))


def read_board(idx_path, mtx_path):
    """The board's messages: dicts of the index fields and the text lines."""
    index = open(idx_path, 'rb').read()
    text = open(mtx_path, 'rb').read()
    messages = []
    for at in range(0, len(index) - len(index) % 248, 248):
        r = index[at:at + 248]
        offset, length, flags, attribute = struct.unpack_from('<iiHH', r, 0)
        lines, pos = [], offset
        while pos < offset + length:
            assert text[pos] == 0xFF, 'line record marker'
            n = text[pos + 1]
            lines.append(text[pos + 2:pos + 2 + n].decode('cp437'))
            pos += n + 2
        field = lambda o, w: r[o + 1:o + 1 + min(r[o], w)].decode('cp437')
        messages.append({'flags': flags, 'attribute': attribute, 'from': field(41, 30),
                         'note': field(72, 25), 'to': field(106, 30), 'subject': field(137, 72),
                         'lines': lines})
    return messages


def append_message(idx_path, mtx_path, from_name, to_name, subject, lines, note=''):
    """Appends a message as the BBS writes one: flags 0, text at the end."""
    text = open(mtx_path, 'rb').read()
    body = b''.join(bytes([0xFF, len(l)]) + l.encode('cp437') for l in lines)
    record = bytearray(248)
    struct.pack_into('<ii', record, 0, len(text), len(body))
    record[27:33] = bytes([0x01, 0x86, 0x65, 0x70, 0xE4, 0x80])  # 5 Mar 1995 14:07:09
    record[41:72] = pstring(from_name, 30)
    record[72:98] = pstring(note, 25)
    record[106:137] = pstring(to_name, 30)
    record[137:210] = pstring(subject, 72)
    open(mtx_path, 'ab').write(body)
    open(idx_path, 'ab').write(record)


def stored_message(from_name, to_name, subject, body, attribute=0):
    field = lambda t, w: t.encode('cp437')[:w].ljust(w, b'\0')
    header = (field(from_name, 36) + field(to_name, 36) + field(subject, 72) +
              field('05 Mar 95  14:07:09', 20) + struct.pack('<13H', *([0] * 11 + [attribute, 0])))
    return header + body


def read_stored(path):
    data = open(path, 'rb').read()
    text = lambda o, w: data[o:o + w].split(b'\0')[0].decode('cp437')
    words = struct.unpack_from('<13H', data, 164)
    return {'from': text(0, 36), 'to': text(36, 36), 'subject': text(72, 72),
            'date': text(144, 20), 'attribute': words[11], 'body': data[190:]}


def read_packet(path):
    """The messages of a type-2 packet: header fields and text."""
    data = open(path, 'rb').read()
    assert struct.unpack_from('<H', data, 18)[0] == 2, 'packet type 2'
    pos, messages = 58, []
    while pos + 2 <= len(data) and struct.unpack_from('<H', data, pos)[0] == 2:
        _, onode, dnode, onet, dnet, attr, cost = struct.unpack_from('<7H', data, pos)
        pos += 14
        fields = []
        for _ in range(5):  # date, to, from, subject, text
            end = data.index(b'\0', pos)
            fields.append(data[pos:end].decode('cp437'))
            pos = end + 1
        messages.append({'orig': (onet, onode), 'dest': (dnet, dnode), 'attribute': attr,
                         'date': fields[0], 'to': fields[1], 'from': fields[2],
                         'subject': fields[3], 'text': fields[4]})
    return messages


def check(condition, message):
    if not condition:
        print('FAIL:', message)
        sys.exit(1)
