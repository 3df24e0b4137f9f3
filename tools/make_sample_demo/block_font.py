#!/usr/bin/env python3
"""Writes a font for the text effect: a scene text whose meshes are the glyphs, built as blocks
from the debug font's 5x7 designs (tools/make_debug_font/font_definition.h, read here so that the
two fonts cannot drift apart).

Each ink cell of a design is a unit block, and a glyph is one closed, crack-free surface around
its blocks (see block_geometry); the glyphs stand in the x-z plane (x to the right, z up,
the bottom row on z = 0) with their faces on y = 0 and one unit deep towards -y: the engine's
cameras show +x to the right when they look along -y, so that is the side a text is read from. A glyph is named by its character, or "CHAR_<code>" where one character cannot stand:
lower case (mesh names are upper-cased when read) and the double quote (it ends a string). As in
the debug font, the lower-case letters take the capitals' designs. Every glyph uses one flat-colour
material (no texture), whose shader's colour argument is the texture factor, so the text effect's
colours and fades reach it; a shader script of the same name can replace it.

    tools/make_sample_demo/block_font.py OUT.TXT [--material NAME]
"""

import argparse
import math
import os
import re

DEFINITION = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "make_debug_font",
                          "font_definition.h")
ROWS = 7          # rows of every design, top first
BACK = -1.0       # y of a glyph's back: its face is on y = 0, turned towards +y
# The sides meet the face at y = -0.0: the same place, but other bits. The engine smooths the
# normals of corners whose positions are bit-identical, so the face keeps its own flat normal at
# its outline instead of leaning towards the sides, which would light each block differently.
SIDE_FRONT = -0.0
MATERIAL_ID = 1
DEFAULT_MATERIAL = "FONT_GLYPH"

_ENTRY = re.compile(r"\{'(\\.|[^'\\])',\s*\d+,\s*\d+,\s*\d+,\s*\{([^}]*)\}\}")


def read_designs(path=DEFINITION):
    """{character code: rows of '#' and '.'} for every design of the debug font."""
    with open(path, encoding="ascii") as f:
        text = f.read()
    designs = {}
    for char, rows in _ENTRY.findall(text):
        code = ord(char[1] if char.startswith("\\") else char)
        cells = re.findall(r'"([^"]*)"', rows)
        if len(cells) != ROWS:
            raise ValueError("design of %r has %d rows" % (chr(code), len(cells)))
        designs[code] = cells
    if not designs:
        raise ValueError("no glyph designs in " + path)
    return designs


def glyph_designs(designs):
    """(mesh name, rows) of every glyph the font carries, in code order; lower case reuses the
    capitals as the debug font does."""
    glyphs = []
    for code in sorted(designs):
        glyphs.append((glyph_name(code), designs[code]))
    for code in range(ord("a"), ord("z") + 1):
        if code - 32 in designs:
            glyphs.append((glyph_name(code), designs[code - 32]))
    return glyphs


def glyph_name(code):
    char = chr(code)
    if char == '"' or char != char.upper() or not 33 <= code <= 126:
        return "CHAR_%d" % code
    return char


