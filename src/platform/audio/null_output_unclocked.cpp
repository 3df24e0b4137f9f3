#include "platform/audio/audio_output.h"
#include "platform/audio/output_device.h"

namespace {

// The silent output of a build without threads (the browser page): nothing mixes behind the
// caller's back, so music positions stand still in a run without sound (the frame mode).
class UnclockedNullOutput final : public OutputDevice {
public:
    bool Open() override { return true; }
    void Close() override {}
};

}  // namespace

std::unique_ptr<OutputDevice> MakeNullOutput() { return std::make_unique<UnclockedNullOutput>(); }
