#!/usr/bin/env bash
# Regenerates the music fuzzer's seeds: short MP3s per MPEG version from sox and lame, and
# one tiny module per tracker format from the tests' module writer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sox -V1 -r 44100 -n -r 44100 -c 2 -b 16 "$tmp/a.wav" synth 0.1 sine 440 sine 660
lame --quiet "$tmp/a.wav" "$here/tone_44100_stereo.mp3"
sox -V1 -r 22050 -n -r 22050 -c 1 -b 16 "$tmp/b.wav" synth 0.1 sine 440
lame --quiet -b 64 "$tmp/b.wav" "$here/tone_22050_mono.mp3"
# Full scale at a rate the mixer resamples with fractions near 1: neighbours far apart.
sox -V1 -r 11025 -n -r 11025 -c 1 -b 16 "$tmp/c.wav" synth 0.1 square 441
lame --quiet -b 64 "$tmp/c.wav" "$here/square_11025_mono.mp3"

cat > "$tmp/seeds.cpp" <<'CPP'
#include <cstdio>
#include <string>
#include "module_writer.h"
int main(int, char** argv) {
    for (ModuleFormat f : {ModuleFormat::Mod, ModuleFormat::S3m, ModuleFormat::Xm, ModuleFormat::It}) {
        const auto bytes = WriteModule(f, SongShape{2, 1, 125});
        const std::string path = std::string(argv[1]) + "/song." + ModuleFormatName(f);
        FILE* out = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
}
CPP
g++ -std=c++20 -I"$root/tests/audio" "$tmp/seeds.cpp" "$root/tests/audio/module_writer.cpp" -o "$tmp/seeds"
"$tmp/seeds" "$here"
