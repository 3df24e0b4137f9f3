"""The voxel showcase of the sample demo's text part: a ring voxelized again on every frame, in
world space, so that its cubes snap to the grid as it tumbles around the gem of text_scene.py.

The scene repeats the text part's camera, lights and gem (same tracks, so it covers the other
scene's gem exactly) and adds the ring, whose shader is "VOXELIZE" without "STATIC" and whose
colour is its texture factor times the lit vertex colour, so the scene's lights shade the cubes'
faces each by its own turn. Drawn on a layer above the text part, it sets the depth of the gem
and ring again, so the ring passes behind the gem and in front of it.
"""

import math
import os

import sample_scene as s
import text_scene as t

RING_RADIUS = 9.5
TUBE_RADIUS = 1.3
RING, GEM = 700, 701

SHADER = """// The voxel showcase of the sample demo: a ring voxelized again on every frame in world space,
// its cubes a warm gold lit by the scene's lights.
<SHADER>
  <NAME>"VOXELRING"</NAME>
  <VOXELIZE></VOXELIZE>
  <PASS>
    <COLOR><OP>"PO_MODULATE"</OP><ARG1>"PA_TFACTOR"</ARG1><ARG2>"PA_DIFFUSE"</ARG2></COLOR>
    <TFACTORCOLOR><RGB>1.0 0.7 0.25</RGB></TFACTORCOLOR>
  </PASS>
</SHADER>
"""

MATERIALS = [(30, "VOXELRING", -1, -1, (1.0, 1.0, 1.0)), (21, "VOXELGEM", -1, -1, (1.0, 1.0, 1.0))]


def torus(radius, tube, rings, segments):
    positions, faces = [], []
    for i in range(rings):
        a = 2 * math.pi * i / rings
        for j in range(segments):
            b = 2 * math.pi * j / segments
            r = radius + tube * math.cos(b)
            positions.append((r * math.cos(a), r * math.sin(a), tube * math.sin(b)))
    for i in range(rings):
        for j in range(segments):
            p = i * segments + j
            q = ((i + 1) % rings) * segments + j
            p1 = i * segments + (j + 1) % segments
            q1 = ((i + 1) % rings) * segments + (j + 1) % segments
            for tri in ((p, q, q1), (p, q1, p1)):
                ring_centre = (radius * math.cos(2 * math.pi * (i + 0.5) / rings),
                               radius * math.sin(2 * math.pi * (i + 0.5) / rings), 0.0)
                centre = tuple(sum(positions[k][n] for k in tri) / 3 for n in range(3))
                faces.append(s.outward(tri, positions, s.sub(centre, ring_centre), (0, 0, 0)))
    return positions, [], faces


def ring_sample(time):
    """The ring tumbles about two axes at once, around the gem's centre."""
    turn = 2 * math.pi * time / s.LOOP_SECONDS
    tilt = s.q_mul(s.q_axis(0.35 + 0.25 * math.sin(turn), (1.0, 0.0, 0.0)), s.q_axis(turn, (0.0, 0.0, 1.0)))
    return t.gem_sample(time)[0], s.q_mul(s.q_axis(0.5 * turn, (0.0, 1.0, 0.0)), tilt)


def scene_text():
    parts = ["// The sample demo's voxel showcase, made by tools/make_sample_demo (showcase_scene.py).", "<SCENE>",
             "  <SCENEINFO><FRAMERATE>%d</FRAMERATE><AMBIENT>%s</AMBIENT></SCENEINFO>" % (
                 s.FRAME_RATE, s.floats((0.25, 0.25, 0.3)))]
    for material_id, name, diffuse, reflection, colour in MATERIALS:
        parts.append("  <MATERIAL><ID>%d</ID><NAME>\"%s\"</NAME><DIFFUSETEXTUREID>%d</DIFFUSETEXTUREID>"
                     "<REFLECTIONTEXTUREID>%d</REFLECTIONTEXTUREID><DIFFUSECOLOR>%s</DIFFUSECOLOR></MATERIAL>" % (
                         material_id, name, diffuse, reflection, s.floats(colour)))
    parts.append(s.mesh(GEM, "GEM", t.gem_sample(0.0)[0], 0, s.sphere(t.GEM_RADIUS, 5, 8), 21))
    parts.append(s.mesh(RING, "RING", ring_sample(0.0)[0], 0, torus(RING_RADIUS, TUBE_RADIUS, 32, 8), 30))
    parts.append(t.camera_and_lights())
    parts.append(s.posrot_track(GEM, t.gem_sample))
    parts.append(s.posrot_track(RING, ring_sample))
    parts.append("</SCENE>")
    return "\n".join(parts) + "\n"


def write(out):
    """Writes the showcase's scene and its ring's shader under out/data."""
    data = os.path.join(out, "data")
    with open(os.path.join(data, "scenes", "showcase.txt"), "w", newline="\r\n") as f:
        f.write(scene_text())
    with open(os.path.join(data, "shaders", "showcase.txt"), "w", newline="\r\n") as f:
        f.write(SHADER)
