"""The imported model of the sample demo: the "heffalump" of the Open Asset Import Library's test
models (Debian package assimp-testmodels, SIB/heffalump.sib, made by Richard Mitton and released
into the public domain), brought in by the engine's own importer:

    tessaly scene import /usr/share/assimp/models/SIB/heffalump.sib data/scenes/heffalump.txt

run inside the demo directory. The model carries its own three lights (a warm directional key, a
dim omni under the belly and a white omni); the import keeps them. This module then adds what a
turntable shot needs: a camera ("ORBIT") circling the model once every LOOP_SECONDS, and a soft
front light that turns with it, so that the side the camera sees is never left in the dark.
"""

import math
import os
import subprocess

import sample_scene as s

MODEL = "/usr/share/assimp/models/SIB/heffalump.sib"
SCENE = "heffalump.txt"
FRAME_RATE = 30            # the import writes 30 samples a second; added tracks follow it
LOOP_SECONDS = 16.0        # one turn of the camera
SAMPLES = int(FRAME_RATE * LOOP_SECONDS) + 1
ORBIT, FILL = 900, 901
TARGET = (0.0, 0.0, 1.3)   # the heffalump's chest, over the middle of its ground plate


def orbit_sample(t):
    turn = 2 * math.pi * t / LOOP_SECONDS + 0.9
    position = (17.0 * math.sin(turn), 17.0 * math.cos(turn), 6.0 + 0.8 * math.sin(turn * 2))
    return position, s.camera_rotation(position, TARGET)


def fill_sample(t):
    position, q = orbit_sample(t)
    return (position[0], position[1], position[2] + 6.0), q


def track(owner, sample):
    values = []
    for n in range(SAMPLES):
        position, q = sample(n / FRAME_RATE)
        values += list(position) + list(s.text_rotation(q))
    return ("<CONTROLLER><TYPE>\"POSROT\"</TYPE><OWNERID>%d</OWNERID>\n<DATA><SAMPLES>%s</SAMPLES></DATA>\n"
            "</CONTROLLER>\n" % (owner, s.floats(values)))


def additions():
    position, _ = orbit_sample(0.0)
    return "\n".join([
        "// Added by tools/make_sample_demo (model_scene.py): the turntable camera and a fill light.",
        s.camera(ORBIT, "ORBIT", position, TARGET, 48.0),
        s.light(FILL, "OMNI", fill_sample(0.0)[0], (0.55, 0.55, 0.6)),
        track(ORBIT, orbit_sample) + track(FILL, fill_sample)])


def write(out, tessaly):
    """Imports the model into out/data/scenes with the tessaly binary, then adds the camera and
    the fill light to the scene text."""
    scenes = os.path.join(out, "data", "scenes")
    os.makedirs(scenes, exist_ok=True)
    subprocess.run([tessaly, "scene", "import", MODEL, os.path.join("data", "scenes", SCENE)], cwd=out,
                   check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(scenes, SCENE)
    with open(path, encoding="latin-1", newline="") as f:
        text = f.read()
    end = text.rindex("</SCENE>")
    newline = "\r\n" if "\r\n" in text else "\n"
    text = text[:end] + additions().replace("\n", newline) + newline + text[end:]
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(text)
