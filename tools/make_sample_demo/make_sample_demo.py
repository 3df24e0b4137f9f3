#!/usr/bin/env python3
"""Makes the bundled sample demo (demos/sample) from procedural sources.

Pictures are computed here and written as Targa files (sprites with alpha) or, through
ImageMagick's convert, as JPEG backgrounds; the tune is synthesised with sox and encoded to
MP3 with lame. The script shows every blend mode of the image-sequence effect, velocities and
fades, over about a minute of music, and the post-processing filter: its background colour, colour
fades and a few of its distortions, and a 3D part (sample_scene.py): a keyframed hierarchy with
two cameras, lights, fog, a textured material and a scripted chrome shader, shaken and morphed by
the script on the beat; then a text part (text_scene.py): a 3D text in a block font
(block_font.py) fading in letter by letter on a moving ribbon, a gem drawn as unit cubes by the
voxelizer and a voxel showcase (showcase_scene.py); and a model imported by the engine's own
`tessaly scene import` (model_scene.py: the binary is $TESSALY or build/release/src/app/tessaly). Run it again after changing it and commit the result:

    tools/make_sample_demo/make_sample_demo.py [OUTPUT_DIR]   (default: demos/sample)

The debug font (data/textures/debug_00.tga) is made by the materials tools and left alone.
"""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import model_scene
import sample_scene
import showcase_scene
import text_scene

WIDTH, HEIGHT = 640, 480
BPM = 120
BEAT = 60.0 / BPM
BARS = 30  # 30 bars of 4 beats at 120 bpm: one minute
SONG_SECONDS = BARS * 4 * BEAT


def write_tga(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); writes an uncompressed 32-bit top-down Targa."""
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((b, g, r, a))
    # Image type 2 (true colour), 32 bits, descriptor: 8 alpha bits, origin top-left.
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    with open(path, "wb") as f:
        f.write(header + bytes(rows))


def write_jpeg(path, width, height, pixel, work):
    """Writes the picture through a binary PPM and ImageMagick's convert."""
    ppm = os.path.join(work, "picture.ppm")
    with open(ppm, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height))
        data = bytearray()
        for y in range(height):
            for x in range(width):
                data += bytes(pixel(x, y)[:3])
        f.write(bytes(data))
    subprocess.run(["convert", ppm, "-quality", "85", path], check=True)


def clamp(v):
    return max(0, min(255, int(v)))


def plasma(phase):
    def pixel(x, y):
        u, v = x / WIDTH, y / HEIGHT
        a = math.sin(u * 9.0 + phase) + math.sin(v * 7.0 - phase * 1.3)
        b = math.sin((u + v) * 6.0 + phase * 0.7) + math.sin(math.hypot(u - 0.5, v - 0.5) * 14.0 - phase)
        return (clamp(60 + 50 * a), clamp(30 + 40 * b), clamp(120 + 60 * math.sin(a + b)), 255)
    return pixel


def rings(size, phase):
    def pixel(x, y):
        d = math.hypot(x - size / 2, y - size / 2) / (size / 2)
        if d >= 1.0:
            return (0, 0, 0, 0)
        wave = 0.5 + 0.5 * math.cos(d * 18.0 - phase)
        edge = 1.0 - d
        return (clamp(255 * wave), clamp(180 * wave * edge + 40), clamp(90 * edge), clamp(255 * edge * 1.5))
    return pixel


