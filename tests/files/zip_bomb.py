#!/usr/bin/env python3
# Writes a zip whose members claim sizes other than what they inflate to:
#   zip_bomb.py OUT.zip NAME=DECLARED:CONTENT_BYTES[:FILL] ...
# Each member is deflated from CONTENT_BYTES bytes of FILL (default "<A>1</A>" repeated) and its
# uncompressed size is then rewritten to DECLARED in both its local and central headers.
import struct
import sys
import zipfile


def member_bytes(count, fill):
    unit = fill.encode()
    return (unit * (count // len(unit) + 1))[:count]


def patch(data, offsets, declared):
    local, central = offsets
    struct.pack_into('<I', data, local + 22, declared)
    struct.pack_into('<I', data, central + 24, declared)


def central_offsets(data):
    end = data.rfind(b'PK\x05\x06')
    count, = struct.unpack_from('<H', data, end + 10)
    at, = struct.unpack_from('<I', data, end + 16)
    found = {}
    for _ in range(count):
        name_length, extra_length, comment_length = struct.unpack_from('<HHH', data, at + 28)
        name = bytes(data[at + 46:at + 46 + name_length]).decode()
        found[name] = at
        at += 46 + name_length + extra_length + comment_length
    return found


def main():
    out = sys.argv[1]
    members = []
    for spec in sys.argv[2:]:
        name, rest = spec.split('=', 1)
        parts = rest.split(':', 2)
        fill = parts[2] if len(parts) > 2 else '<A>1</A>'
        members.append((name, int(parts[0]), int(parts[1]), fill))
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, _, content, fill in members:
            z.writestr(name, member_bytes(content, fill))
    with zipfile.ZipFile(out) as z:
        local = {info.filename: info.header_offset for info in z.infolist()}
    data = bytearray(open(out, 'rb').read())
    central = central_offsets(data)
    for name, declared, _, _ in members:
        patch(data, (local[name], central[name]), declared)
    open(out, 'wb').write(data)


main()
