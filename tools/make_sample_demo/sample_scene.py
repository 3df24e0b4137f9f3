"""The 3D part of the sample demo: a scene text, its textures and a scripted shader.

A spinning hub carries an orbiting chrome planet (its own spin keyframed too), which carries a
moon; a tiled floor lies below in fog, an omni and a directional light light them, and two
cameras (the first zooming through a field-of-view track) are cut between by the script. Every
number is computed here, so the text is the same on every run.
"""

import math
import os

FRAME_RATE = 8          # controller samples per second
LOOP_SECONDS = 8.0      # every track loops over four bars at 120 bpm
SAMPLES = int(FRAME_RATE * LOOP_SECONDS) + 1  # the last sample closes the loop

TEXTURES = [(1, "tiles.tga"), (2, "chrome_env.tga")]
# (ID, name, diffuse texture ID, reflection texture ID, flat colour). CHROME is also the name of
# a scripted shader, which therefore replaces the material.
MATERIALS = [(10, "TILES", 1, -1, (1.0, 1.0, 1.0)), (11, "CHROME", -1, -1, (0.8, 0.8, 0.8)),
             (12, "GLOW", -1, -1, (1.0, 0.55, 0.1))]

SHADER = """// The chrome of the sample scene: a sphere-mapped reflection whose brightness pulses with
// the beat (a texture-factor wave, two cycles per second at 120 bpm).
<SHADER>
  <NAME>"CHROME"</NAME>
  <PASS>
    <TEXTURE>"chrome_env"</TEXTURE>
    <TEXGEN><TYPE>"TG_SPHEREREFLECTION"</TYPE></TEXGEN>
    <COLOR><OP>"PO_MODULATE"</OP><ARG1>"PA_TEXTURE"</ARG1><ARG2>"PA_TFACTOR"</ARG2></COLOR>
    <TFACTORCOLOR>
      <WAVE><TYPE>"WF_SIN"</TYPE><BASE>0.75</BASE><AMPLITUDE>0.25</AMPLITUDE><FREQUENCY>2.0</FREQUENCY><OFFSET>0.0</OFFSET></WAVE>
    </TFACTORCOLOR>
  </PASS>
</SHADER>
"""


def f(value):
    """A float as the markup reads one: always with a decimal point."""
    text = "%.5f" % value
    return "0.00000" if text == "-0.00000" else text


def floats(values):
    return " ".join(f(v) for v in values)


def ints(values):
    return " ".join(str(int(v)) for v in values)


# Quaternions (w, x, y, z), multiplied as the engine does.
def q_mul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


def q_axis(angle, axis):
    s = math.sin(angle / 2)
    return (math.cos(angle / 2), axis[0] * s, axis[1] * s, axis[2] * s)


def q_from_rows(r):
    """The quaternion whose rotation rows (engine convention) are r."""
    trace = r[0][0] + r[1][1] + r[2][2]
    if trace > 0:
        w = math.sqrt(1.0 + trace) / 2
        return (w, (r[1][2] - r[2][1]) / (4 * w), (r[2][0] - r[0][2]) / (4 * w), (r[0][1] - r[1][0]) / (4 * w))
    i = max(range(3), key=lambda k: r[k][k])
    j, k = (i + 1) % 3, (i + 2) % 3
    s = math.sqrt(1.0 + r[i][i] - r[j][j] - r[k][k]) * 2
    q = [0.0, 0.0, 0.0, 0.0]
    q[0] = (r[j][k] - r[k][j]) / s
    q[1 + i] = s / 4
    q[1 + j] = (r[i][j] + r[j][i]) / s
    q[1 + k] = (r[i][k] + r[k][i]) / s
    return tuple(q)


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def normalize(v):
    length = math.sqrt(dot(v, v))
    return tuple(x / length for x in v)


QUARTER_TURN_X = q_axis(1.570796, (1.0, 0.0, 0.0))


