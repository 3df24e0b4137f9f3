#include "audio_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <unistd.h>

#include "files/temp_tree.h"

namespace {

std::string TempBase() {
    const char* base = getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// Encoded tones shared by every test process (ctest runs each test in its own), so that each
// is encoded once per build tree rather than once per test. The cache lives in the build tree:
// a fixture made by an older recipe or tool must not outlive a fresh build.
const std::string& CacheDirectory() {
    static const std::string directory = [] {
#ifdef TESSALY_TEST_FIXTURE_CACHE
        const std::string path = std::string(TESSALY_TEST_FIXTURE_CACHE) + "/audio-v2";
#else
        const std::string path = TempBase() + "/tessaly-audio-cache-v2-" + std::to_string(getuid());
#endif
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        return path;
    }();
    return directory;
}

}  // namespace

const std::string& FixtureDirectory() {
    // Removed with the process's statics, when the tests are done with it.
    static const TempTree tree;
    static const std::string directory = tree.Root().string();
    return directory;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t chunk[65536];
    size_t n = 0;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

namespace {

// sox synthesises the waveform (synth arguments after the length, then effects), lame encodes
// it at its default settings; the result is cached under its name. sox runs without dither and
// in its repeatable mode, so the same arguments give the same bytes on every machine.
const Mp3Fixture& Mp3Synth(const std::string& name, uint32_t rate, uint32_t channels, uint32_t frames,
                           const std::string& synth) {
    static std::map<std::string, std::unique_ptr<Mp3Fixture>> cache;
    auto& slot = cache[name];
    if (slot) return *slot;
    slot = std::make_unique<Mp3Fixture>();
    Mp3Fixture& f = *slot;
    f.rate = rate;
    f.channels = channels;
    f.frames = frames;
    const std::string cached = CacheDirectory() + "/" + name;
    f.path = cached + ".mp3";
    // The MP3 is moved in last, so its presence means both files are complete.
    if (access(f.path.c_str(), R_OK) != 0) {
        const std::string stem = FixtureDirectory() + "/" + name;
        // The rate goes to the synthesiser too, or it makes 48000 Hz and sox resamples.
        const std::string sox = "sox -R -D -V1 -r " + std::to_string(rate) + " -n -r " +
                                std::to_string(rate) + " -c " + std::to_string(channels) +
                                " -b 16 " + stem + ".wav synth " + std::to_string(frames) + "s " + synth;
        // Low rates get a bitrate whose frames have room for the encoder's gapless tag (at
        // lame's default of 32 kbit/s a 22050 Hz frame is too small, and the tag is left out).
        constexpr uint32_t kLowRate = 32000;
        const std::string bitrate = rate < kLowRate ? " -b 64" : "";
        const std::string lame = "lame --quiet" + bitrate + " " + stem + ".wav " + stem + ".mp3";
        EXPECT_EQ(system(sox.c_str()), 0) << sox;
        EXPECT_EQ(system(lame.c_str()), 0) << lame;
        std::error_code ignored;
        std::filesystem::rename(stem + ".wav", cached + ".wav", ignored);
        std::filesystem::rename(stem + ".mp3", f.path, ignored);
    }
    f.bytes = ReadBytes(f.path);
    EXPECT_FALSE(f.bytes.empty()) << f.path;
    return f;
}

std::string ShapeName(const char* kind, uint32_t rate, uint32_t channels, uint32_t frames) {
    return std::string(kind) + "_" + std::to_string(rate) + "_" + std::to_string(channels) + "_" +
           std::to_string(frames);
}

}  // namespace

const Mp3Fixture& Mp3Tone(uint32_t rate, uint32_t channels, uint32_t frames) {
    const std::string tones = channels == 2 ? "sine 440 sine 660" : "sine 440";
    return Mp3Synth(ShapeName("tone", rate, channels, frames), rate, channels, frames, tones + " vol 0.4");
}

const Mp3Fixture& Mp3FullScaleSquare(uint32_t rate, uint32_t channels, uint32_t frames) {
    const std::string squares = channels == 2 ? "square 441 square 441" : "square 441";
    return Mp3Synth(ShapeName("square", rate, channels, frames), rate, channels, frames, squares);
}

WavData ReadWav(const std::string& path) {
    WavData w;
    const std::vector<uint8_t> b = ReadBytes(path);
    constexpr size_t kHeader = 44;
    if (b.size() < kHeader || memcmp(b.data(), "RIFF", 4) != 0 || memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return w;
    }
    memcpy(&w.channels, b.data() + 22, 2);
    memcpy(&w.rate, b.data() + 24, 4);
    memcpy(&w.bits, b.data() + 34, 2);
    memcpy(&w.declaredDataBytes, b.data() + 40, 4);
    w.samples.resize((b.size() - kHeader) / 2);
    memcpy(w.samples.data(), b.data() + kHeader, w.samples.size() * 2);
    w.ok = memcmp(b.data() + 36, "data", 4) == 0;
    return w;
}

uint32_t CountZeroCrossings(const std::vector<int16_t>& samples, uint32_t channels,
                            uint32_t channel) {
    // Hysteresis: the encoder's near-silent lead-in and tail must not count.
    constexpr int kThreshold = 1000;
    uint32_t crossings = 0;
    bool positive = false;
    bool started = false;
    for (size_t i = channel; i < samples.size(); i += channels) {
        if (samples[i] > -kThreshold && samples[i] < kThreshold) continue;
        const bool now = samples[i] > 0;
        if (started && now != positive) ++crossings;
        positive = now;
        started = true;
    }
    return crossings;
}
