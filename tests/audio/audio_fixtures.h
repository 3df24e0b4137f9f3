#pragma once
// Test material made by real tools: tones synthesised by sox and encoded by lame, the same bytes
// on every run, kept in a cache directory of the build tree that every test process shares;
// plus a reader for the WAV files we capture.

#include <cstdint>
#include <string>
#include <vector>

struct Mp3Fixture {
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t frames = 0;   // frames given to the encoder
    std::string path;
    std::vector<uint8_t> bytes;
};

// A sine tone (440 Hz, and 660 Hz on the right channel of stereo files) of frames frames at
// rate and channels, encoded by lame at its default settings. Fails the test when the tools
// fail. The same arguments give the same cached fixture.
const Mp3Fixture& Mp3Tone(uint32_t rate, uint32_t channels, uint32_t frames);
// A square wave of 441 Hz at full scale, clipped by the decoder at both rails: neighbouring
// samples as far apart as 16 bits allow.
const Mp3Fixture& Mp3FullScaleSquare(uint32_t rate, uint32_t channels, uint32_t frames);

// A directory of this test process for generated files, removed when the process ends.
const std::string& FixtureDirectory();

std::vector<uint8_t> ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

struct WavData {
    bool ok = false;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t declaredDataBytes = 0;
    std::vector<int16_t> samples;  // interleaved
};
// Reads a canonical PCM WAV file (as the capture output and sox write it).
WavData ReadWav(const std::string& path);

// Sign changes of one channel of interleaved samples: about twice the tone's frequency per
// second.
uint32_t CountZeroCrossings(const std::vector<int16_t>& samples, uint32_t channels,
                            uint32_t channel);