def camera_rotation(position, target):
    """The stored rotation of a camera at position looking at target, +Z up: the engine turns
    it a quarter about X before use, so that quarter turn is taken off here."""
    forward = normalize(sub(target, position))
    right = normalize(cross((0.0, 0.0, 1.0), forward))
    up = cross(forward, right)
    wanted = q_from_rows([right, up, forward])
    w, x, y, z = QUARTER_TURN_X
    return q_mul(wanted, (w, -x, -y, -z))


def text_rotation(q):
    """x y z w, as the scene text writes a quaternion."""
    return (q[1], q[2], q[3], q[0])


# Meshes: lists of positions, uvs and faces (corner position indices, corner uv indices).
def box(half, centre=(0.0, 0.0, 0.0)):
    positions, uvs, faces = [], [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)], []
    for axis in range(3):
        for sign in (-1.0, 1.0):
            normal = [0.0, 0.0, 0.0]
            normal[axis] = sign
            u_axis, v_axis = [a for a in range(3) if a != axis]
            base = len(positions)
            for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = sign * half
                p[u_axis] = du * half
                p[v_axis] = dv * half
                positions.append(tuple(c + o for c, o in zip(p, centre)))
            for a, b, c in ((0, 1, 2), (0, 2, 3)):
                faces.append(outward((base + a, base + b, base + c), positions, tuple(normal), (a, b, c)))
    return positions, uvs, faces


def sphere(radius, rings, segments):
    positions, faces = [], []
    for i in range(rings + 1):
        theta = math.pi * i / rings
        for j in range(segments):
            phi = 2 * math.pi * j / segments
            positions.append((radius * math.sin(theta) * math.cos(phi), radius * math.sin(theta) * math.sin(phi),
                              radius * math.cos(theta)))
    for i in range(rings):
        for j in range(segments):
            a = i * segments + j
            b = i * segments + (j + 1) % segments
            c = a + segments
            d = b + segments
            for tri in ((a, b, d), (a, d, c)):
                if len({positions[k] for k in tri}) < 3:
                    continue  # the poles' degenerate halves
                centre = tuple(sum(positions[k][n] for k in tri) / 3 for n in range(3))
                faces.append(outward(tri, positions, centre, (0, 0, 0)))
    return positions, [], faces


def floor_grid(cells, size, height):
    positions, uvs, faces = [], [], []
    for i in range(cells + 1):
        for j in range(cells + 1):
            positions.append(((i - cells / 2) * size, (j - cells / 2) * size, height))
            uvs.append((float(i), float(j)))
    for i in range(cells):
        for j in range(cells):
            a = i * (cells + 1) + j
            b = a + cells + 1
            for tri in ((a, b, b + 1), (a, b + 1, a + 1)):
                faces.append(outward(tri, positions, (0.0, 0.0, 1.0), tri))
    return positions, uvs, faces


def outward(tri, positions, direction, uv):
    """Orders a face so that the engine's face normal, cross(P2 - P0, P1 - P0), points along
    direction: such faces are the ones its default culling keeps."""
    p0, p1, p2 = (positions[k] for k in tri)
    if dot(cross(sub(p2, p0), sub(p1, p0)), direction) < 0:
        return ((tri[0], tri[2], tri[1]), (uv[0], uv[2], uv[1]))
    return (tuple(tri), tuple(uv))


def maxmesh(positions, uvs, faces, material):
    lines = ["      <VERTICES>%s</VERTICES>" % floats(c for p in positions for c in p),
             "      <UVVERTICES>%s</UVVERTICES>" % floats(c for uv in uvs for c in uv),
             "      <COLORVERTICES></COLORVERTICES>",
             "      <FACES>",
             "        <VERTICESINDICES>%s</VERTICESINDICES>" % ints(i for tri, _ in faces for i in tri)]
    if uvs:
        lines.append("        <TVERTICESINDICES>%s</TVERTICESINDICES>" % ints(i for _, uv in faces for i in uv))
    lines += ["        <SMOOTHINGGROUP>%s</SMOOTHINGGROUP>" % ints(1 for _ in faces),
              "        <MATERIALINDICES>%s</MATERIALINDICES>" % ints(material for _ in faces),
              "      </FACES>"]
    return "    <MAXMESH>\n%s\n    </MAXMESH>" % "\n".join(lines)


