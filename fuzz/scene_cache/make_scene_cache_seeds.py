#!/usr/bin/env python3
"""Writes small scene caches of the .3PX layout as seeds for the cache fuzzer."""
import os
import struct
import sys

def text(s):
    return struct.pack('<I', len(s)) + s.encode()

def element(vertices, indices, shader=''):
    v = len(vertices)
    out = struct.pack('<II', v, len(indices))
    out += struct.pack('<6f', 0, 0, 0, 1, 1, 1)
    out += b''.join(struct.pack('<3H', *p) for p in vertices)
    out += bytes([127, 127, 255]) * v
    out += struct.pack('<I', 0xFFFFFFFF) * v
    out += struct.pack('<4f', 0, 0, 1, 1)
    out += b''.join(struct.pack('<2H', p[0], p[1]) for p in vertices)
    out += text(shader)
    out += b''.join(struct.pack('<B' if v < 256 else '<H', i) for i in indices)
    return out

def mesh(name, elements, parent=-1):
    out = text(name) + struct.pack('<I', len(elements)) + b''.join(elements)
    out += struct.pack('<7f', 0, 0, 0, 1, 0, 0, 0) * 2
    return out + struct.pack('<i', parent)

def camera(name):
    return struct.pack('<10f', 0, 0, -10, 1, 0, 0, 0, 60, 1, 1000) + name.encode().ljust(256, b'\0')

def light(kind):
    return struct.pack('<I', kind) + struct.pack('<25f', *([1.0] * 25))

def scene(meshes, lights=(), cameras=(), posrot=(), floats=(), version=6):
    out = struct.pack('<iI', version, len(meshes)) + b''.join(meshes)
    out += struct.pack('<I', len(lights)) + b''.join(lights)
    out += struct.pack('<I', len(cameras)) + b''.join(cameras)
    out += struct.pack('<I', len(posrot))
    for samples, rate, owner in posrot:
        out += struct.pack('<If', len(samples) // 7, rate) + struct.pack('<%df' % len(samples), *samples)
    for samples, rate, owner in posrot:
        out += struct.pack('<ii', *owner)
    out += struct.pack('<I', len(floats))
    for samples, rate, owner in floats:
        out += struct.pack('<Ii', len(samples), rate) + struct.pack('<%df' % len(samples), *samples)
    for samples, rate, owner in floats:
        out += struct.pack('<ii', *owner)
    return out

triangle = element([(0, 0, 0), (65535, 0, 0), (0, 65535, 0)], [0, 1, 2], 'NULL')
strip = [(i * 200, (i & 1) * 65535, 0) for i in range(300)]
wide = element(strip, [k for i in range(1, 299) for k in (0, i, i + 1)])
big = [(i * 60, (i & 1) * 65535, i * 30) for i in range(911)]
static = element(big, [k for i in range(1, 910) for k in (0, i, i + 1)], 'MAT')
move = ([0, 0, 0, 1, 0, 0, 0, 0, 5, 0, 1, 0, 0, 0], 30.0, (0, 1))
zoom = ([60, 30, 45], 30, (2, 0))

seeds = {
    'triangle.3px': scene([mesh('Tri', [triangle])], cameras=[camera('Camera01')]),
    'hierarchy.3px': scene([mesh('*Root', [triangle]), mesh('Child', [triangle, wide], 0)],
                           lights=[light(1), light(3)], cameras=[camera('A'), camera('B')],
                           posrot=[move], floats=[zoom]),
    'static_buffers.3px': scene([mesh('Big', [static])], cameras=[camera('C')]),
    'old_version.3px': scene([mesh('Tri', [triangle])], version=5),
}
target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'seeds', 'scene_cache')
os.makedirs(target, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(target, name), 'wb') as f:
        f.write(data)
