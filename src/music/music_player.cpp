#include "music/music_player.h"

#include <atomic>

#include "platform/audio/bass_api.h"

namespace {

constexpr int kDefaultDevice = -1;
constexpr uint32_t kOutputRate = 44100;
// A MUSICPOS parameter asking for a call at every row of every order.
constexpr uint32_t kEveryRow = 0xFFFFFFFF;
constexpr uint32_t kOrderMask = 0xFFFF;
constexpr uint32_t kRowShift = 16;

HMUSIC g_module = 0;
HSYNC g_sync = 0;
bool g_playing = false;
HSTREAM g_stream = 0;
// Read on the mixing thread: an atomic pointer, so the read is whole (no lock is taken).
std::atomic<MusicSyncListener*> g_listener{nullptr};

// Runs on the audio library's mixing thread.
void OnModulePosition(HSYNC, uint32_t, uint32_t data, uint32_t) {
    MusicSyncListener* listener = g_listener.load(std::memory_order_acquire);
    if (listener) {
        listener->OnMusicPosition(static_cast<int>(data & kOrderMask),
                                  static_cast<int>(data >> kRowShift));
    }
}

// Bytes per second of the stream in its own sample format.
uint32_t StreamBytesPerSecond() {
    uint32_t frequency = 0;
    BASS_ChannelGetAttributes(g_stream, &frequency, nullptr, nullptr);
    const uint32_t flags = BASS_ChannelGetFlags(g_stream);
    const uint32_t channels = (flags & BASS_SAMPLE_MONO) ? 1 : 2;
    const uint32_t sampleBytes = (flags & BASS_SAMPLE_8BITS) ? 1 : 2;
    return channels * sampleBytes * frequency;
}

// Seconds times bytes per second, truncated to 32 bits. A negative time (a script may ask for
// one) seeks to the start and one beyond 32 bits to the last byte, instead of being undefined.
uint32_t SecondsToBytes(uint32_t bytesPerSecond, float seconds) {
    constexpr float kLargestPosition = 4294967040.0f;  // the largest float below 2^32
    const float bytes = static_cast<float>(bytesPerSecond) * seconds;
    if (!(bytes > 0.0f)) return 0;
    if (bytes >= kLargestPosition) return static_cast<uint32_t>(kLargestPosition);
    return static_cast<uint32_t>(bytes);
}

void AttachSync() {
    g_sync = BASS_ChannelSetSync(g_module, BASS_SYNC_MUSICPOS, kEveryRow, OnModulePosition, 0);
}

}  // namespace

int MusicPlayer::Init(void* window) {
    return BASS_Init(kDefaultDevice, kOutputRate, 0, window) == BASS_TRUE ? 0 : -1;
}

int MusicPlayer::Shutdown() {
    BASS_Free();
    g_stream = 0;
    return 0;
}

int MusicPlayer::LoadModule(const void* data, uint32_t size) {
    g_module = BASS_MusicLoad(BASS_TRUE, data, 0, size, 0);
    return g_module == 0 ? -1 : 0;
}

int MusicPlayer::FreeModule() {
    BASS_MusicFree(g_module);
    return 0;
}

int MusicPlayer::PlayModule(bool loop) {
    BASS_Start();
    // Already playing (or paused): letting the module's channel go on is all a resume needs.
    if (g_playing) {
        BASS_ChannelResume(g_module);
        return 0;
    }
    if (!BASS_MusicPlayEx(g_module, 0, loop ? BASS_MUSIC_LOOP : 0, BASS_FALSE)) return -1;
    AttachSync();
    g_playing = true;
    return 0;
}

int MusicPlayer::SetModulePosition(int order, int row, bool loop) {
    if (g_playing) {
        BASS_Stop();
        g_playing = false;
        BASS_ChannelRemoveSync(g_module, g_sync);
    }
    BASS_Start();
    const uint32_t position = (static_cast<uint32_t>(order) & kOrderMask) |
                              ((static_cast<uint32_t>(row) & kOrderMask) << kRowShift);
    if (!BASS_MusicPlayEx(g_module, position, loop ? BASS_MUSIC_LOOP : 0, BASS_FALSE)) return -1;
    AttachSync();
    g_playing = true;
    return 0;
}

int MusicPlayer::StopModule() {
    if (g_playing) {
        BASS_Stop();
        g_playing = false;
        BASS_ChannelRemoveSync(g_module, g_sync);
    }
    return 0;
}

bool MusicPlayer::ModuleIsPlaying() { return g_playing && BASS_ChannelIsActive(g_module) == BASS_ACTIVE_PLAYING; }

void MusicPlayer::SetSyncListener(MusicSyncListener* listener) {
    g_listener.store(listener, std::memory_order_release);
}

int MusicPlayer::LoadStream(const void* data, uint32_t size) {
    // A stream decodes from its caller's block: one no handle reaches any more must not
    // outlive that block unseen.
    if (g_stream != 0) BASS_StreamFree(g_stream);
    g_stream = BASS_StreamCreateFile(BASS_TRUE, data, 0, size, BASS_MP3_SETPOS);
    return g_stream == 0 ? -1 : 0;
}

int MusicPlayer::FreeStream() {
    BASS_StreamFree(g_stream);
    g_stream = 0;
    return 0;
}

int MusicPlayer::PlayStream() {
    BASS_Start();
    if (BASS_StreamPlay(g_stream, BASS_FALSE, 0) != BASS_TRUE) return -1;
    g_playing = true;
    return 0;
}

int MusicPlayer::StopStream() {
    if (g_playing) {
        BASS_Stop();
        g_playing = false;
    }
    return 0;
}

int MusicPlayer::SeekStream(float seconds) {
    if (g_playing) {
        BASS_Stop();
        g_playing = false;
    }
    BASS_Start();
    BASS_StreamGetLength(g_stream);
    const uint32_t bytesPerSecond = StreamBytesPerSecond();
    BASS_ChannelSetPosition(g_stream, SecondsToBytes(bytesPerSecond, seconds));
    g_playing = true;
    BASS_StreamPlay(g_stream, BASS_FALSE, 0);
    return 0;
}

float MusicPlayer::GetStreamTime() {
    const uint32_t position = BASS_ChannelGetPosition(g_stream);
    const uint32_t bytesPerSecond = StreamBytesPerSecond();
    if (bytesPerSecond == 0) return 0.0f;
    return static_cast<float>(position) / static_cast<float>(bytesPerSecond);
}

bool MusicPlayer::StreamIsPlaying() { return g_playing && BASS_ChannelIsActive(g_stream) == BASS_ACTIVE_PLAYING; }

int MusicPlayer::Pause() {
    // Only the script's own music holds: the output and the music-track effects run on, so
    // they stay in step with the clock while the demo is inactive.
    if (g_playing) {
        BASS_ChannelPause(g_module);
        BASS_ChannelPause(g_stream);
    }
    return 0;
}