def mesh(mesh_id, name, position, parent, geometry, material):
    identity = floats((0.0, 0.0, 0.0, 1.0))
    return "\n".join([
        "  <MESH>",
        "    <ID>%d</ID>" % mesh_id,
        "    <NAME>\"%s\"</NAME>" % name,
        "    <POSITION>%s</POSITION>" % floats(position),
        "    <ROTATION>%s</ROTATION>" % identity,
        "    <PIVOTPOSITION>%s</PIVOTPOSITION>" % floats((0.0, 0.0, 0.0)),
        "    <PIVOTROTATION>%s</PIVOTROTATION>" % identity,
        "    <PARENTID>%d</PARENTID>" % parent,
        maxmesh(*geometry, material),
        "  </MESH>"])


def posrot_track(owner, sample):
    """sample(t) -> (position, quaternion) over one loop."""
    values = []
    for n in range(SAMPLES):
        position, q = sample(n / FRAME_RATE)
        values += list(position) + list(text_rotation(q))
    return ("  <CONTROLLER><TYPE>\"POSROT\"</TYPE><OWNERID>%d</OWNERID>\n    <DATA><SAMPLES>%s</SAMPLES></DATA>\n"
            "  </CONTROLLER>" % (owner, floats(values)))


def float_track(owner, sample):
    values = [sample(n / FRAME_RATE) for n in range(SAMPLES - 1)]
    return ("  <CONTROLLER><TYPE>\"FLOAT\"</TYPE><OWNERID>%d</OWNERID>\n    <DATA><SAMPLES>%s</SAMPLES></DATA>\n"
            "  </CONTROLLER>" % (owner, floats(values)))


def camera(camera_id, name, position, target, fov):
    return "\n".join([
        "  <CAMERA>",
        "    <ID>%d</ID>" % camera_id,
        "    <NAME>\"%s\"</NAME>" % name,
        "    <POSITION>%s</POSITION>" % floats(position),
        "    <ROTATION>%s</ROTATION>" % floats(text_rotation(camera_rotation(position, target))),
        "    <FOV>%s</FOV><NEAR>%s</NEAR><FAR>%s</FAR>" % (f(fov), f(2.0), f(80.0)),
        "  </CAMERA>"])


def light(light_id, kind, position, colour, rotation=(0.0, 0.0, 0.0, 1.0), multiplier=1.0):
    return "\n".join([
        "  <LIGHT>",
        "    <ID>%d</ID><TYPE>\"%s\"</TYPE>" % (light_id, kind),
        "    <POSITION>%s</POSITION>" % floats(position),
        "    <ROTATION>%s</ROTATION>" % floats(rotation),
        "    <COLOR>%s</COLOR>" % floats(colour),
        "    <MULTIPLIER>%s</MULTIPLIER>" % f(multiplier),
        "  </LIGHT>"])


HUB, PLANET, MOON, FLOOR = 100, 101, 102, 103
CAMERA_WIDE, CAMERA_CLOSE = 200, 201


def hub_sample(t):
    turn = 2 * math.pi * t / LOOP_SECONDS
    return (0.0, 0.0, 0.6 * math.sin(2 * turn)), q_axis(turn, (0.0, 0.0, 1.0))


def planet_sample(t):
    turn = 2 * math.pi * t / LOOP_SECONDS
    return (6.0, 0.0, 0.0), q_axis(-3 * turn, (1.0, 0.0, 0.0))


def moon_sample(t):
    turn = 2 * math.pi * t / LOOP_SECONDS
    return (0.0, 2.6, 0.0), q_axis(2 * turn, (0.0, 0.0, 1.0))


def close_camera_sample(t):
    turn = 2 * math.pi * t / LOOP_SECONDS
    position = (12.0 * math.cos(turn * 0.5 + 0.6), 12.0 * math.sin(turn * 0.5 + 0.6), 3.0 + math.sin(turn))
    return position, camera_rotation(position, (0.0, 0.0, 0.5))


