// Cost of one second of mixed sound: MP3 decoding (at the mixer's rate and resampled), a
// tracker module, and all of them together as a demo plays them. Each iteration mixes one
// second (44100 frames) on the capture output, so the time per iteration is the share of one
// core the music takes. The module plays eight voices with a new note on every row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "module_writer.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/bass_api.h"

namespace {

constexpr uint32_t kSecond = 44100;

// A ten-second chord encoded by lame; empty when the tools are missing.
std::vector<uint8_t> EncodeTone(uint32_t rate, uint32_t channels) {
    const std::string stem = "/tmp/tessaly_music_bench_" + std::to_string(rate) + "_" + std::to_string(channels);
    const std::string command = "sox -V1 -r " + std::to_string(rate) + " -n -r " + std::to_string(rate) +
                                " -c " + std::to_string(channels) + " -b 16 " + stem +
                                ".wav synth 10 sine 440 sine 660 sine 550 vol 0.3 && lame --quiet " +
                                stem + ".wav " + stem + ".mp3";
    std::vector<uint8_t> bytes;
    if (system(command.c_str()) != 0) return bytes;
    FILE* f = fopen((stem + ".mp3").c_str(), "rb");
    if (!f) return bytes;
    uint8_t chunk[65536];
    size_t n = 0;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    return bytes;
}

const std::vector<uint8_t>& CdTone() {
    static const std::vector<uint8_t> bytes = EncodeTone(44100, 2);
    return bytes;
}
const std::vector<uint8_t>& LowTone() {
    static const std::vector<uint8_t> bytes = EncodeTone(22050, 1);
    return bytes;
}
const std::vector<uint8_t>& Song() {
    static const std::vector<uint8_t> bytes = WriteModule(ModuleFormat::It, SongShape{8, 3, 125, 8});
    return bytes;
}

void PlayLoopingStream(const std::vector<uint8_t>& bytes) {
    const HSTREAM s = BASS_StreamCreateFile(BASS_TRUE, bytes.data(), 0, static_cast<uint32_t>(bytes.size()), 0);
    BASS_StreamPlay(s, BASS_FALSE, BASS_SAMPLE_LOOP);
}

void PlayLoopingSong() {
    const HMUSIC m = BASS_MusicLoad(BASS_TRUE, Song().data(), 0, static_cast<uint32_t>(Song().size()), 0);
    BASS_ChannelSetSync(m, BASS_SYNC_MUSICPOS, 0xFFFFFFFF, [](HSYNC, uint32_t, uint32_t, uint32_t) {}, 0);
    BASS_MusicPlayEx(m, 0, BASS_MUSIC_LOOP, BASS_FALSE);
}

template <typename F>
void MixSeconds(benchmark::State& state, F play) {
    if (CdTone().empty() || LowTone().empty()) {
        state.SkipWithError("sox or lame failed");
        return;
    }
    AudioOutput::Select(AudioOutputKind::Capture, nullptr);
    BASS_Init(-1, kSecond, 0, nullptr);
    play();
    for (auto _ : state) AudioOutput::CaptureFrames(kSecond);
    BASS_Free();
    AudioOutput::ClearSelection();
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Silence(benchmark::State& state) { MixSeconds(state, [] {}); }
void BM_Mp3AtMixRate(benchmark::State& state) { MixSeconds(state, [] { PlayLoopingStream(CdTone()); }); }
void BM_Mp3Resampled(benchmark::State& state) { MixSeconds(state, [] { PlayLoopingStream(LowTone()); }); }
void BM_Module(benchmark::State& state) { MixSeconds(state, [] { PlayLoopingSong(); }); }
void BM_TwoMp3sAndAModule(benchmark::State& state) {
    MixSeconds(state, [] {
        PlayLoopingStream(CdTone());
        PlayLoopingStream(LowTone());
        PlayLoopingSong();
    });
}

BENCHMARK(BM_Silence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp3AtMixRate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp3Resampled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Module)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoMp3sAndAModule)->Unit(benchmark::kMillisecond);

}  // namespace