def stripes(width, height):
    def pixel(x, y):
        on = ((x + y) // 16) % 2 == 0
        return (90, 110, 40, 255) if on else (0, 0, 0, 255)
    return pixel


def checker(size):
    def pixel(x, y):
        on = ((x // 32) + (y // 32)) % 2 == 0
        shade = 255 if on else 150
        return (shade, clamp(shade * 0.8), clamp(shade * 0.6), 255)
    return pixel


def disc(size):
    def pixel(x, y):
        d = math.hypot(x - size / 2, y - size / 2) / (size / 2)
        return (255, 255, 255, 255 if d < 0.95 else (clamp(255 * (1.0 - d) * 20) if d < 1.0 else 0))
    return pixel


# A blocky 5x7 lettering for the title picture.
LETTERS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
}


TITLE_TEXT, TITLE_CELL = "TESSALY", 8
# The title's picture ends with one letter gap; its ink is centred on the 640 pixel screen.
TITLE_X = (WIDTH - (len(TITLE_TEXT) * 6 - 1) * TITLE_CELL) // 2


def title(text, cell):
    width = len(text) * 6 * cell
    height = 9 * cell

    def pixel(x, y):
        index, column = divmod(x // cell, 6)
        row = y // cell - 1
        if 0 <= row < 7 and column < 5 and index < len(text):
            if LETTERS[text[index]][row][column] == "#":
                t = y / height
                return (clamp(255 - 60 * t), clamp(200 - 120 * t), clamp(80 + 150 * t), 255)
        return (0, 0, 0, 0)
    return width, height, pixel


NOTES = {"A2": 110.0, "C3": 130.81, "D3": 146.83, "E3": 164.81, "F2": 87.31, "G2": 98.0,
         "A3": 220.0, "C4": 261.63, "D4": 293.66, "E4": 329.63, "F4": 349.23, "G4": 392.0,
         "A4": 440.0, "B4": 493.88, "C5": 523.25, "E5": 659.26}

# Chords of the tune, one per bar: (bass note, arpeggio notes).
PROGRESSION = [("A2", ["A3", "C4", "E4", "A4"]), ("F2", ["A3", "C4", "F4", "A4"]),
               ("C3", ["C4", "E4", "G4", "C5"]), ("G2", ["B4", "D4", "G4", "B4"])]


def make_tune(path, work):
    melody, bass = [], []
    for bar in range(BARS):
        root, chord = PROGRESSION[bar % len(PROGRESSION)]
        pattern = [0, 1, 2, 3, 2, 1, 2, 3] if bar % 8 < 4 else [3, 2, 1, 0, 1, 2, 3, 2]
        for step in pattern:
            note = chord[step]
            if bar >= 24 and step == 3:
                note = "E5"
            melody += ["synth", "%.3f" % (BEAT / 2), "pluck", "%.2f" % NOTES[note], ":"]
        for _ in range(4):
            bass += ["synth", "%.3f" % BEAT, "square", "%.2f" % NOTES[root], "fade", "0", "%.3f" % BEAT,
                     "%.3f" % (BEAT * 0.6), ":"]
    melody_wav = os.path.join(work, "melody.wav")
    bass_wav = os.path.join(work, "bass.wav")
    mix_wav = os.path.join(work, "tune.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", melody_wav] + melody[:-1], check=True)
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", bass_wav] + bass[:-1] + ["vol", "0.25"], check=True)
    subprocess.run(["sox", "-m", melody_wav, bass_wav, mix_wav, "reverb", "30", "fade", "0", "%.2f" % SONG_SECONDS,
                    "3", "norm", "-1"], check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", mix_wav, path], check=True)


SCRIPT = """// The sample demo of Tessaly, made by tools/make_sample_demo/make_sample_demo.py.
// Every picture and the tune are computed by the generator; run it again to remake them.
// SYNCTIME t holds the script until t seconds of demo time.

FXLOAD MP301 MP3 tune.mp3
FXLOAD IMAGE_00 4 0.5 sky_0 sky_1 sky_2 sky_3
FXLOAD IMAGE_01 1 1 title
FXLOAD IMAGE_02 2 0.25 ring_a ring_b
FXLOAD IMAGE_03 1 1 stripes
FXLOAD IMAGE_04 1 1 checker
FXLOAD IMAGE_05 2 0.5 disc _
FXLOAD FILTER RENDERTARGET
FXLOAD ESCENA_00 SAMPLE.TXT
FXLOAD ESCENA_01 BANNER.TXT
FXLOAD ESCENA_02 SHOWCASE.TXT
FXLOAD ESCENA_03 HEFFALUMP.TXT
FXLOAD FONT_00 FONT.TXT
FXLOAD TEXT_00

// The music and the sky behind everything: the frame rises out of black over a deep blue
// background while the sky fades in.
FXCOMMAND FILTER BACKGROUND 0.05 0.05 0.25
FXCOMMAND FILTER FADEIN 3 0 0 0
FXSTART MP301
FXCOMMAND IMAGE_00 LAYER 0
FXCOMMAND IMAGE_00 FADEIN 2
FXSTART IMAGE_00
SYNCTIME 2

// The title falls in from above and fades in (normal blend, velocity).
FXCOMMAND IMAGE_01 LAYER 10
FXCOMMAND IMAGE_01 POSITIONALL %(title_x)d -120
FXCOMMAND IMAGE_01 VELOCITY 0 60
FXCOMMAND IMAGE_01 FADEIN 2
FXSTART IMAGE_01
SYNCTIME 6
FXCOMMAND IMAGE_01 VELOCITY 0 0
SYNCTIME 8

// A white flash on the bar, then additive rings sweep across.
FXCOMMAND FILTER FADEIN 1 1 1 1
FXCOMMAND IMAGE_02 LAYER 5
FXCOMMAND IMAGE_02 BLEND ADDITIVE
FXCOMMAND IMAGE_02 POSITIONALL -256 112
FXCOMMAND IMAGE_02 VELOCITY 80 0
FXSTART IMAGE_02
SYNCTIME 16
FXCOMMAND IMAGE_01 FADEOUT 2

// Subtractive stripes darken the sky.
FXCOMMAND IMAGE_03 LAYER 3
FXCOMMAND IMAGE_03 BLEND SUBSTRACTIVE
FXCOMMAND IMAGE_03 POSITIONALL 0 0
FXCOMMAND IMAGE_03 FADEIN 3
FXSTART IMAGE_03
SYNCTIME 20
FXCOMMAND FILTER UNDERWATER FADEIN 2 1.5 0.01
SYNCTIME 24
FXCOMMAND FILTER UNDERWATER FADEOUT 2 1.5 0.01
FXSTOP IMAGE_01
FXCOMMAND IMAGE_03 FADEOUT 2

// The 3D part rises behind the images: a spinning hub carries a chrome planet and its moon
// over a tiled floor in fog, seen by the wide camera as it zooms.
FXCOMMAND ESCENA_00 LAYER 2
FXCOMMAND ESCENA_00 FOG ON 0.9 1.0 0.05 0.05 0.25
FXSTART ESCENA_00

// A multiplied checker board drifts up.
FXCOMMAND IMAGE_04 LAYER 4
FXCOMMAND IMAGE_04 BLEND MULTIPLY
FXCOMMAND IMAGE_04 POSITIONALL 192 480
FXCOMMAND IMAGE_04 VELOCITY 0 -50
FXSTART IMAGE_04
SYNCTIME 28
// The camera shakes on the bar and settles over it.
FXCOMMAND ESCENA_00 NOISE 0.8 0.8 0.4 2
SYNCTIME 32
FXSTOP IMAGE_03
FXCOMMAND FILTER LENS FADEIN 4 0.8 3
// Cut to the close camera circling the hub while the scene shrinks into the top-right quarter.
FXCOMMAND ESCENA_00 CAMERA CAMERA02
FXCOMMAND ESCENA_00 VIEWPORTMORPH 320 0 320 240 2

// An inverting disc blinks over the rings.
FXCOMMAND IMAGE_05 LAYER 12
FXCOMMAND IMAGE_05 BLEND INVERT
FXCOMMAND IMAGE_05 POSITIONALL 256 176
FXSTART IMAGE_05
SYNCTIME 36
// Back to the wide camera, full screen again.
FXCOMMAND ESCENA_00 CAMERA CAMERA01
FXCOMMAND ESCENA_00 VIEWPORTMORPH 0 0 640 480 2
SYNCTIME 40
FXSTOP IMAGE_04
FXSTOP IMAGE_05
FXSTOP ESCENA_00

// A 3D text in the block font fades in letter by letter on a swaying ribbon (the texts file's
// GREETING: two lines, the second in two colours) above a gem that the voxelizer draws as
// unit cubes.
FXCOMMAND ESCENA_01 LAYER 2
FXSTART ESCENA_01
FXCOMMAND TEXT_00 LAYER 3
FXCOMMAND TEXT_00 SETFONT FONT_00
FXCOMMAND TEXT_00 SETTARGET ESCENA_01 RIBBON
FXCOMMAND TEXT_00 SETTEXT GREETING
FXCOMMAND TEXT_00 SETSCALE 0.4
FXCOMMAND TEXT_00 FADEIN 3
FXSTART TEXT_00
SYNCTIME 45
// The voxel showcase: a gold ring of cubes, voxelized again on every frame, tumbles around
// the gem.
FXCOMMAND ESCENA_02 LAYER 11
FXSTART ESCENA_02
SYNCTIME 48
FXSTOP ESCENA_02
FXCOMMAND TEXT_00 FADEOUT 2

// The title comes back out of a blur at the top, above the text, while the rings turn back the
// way they came.
FXCOMMAND FILTER BLUR FADEIN 2 1
FXCOMMAND IMAGE_02 VELOCITY -80 0
FXCOMMAND IMAGE_01 POSITIONALL %(title_x)d 20
FXCOMMAND IMAGE_01 BLEND NORMAL
FXCOMMAND IMAGE_01 FADEIN 2
FXSTART IMAGE_01
SYNCTIME 50
// The text has faded out: its scene gives way to the imported model, lit by its own lights and
// seen by a turntable camera, under the title.
FXSTOP TEXT_00
FXSTOP ESCENA_01
FXCOMMAND ESCENA_03 LAYER 2
FXCOMMAND ESCENA_03 CAMERA ORBIT
FXSTART ESCENA_03
SYNCTIME 52
FXCOMMAND IMAGE_00 FADEOUT 6
FXCOMMAND IMAGE_01 FADEOUT 6
FXCOMMAND IMAGE_02 FADEOUT 4
SYNCTIME 56
// Everything fades to black with the last bars.
FXCOMMAND FILTER FADEOUT 4 0 0 0
SYNCTIME 60
FXSTOP IMAGE_00
FXSTOP IMAGE_01
FXSTOP IMAGE_02
FXSTOP ESCENA_03
FXSTOP MP301
"""


def tessaly_binary(root):
    """The engine that imports the model: $TESSALY, else the optimised build of this tree."""
    binary = os.environ.get("TESSALY") or os.path.join(root, "build", "release", "src", "app", "tessaly")
    if not os.access(binary, os.X_OK):
        sys.exit("make_sample_demo: no tessaly binary at %s (build it, or set TESSALY)" % binary)
    return os.path.abspath(binary)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "demos", "sample")
    images = os.path.join(out, "data", "images")
    music = os.path.join(out, "data", "Music")
    # One "data" directory holds everything, the script too: the engine asks for "Data/script.txt"
    # and finds it there through the file system's case-insensitive fallback.
    for directory in (images, music, os.path.join(out, "data", "textures")):
        os.makedirs(directory, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for i in range(4):
            write_jpeg(os.path.join(images, "sky_%d.jpg" % i), WIDTH, HEIGHT, plasma(i * 0.8), work)
        w, h, pixel = title(TITLE_TEXT, TITLE_CELL)
        write_tga(os.path.join(images, "title.tga"), w, h, pixel)
        write_tga(os.path.join(images, "ring_a.tga"), 256, 256, rings(256, 0.0))
        write_tga(os.path.join(images, "ring_b.tga"), 256, 256, rings(256, math.pi))
        # Full screen, so the stripes darken the whole sky rather than one corner of it.
        write_jpeg(os.path.join(images, "stripes.jpg"), WIDTH, HEIGHT, stripes(WIDTH, HEIGHT), work)
        write_tga(os.path.join(images, "checker.tga"), 256, 256, checker(256))
        write_tga(os.path.join(images, "disc.tga"), 128, 128, disc(128))
        make_tune(os.path.join(music, "tune.mp3"), work)
    sample_scene.write(out, write_tga)
    text_scene.write(out)
    showcase_scene.write(out)
    model_scene.write(out, tessaly_binary(root))
    with open(os.path.join(out, "data", "script.txt"), "w", newline="\r\n") as f:
        f.write(SCRIPT % {"title_x": TITLE_X})
    print("sample demo written to", out)


if __name__ == "__main__":
    if not shutil.which("sox") or not shutil.which("lame") or not shutil.which("convert"):
        sys.exit("make_sample_demo: needs sox, lame and convert (scripts/install-deps.sh)")
    main()