def number(value):
    """A float as the markup reads one (with a '.'), as short as it goes."""
    text = ("%.4f" % value).rstrip("0")
    return text + "0" if text.endswith(".") else text


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def block_geometry(rows):
    """Positions and triangles of the design's blocks as one closed surface on the unit lattice:
    the front and back of every ink cell and every side between ink and no ink, each a unit quad
    whose corners are lattice points shared with its neighbours. No vertex lies inside another
    quad's edge, so the rasterizer leaves no crack between blocks at any angle, and the face's
    corners are apart from the sides' (SIDE_FRONT), so the whole face is lit as one. Each quad is
    wound so that the engine's face normal, cross(P2 - P0, P1 - P0), points out of the glyph."""
    ink = {(c, r) for r, row in enumerate(rows) for c, mark in enumerate(row) if mark == "#"}
    positions, index, triangles = [], {}, []

    def point(x, y, z):
        position = (float(x), float(y), float(z))
        key = position + (math.copysign(1.0, position[1]),)  # -0.0 == 0.0 in Python
        if key not in index:
            index[key] = len(positions)
            positions.append(position)
        return index[key]

    def quad(corners, outward):
        a, b, c, d = (point(*p) for p in corners)
        for tri in ((a, b, c), (a, c, d)):
            p0, p1, p2 = (positions[k] for k in tri)
            normal = _cross(_sub(p2, p0), _sub(p1, p0))
            if sum(n * o for n, o in zip(normal, outward)) < 0:
                tri = (tri[0], tri[2], tri[1])
            triangles.append(tri)

    def top(r):
        return ROWS - r

    for c, r in sorted(ink):
        x0, x1, z0, z1 = c, c + 1, top(r) - 1, top(r)
        quad(((x0, 0, z0), (x1, 0, z0), (x1, 0, z1), (x0, 0, z1)), (0, 1, 0))
        quad(((x0, BACK, z0), (x1, BACK, z0), (x1, BACK, z1), (x0, BACK, z1)), (0, -1, 0))
        if (c, r - 1) not in ink:
            quad(((x0, SIDE_FRONT, z1), (x1, SIDE_FRONT, z1), (x1, BACK, z1), (x0, BACK, z1)), (0, 0, 1))
        if (c, r + 1) not in ink:
            quad(((x0, SIDE_FRONT, z0), (x1, SIDE_FRONT, z0), (x1, BACK, z0), (x0, BACK, z0)), (0, 0, -1))
        if (c - 1, r) not in ink:
            quad(((x0, SIDE_FRONT, z0), (x0, BACK, z0), (x0, BACK, z1), (x0, SIDE_FRONT, z1)), (-1, 0, 0))
        if (c + 1, r) not in ink:
            quad(((x1, SIDE_FRONT, z0), (x1, BACK, z0), (x1, BACK, z1), (x1, SIDE_FRONT, z1)), (1, 0, 0))
    return positions, triangles


def glyph_mesh(mesh_id, name, rows):
    positions, triangles = block_geometry(rows)
    identity = "0.0 0.0 0.0 1.0"
    return "".join([
        "<MESH><ID>%d</ID><NAME>\"%s\"</NAME>" % (mesh_id, name),
        "<POSITION>0.0 0.0 0.0</POSITION><ROTATION>%s</ROTATION>" % identity,
        "<PIVOTPOSITION>0.0 0.0 0.0</PIVOTPOSITION><PIVOTROTATION>%s</PIVOTROTATION>\n" % identity,
        "<MAXMESH><VERTICES>%s</VERTICES>\n" % " ".join(number(v) for p in positions for v in p),
        "<UVVERTICES></UVVERTICES><COLORVERTICES></COLORVERTICES>\n",
        "<FACES><VERTICESINDICES>%s</VERTICESINDICES>\n" % " ".join(str(i) for t in triangles for i in t),
        "<MATERIALINDICES>%s</MATERIALINDICES></FACES></MAXMESH></MESH>\n" % " ".join(
            str(MATERIAL_ID) for _ in triangles),
    ])


def font_scene(material=DEFAULT_MATERIAL, definition=DEFINITION):
    """The whole scene text of the block font."""
    parts = ["// A block font for the text effect, made by tools/make_sample_demo/block_font.py from the\n"
             "// debug font's designs. Load it with FXLOAD FONT_00 and the name of this file.\n<SCENE>\n",
             "<MATERIAL><ID>%d</ID><NAME>\"%s\"</NAME><DIFFUSETEXTUREID>-1</DIFFUSETEXTUREID>"
             "<REFLECTIONTEXTUREID>-1</REFLECTIONTEXTUREID><DIFFUSECOLOR>1.0 1.0 1.0</DIFFUSECOLOR></MATERIAL>\n"
             % (MATERIAL_ID, material)]
    for mesh_id, (name, rows) in enumerate(glyph_designs(read_designs(definition)), start=1):
        parts.append(glyph_mesh(mesh_id, name, rows))
    parts.append("</SCENE>\n")
    return "".join(parts)


def write(path, material=DEFAULT_MATERIAL):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", newline="\r\n") as f:
        f.write(font_scene(material))


def main():
    parser = argparse.ArgumentParser(description="Writes the block font scene text for the text effect.")
    parser.add_argument("out", help="scene text to write, for example DEMO/data/scenes/font.txt")
    parser.add_argument("--material", default=DEFAULT_MATERIAL, help="name of the glyphs' material")
    args = parser.parse_args()
    write(args.out, args.material.upper())


if __name__ == "__main__":
    main()
