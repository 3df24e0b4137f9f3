#pragma once
// A piece of the demo's music: an MP3 file read whole into memory at load and played as a
// stream of the audio library from the moment its FXSTART falls due. Started late (after the
// time line was restarted further on), it begins at the matching point of the file.

#include <cstdint>

#include "fx/effect.h"
#include "platform/audio/bass_api.h"

class MusicTrackEffect final : public Effect {
public:
    explicit MusicTrackEffect(const char* name,
                              EffectRegistry& registry = EffectRegistry::Program());
    ~MusicTrackEffect() override;

    // "MP3 <file>" reads data/Music/<file>; any other first word loads nothing.
    int Load(const char* text) override;
    int Shut() override;
    int Start(float time) override;
    int Stop() override;
    int Reset() override;
    int Command(float time, const char* text) override;
    int32_t GetLoadHelp(const HelpEntry** table) override;
    int32_t GetCommandHelp(const HelpEntry** table) override;

    // While on, a track that stops holds its own channel only, instead of the whole output:
    // a reload of the script stops and starts its effects while the music plays on.
    static void KeepOutputRunning(bool on);

    // Set once Load has read the file.
    static constexpr int32_t kFlagLoaded = 1;

    int32_t dataSize = 0;
    uint8_t* data = nullptr;
    int32_t flags = 0;
    HSTREAM stream = 0;
    bool playing = false;

private:
    int ReadFile(const char* fileName);
    void FreeData();
};
