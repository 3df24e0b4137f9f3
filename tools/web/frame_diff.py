#!/usr/bin/env python3
"""Compares two PNG frames of the same size, channel by channel.

frame_diff.py A.png B.png [--within 8] [--share 0.99] [--mean 1.5]

Prints the share of pixels whose every channel differs by at most --within, and the mean
absolute difference per channel; exits 1 when the share is below --share or a channel's mean
is above --mean (or the frames cannot be compared), 0 otherwise. A PNG given as a data URL
in a text file (data:image/png;base64,...) is read too. Decodes 8-bit grey, RGB and RGBA
PNGs without interlacing, as the engine writes them, with nothing but the standard library.
"""
import argparse
import base64
import struct
import sys
import zlib

# No frame of a test is larger than this; a bigger header is a broken file, not a frame.
MAX_SIDE = 8192
CHANNELS = {0: 1, 2: 3, 6: 4}


def read_png(path):
    data = open(path, 'rb').read()
    if data.startswith(b'data:image/png;base64,'):
        data = base64.b64decode(data[len(b'data:image/png;base64,'):].strip())
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('%s is not a PNG' % path)
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat.append(body)
        elif kind == b'IEND':
            break
    if not header:
        raise ValueError('%s has no header' % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace or width > MAX_SIDE or height > MAX_SIDE:
        raise ValueError('%s: unsupported PNG (depth %d, colour type %d)' % (path, depth, colour))
    n = CHANNELS[colour]
    raw = zlib.decompress(b''.join(idat))
    stride = width * n
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b = prev[i]
            c = prev[i - n] if i >= n else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    # Compare colour only: grey becomes three equal channels, alpha is dropped.
    pixels = bytearray()
    for line in rows:
        if n == 3:
            pixels += line
        elif n == 4:
            for x in range(width):
                pixels += line[x * 4:x * 4 + 3]
        else:
            for v in line:
                pixels += bytes((v, v, v))
    return width, height, pixels


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('a')
    parser.add_argument('b')
    parser.add_argument('--within', type=int, default=8)
    parser.add_argument('--share', type=float, default=0.99)
    parser.add_argument('--mean', type=float, default=1.5)
    args = parser.parse_args()
    try:
        wa, ha, pa = read_png(args.a)
        wb, hb, pb = read_png(args.b)
    except (OSError, ValueError, zlib.error) as e:
        print('frame_diff: %s' % e)
        return 1
    if (wa, ha) != (wb, hb):
        print('frame_diff: sizes differ: %dx%d and %dx%d' % (wa, ha, wb, hb))
        return 1
    count = wa * ha
    close = 0
    sums = [0, 0, 0]
    for i in range(count):
        d0 = abs(pa[3 * i] - pb[3 * i])
        d1 = abs(pa[3 * i + 1] - pb[3 * i + 1])
        d2 = abs(pa[3 * i + 2] - pb[3 * i + 2])
        sums[0] += d0
        sums[1] += d1
        sums[2] += d2
        if d0 <= args.within and d1 <= args.within and d2 <= args.within:
            close += 1
    share = close / count
    means = [s / count for s in sums]
    ok = share >= args.share and all(m <= args.mean for m in means)
    print('within %d: %.4f%%  mean |diff| r %.3f g %.3f b %.3f  %s' %
          (args.within, share * 100, means[0], means[1], means[2], 'ok' if ok else 'OUT OF BOUNDS'))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
