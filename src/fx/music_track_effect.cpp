#include "fx/music_track_effect.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "files/whole_file.h"
#include "music/music_file.h"
#include "fx/command_notes.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"

namespace {

constexpr char kMusicDirectory[] = "data/Music/";
constexpr size_t kMusicPathSize = 260;
constexpr size_t kWordSize = 256;
constexpr char kWordSeparators[] = " \t";
// A track started in the frame its FXSTART falls due is already this far into its file.
constexpr float kStartLead = 0.3f;

bool g_keepOutputRunning = false;

const HelpEntry kLoadHelp[] = {{"MP3 filename", "loads music from data/music"}};
const HelpEntry kCommandHelp[] = {{"No commands available", "no commands available"}};

// Copies the word starting at text (after separators) into word; returns what follows it.
const char* NextWord(const char* text, char (&word)[kWordSize]) {
    text += strspn(text, kWordSeparators);
    const size_t length = strcspn(text, kWordSeparators);
    const size_t kept = length < kWordSize - 1 ? length : kWordSize - 1;
    memcpy(word, text, kept);
    word[kept] = '\0';
    return text + length;
}

// The stream's bytes per second in the file's own sample format.
uint32_t BytesPerSecond(HSTREAM stream) {
    uint32_t frequency = 0;
    BASS_ChannelGetAttributes(stream, &frequency, nullptr, nullptr);
    const uint32_t flags = BASS_ChannelGetFlags(stream);
    return ((flags & BASS_SAMPLE_MONO) ? 1 : 2) * ((flags & BASS_SAMPLE_8BITS) ? 1 : 2) *
           frequency;
}

}  // namespace

MusicTrackEffect::MusicTrackEffect(const char* name, EffectRegistry& registry)
    : Effect(name, registry) {}

MusicTrackEffect::~MusicTrackEffect() { Shut(); }

void MusicTrackEffect::FreeData() {
    delete[] data;
    data = nullptr;
    dataSize = 0;
}

int MusicTrackEffect::Load(const char* text) {
    Shut();
    char word[kWordSize];
    const char* rest = NextWord(text ? text : "", word);
    if (strcmp(word, "MP3") != 0) return 0;
    NextWord(rest, word);
    if (ReadFile(word) != 0) return -1;
    flags |= kFlagLoaded;
    // The stream decodes from our block, which lives until Shut has freed the stream.
    stream = BASS_StreamCreateFile(BASS_TRUE, data, 0, static_cast<uint32_t>(dataSize),
                                   BASS_MP3_SETPOS);
    if (stream == 0) FreeData();
    return 0;
}

int MusicTrackEffect::ReadFile(const char* fileName) {
    FreeData();
    char path[kMusicPathSize];
    const int length = snprintf(path, sizeof path, "%s%s", kMusicDirectory, fileName);
    // No name at all, or one too long for the path: there is no such file to open.
    if (fileName[0] == '\0' || length < 0 || static_cast<size_t>(length) >= sizeof path) {
        ErrorBox("Error file not found %s", path);
        return -1;
    }
    WholeFile file;
    if (ReadMusicFile(path, &file) != 0) return -1;
    dataSize = static_cast<int32_t>(file.size);
    data = file.bytes.release();
    return 0;
}

int MusicTrackEffect::Shut() {
    Stop();
    // The stream goes before the block it decodes from.
    if (stream != 0) BASS_StreamFree(stream);
    FreeData();
    flags = 0;
    stream = 0;
    playing = false;
    return 0;
}

int MusicTrackEffect::Start(float time) {
    float offset = GetTime() - time + kStartLead;
    if (offset < 0.0f) offset = 0.0f;
    if (!(flags & kFlagLoaded)) return 0;
    BASS_Start();
    const uint32_t length = BASS_StreamGetLength(stream);
    // Past the end of the file (or of 32 bits) the track starts at its end.
    const double wanted = static_cast<double>(static_cast<float>(BytesPerSecond(stream)) * offset);
    const uint32_t position = wanted >= static_cast<double>(length)
                                  ? length
                                  : static_cast<uint32_t>(wanted);
    BASS_ChannelSetPosition(stream, position);
    BASS_StreamPlay(stream, BASS_FALSE, 0);
    playing = true;
    return 0;
}

int MusicTrackEffect::Stop() {
    if ((flags & kFlagLoaded) && playing) {
        // In play the whole output stops: every other track and the script's music fall
        // silent too. A reload holds this track alone.
        if (g_keepOutputRunning) BASS_ChannelPause(stream);
        else BASS_Stop();
        playing = false;
    }
    return 0;
}

void MusicTrackEffect::KeepOutputRunning(bool on) { g_keepOutputRunning = on; }

int MusicTrackEffect::Reset() {
    Stop();
    return 0;
}

int MusicTrackEffect::Command(float time, const char* text) {
    Effect::Command(time, text);
    NoteUnknownCommandWord(*this, text, "and no other");
    return 0;
}

int32_t MusicTrackEffect::GetLoadHelp(const HelpEntry** table) {
    *table = kLoadHelp;
    return static_cast<int32_t>(sizeof kLoadHelp / sizeof kLoadHelp[0]);
}

int32_t MusicTrackEffect::GetCommandHelp(const HelpEntry** table) {
    *table = kCommandHelp;
    return static_cast<int32_t>(sizeof kCommandHelp / sizeof kCommandHelp[0]);
}
