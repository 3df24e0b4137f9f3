"""The text and voxel part of the sample demo: a scene whose ribbon carries a 3D text in the
block font (block_font.py), a gem drawn as a heap of unit cubes by a "VOXELIZE" "STATIC" shader,
the texts file with two lines and colour runs, and that shader's script.

The camera looks along -y, the side from which the engine shows +x to the right and the block
font reads the right way round. The ribbon is turned half a turn about X, so its Z axis points down and the text effect, which
steps lines along that axis, writes the second line under the first; the glyphs keep the font's
own upright orientation. Every number is computed here, so the files are the same on every run.
"""

import math
import os

import block_font
import sample_scene as s

GEM_RADIUS = 6.0
TEXT_SCALE = 0.4   # the script's SETSCALE: glyph blocks of 0.4 units
TEXT_LEFT = -19.0  # x of the ribbon's origin, where the lines start

MATERIALS = [(20, "RIBBON", -1, -1, (0.95, 0.35, 0.2)), (21, "VOXELGEM", -1, -1, (1.0, 1.0, 1.0))]

# The gem's cubes: voxelized once in object space (STATIC), then turned with the mesh. Untextured
# cubes take the first cube form; their colour is the texture factor lit by the scene's lights.
SHADER = """// The voxel gem of the sample demo's text part: the voxelizer draws the mesh as unit cubes,
// built once in the mesh's own space (STATIC) and carried by its animation.
<SHADER>
  <NAME>"VOXELGEM"</NAME>
  <VOXELIZE><STATIC></STATIC></VOXELIZE>
  <PASS>
    <COLOR><OP>"PO_MODULATE"</OP><ARG1>"PA_TFACTOR"</ARG1><ARG2>"PA_DIFFUSE"</ARG2></COLOR>
    <TFACTORCOLOR><RGB>0.35 0.9 0.55</RGB></TFACTORCOLOR>
  </PASS>
</SHADER>
"""

# The texts file: the script shows GREETING; the second line changes colour twice.
TEXTS = """// Texts of the sample demo, shown by the text effect (SETTEXT GREETING).
<TEXT>
  <ID>"GREETING"</ID>
  <DATA>"Hello from Tessaly!" <BR></BR>
    <COLOR>1.0 0.85 0.2</COLOR> "3D text " <COLOR>0.4 1.0 0.6</COLOR> "& voxels"</DATA>
</TEXT>
"""

RIBBON, GEM = 400, 401
CAMERA = 500
HALF_TURN_X = s.q_axis(math.pi, (1.0, 0.0, 0.0))
LINE_HEIGHT = 7.0 * TEXT_SCALE


def bar(length, height, depth, origin):
    """A box from origin along +x (length), +y (depth) and +z (height)."""
    positions, uvs, faces = s.box(0.5)
    scaled = [(origin[0] + (p[0] + 0.5) * length, origin[1] + (p[1] + 0.5) * depth, origin[2] + (p[2] + 0.5) * height)
              for p in positions]
    return scaled, [], [(tri, (0, 0, 0)) for tri, _ in faces]


def ribbon_sample(t):
    """The ribbon sways along x and bobs along z; its rotation stays the half turn."""
    turn = 2 * math.pi * t / s.LOOP_SECONDS
    return (TEXT_LEFT + 1.5 * math.sin(turn), 0.0, 12.0 + 1.2 * math.sin(2 * turn)), HALF_TURN_X


def gem_sample(t):
    turn = 2 * math.pi * t / s.LOOP_SECONDS
    spin = s.q_mul(s.q_axis(turn, (0.0, 0.0, 1.0)), s.q_axis(0.4, (1.0, 0.0, 0.0)))
    return (0.0, 0.0, -3.0), spin


def camera_and_lights():
    """The part's camera and lights, shared with the voxel showcase (showcase_scene.py)."""
    sun = s.camera_rotation((0.0, 0.0, 0.0), (0.3, -0.6, -1.0))
    return "\n".join([s.camera(CAMERA, "CAMERA01", (0.0, 46.0, 6.0), (0.0, 0.0, 4.0), 60.0),
                      s.light(600, "OMNI", (-10.0, 30.0, 20.0), (1.0, 0.95, 0.9)),
                      s.light(601, "DIRECTIONAL", (0.0, 0.0, 20.0), (0.4, 0.45, 0.6), s.text_rotation(sun))])


def scene_text():
    parts = ["// The sample demo's text part, made by tools/make_sample_demo (text_scene.py).", "<SCENE>",
             "  <SCENEINFO><FRAMERATE>%d</FRAMERATE><AMBIENT>%s</AMBIENT></SCENEINFO>" % (
                 s.FRAME_RATE, s.floats((0.25, 0.25, 0.3)))]
    for material_id, name, diffuse, reflection, colour in MATERIALS:
        parts.append("  <MATERIAL><ID>%d</ID><NAME>\"%s\"</NAME><DIFFUSETEXTUREID>%d</DIFFUSETEXTUREID>"
                     "<REFLECTIONTEXTUREID>%d</REFLECTIONTEXTUREID><DIFFUSECOLOR>%s</DIFFUSECOLOR></MATERIAL>" % (
                         material_id, name, diffuse, reflection, s.floats(colour)))
    # In the ribbon's own space +z is down the page: the bar sits under the second line.
    ribbon = bar(40.0, 0.5, 0.6, (-0.5, -0.3, 2 * LINE_HEIGHT + 0.4))
    position, _ = ribbon_sample(0.0)
    parts.append(s.mesh(RIBBON, "RIBBON", position, 0, ribbon, 20).replace(
        "<ROTATION>%s</ROTATION>" % s.floats((0.0, 0.0, 0.0, 1.0)),
        "<ROTATION>%s</ROTATION>" % s.floats(s.text_rotation(HALF_TURN_X)), 1))
    parts.append(s.mesh(GEM, "GEM", gem_sample(0.0)[0], 0, s.sphere(GEM_RADIUS, 5, 8), 21))
    parts.append(camera_and_lights())
    parts.append(s.posrot_track(RIBBON, ribbon_sample))
    parts.append(s.posrot_track(GEM, gem_sample))
    parts.append("</SCENE>")
    return "\n".join(parts) + "\n"


def write(out):
    """Writes the part's scene, the block font, the texts file and the gem's shader under out/data."""
    data = os.path.join(out, "data")
    for folder in ("scenes", "shaders", "texts"):
        os.makedirs(os.path.join(data, folder), exist_ok=True)
    with open(os.path.join(data, "scenes", "banner.txt"), "w", newline="\r\n") as f:
        f.write(scene_text())
    block_font.write(os.path.join(data, "scenes", "font.txt"))
    with open(os.path.join(data, "shaders", "voxels.txt"), "w", newline="\r\n") as f:
        f.write(SHADER)
    with open(os.path.join(data, "texts", "text.txt"), "w", newline="\r\n") as f:
        f.write(TEXTS)
