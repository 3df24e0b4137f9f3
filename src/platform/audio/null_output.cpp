#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output_device.h"

namespace {

// How often the silent output catches up with the wall clock.
constexpr std::chrono::milliseconds kTickPeriod{10};
constexpr uint32_t kScratchFrames = 2048;

// Mixes and drops the sound as fast as a device would play it, so that positions and module
// syncs move on as they would with a sound card.
class NullOutput final : public OutputDevice {
public:
    ~NullOutput() override { Close(); }

    bool Open() override {
        stop_ = false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void Close() override {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void Run() {
        std::vector<int16_t> scratch(kScratchFrames * AudioOutput::kMixChannels);
        const auto start = std::chrono::steady_clock::now();
        uint64_t mixed = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, kTickPeriod, [this] { return stop_; });
            if (stop_) break;
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const uint64_t target = static_cast<uint64_t>(elapsed * AudioOutput::kMixRate);
            while (mixed < target) {
                const uint32_t n =
                    static_cast<uint32_t>(std::min<uint64_t>(target - mixed, kScratchFrames));
                Mixer::Mix(scratch.data(), n);
                mixed += n;
            }
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace

std::unique_ptr<OutputDevice> MakeNullOutput() { return std::make_unique<NullOutput>(); }