def scene_text():
    parts = ["// The sample demo's scene, made by tools/make_sample_demo (sample_scene.py).", "<SCENE>",
             "  <SCENEINFO><FRAMERATE>%d</FRAMERATE><AMBIENT>%s</AMBIENT></SCENEINFO>" % (
                 FRAME_RATE, floats((0.15, 0.15, 0.22)))]
    for texture_id, file_name in TEXTURES:
        parts.append("  <TEXTURE><ID>%d</ID><FILE>\"C:\\maps\\%s\"</FILE></TEXTURE>" % (texture_id, file_name))
    for material_id, name, diffuse, reflection, colour in MATERIALS:
        parts.append("  <MATERIAL><ID>%d</ID><NAME>\"%s\"</NAME><DIFFUSETEXTUREID>%d</DIFFUSETEXTUREID>"
                     "<REFLECTIONTEXTUREID>%d</REFLECTIONTEXTUREID><DIFFUSECOLOR>%s</DIFFUSECOLOR></MATERIAL>" % (
                         material_id, name, diffuse, reflection, floats(colour)))
    parts.append(mesh(HUB, "HUB", (0.0, 0.0, 0.0), 0, box(1.4), 12))
    parts.append(mesh(PLANET, "PLANET", (6.0, 0.0, 0.0), HUB, sphere(1.5, 10, 16), 11))
    parts.append(mesh(MOON, "MOON", (0.0, 2.6, 0.0), PLANET, box(0.45), 10))
    parts.append(mesh(FLOOR, "FLOOR", (0.0, 0.0, 0.0), 0, floor_grid(10, 6.0, -4.0), 10))
    parts.append(camera(CAMERA_WIDE, "CAMERA01", (0.0, -20.0, 9.0), (0.0, 0.0, 0.0), 60.0))
    parts.append(camera(CAMERA_CLOSE, "CAMERA02", close_camera_sample(0.0)[0], (0.0, 0.0, 0.5), 70.0))
    parts.append(light(300, "OMNI", (0.0, -6.0, 10.0), (1.0, 0.95, 0.85)))
    sun = camera_rotation((0.0, 0.0, 0.0), (0.4, 0.3, -1.0))
    parts.append(light(301, "DIRECTIONAL", (0.0, 0.0, 20.0), (0.35, 0.4, 0.6), text_rotation(sun)))
    parts.append(posrot_track(HUB, hub_sample))
    parts.append(posrot_track(PLANET, planet_sample))
    parts.append(posrot_track(MOON, moon_sample))
    parts.append(posrot_track(CAMERA_CLOSE, close_camera_sample))
    parts.append(float_track(CAMERA_WIDE, lambda t: 60.0 - 15.0 * math.sin(math.pi * t / LOOP_SECONDS)))
    parts.append("</SCENE>")
    return "\n".join(parts) + "\n"


def tiles(x, y):
    line = x % 32 < 2 or y % 32 < 2
    shade = 60 if line else (200 if ((x // 32) + (y // 32)) % 2 == 0 else 150)
    return (shade, shade, min(255, shade + 30), 255)


def chrome_env(x, y):
    v = y / 127.0
    if v < 0.5:  # sky above the horizon, ground below
        return (int(90 + 120 * v), int(140 + 160 * v), 255, 255)
    return (int(120 - 80 * (v - 0.5)), int(90 - 60 * (v - 0.5)), int(60 - 40 * (v - 0.5)), 255)


def write(out, write_tga):
    """Writes the scene text, its textures and the shader script under out/data."""
    data = os.path.join(out, "data")
    for folder in ("scenes", "shaders", "textures"):
        os.makedirs(os.path.join(data, folder), exist_ok=True)
    with open(os.path.join(data, "scenes", "sample.txt"), "w", newline="\r\n") as f_text:
        f_text.write(scene_text())
    with open(os.path.join(data, "shaders", "sample.txt"), "w", newline="\r\n") as f_shader:
        f_shader.write(SHADER)
    write_tga(os.path.join(data, "textures", "tiles.tga"), 64, 64, tiles)
    write_tga(os.path.join(data, "textures", "chrome_env.tga"), 128, 128, chrome_env)
