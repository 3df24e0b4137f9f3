#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output_device.h"

namespace {

// The sound libraries under SDL (ALSA above all) print their own lines on stderr when a machine
// has no sound card; we say it once in our words instead, so theirs go to /dev/null meanwhile.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

// About 23 ms per device buffer: low latency without underruns on a loaded machine.
constexpr Uint16 kDeviceBufferFrames = 1024;

class SdlOutput final : public OutputDevice {
public:
    ~SdlOutput() override { Close(); }

    bool Open() override {
        const QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(AudioOutput::kMixRate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(AudioOutput::kMixChannels);
        want.samples = kDeviceBufferFrames;
        want.callback = Callback;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts our format to the device's when they differ.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Close() override {
        if (device_ == 0) return;
        // The device is closed before its subsystem is shut down, and closing it waits for a
        // running callback.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }

private:
    static void Callback(void*, Uint8* stream, int len) {
        // len counts bytes: with two 16-bit channels a frame is 4 bytes, so 4096 bytes ask for
        // 1024 frames.
        const uint32_t frameBytes = AudioOutput::kMixChannels * sizeof(int16_t);
        Mixer::Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / frameBytes);
    }

    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<OutputDevice> MakeSdlOutput() { return std::make_unique<SdlOutput>(); }
