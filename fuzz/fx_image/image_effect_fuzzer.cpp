// Any bytes as the load text of an image-sequence effect (first line) and its commands (each
// further line, at a growing time), rendered at a few times before, during and after them.
// No display is open, so named pictures fail to load and "_" frames are the ones kept.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3d/device_choice.h"
#include "fx/effect_registry.h"
#include "fx/image_sequence_effect.h"
#include "platform/base/error_box.h"

namespace {

constexpr float kCommandStep = 0.5f;
const float kRenderTimes[] = {-1.0f, 0.0f, 0.25f, 3.0f, 1.0e6f};

int QuietSink(const char*, const char*) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(QuietSink);
    static EffectRegistry registry;
    static ImageEffect effect("IMAGE_00", registry);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t firstLine = text.find('\n');
    const std::string load = text.substr(0, firstLine);
    effect.Load(load.c_str());
    effect.Start(0.0f);
    float time = 0.0f;
    size_t start = firstLine == std::string::npos ? text.size() : firstLine + 1;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string command = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        effect.Command(time, command.c_str());
        time += kCommandStep;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    for (const float t : kRenderTimes) {
        effect.FrameAt(t);
        effect.ColourAt(t);
        effect.Render(t);
    }
    FinishDeviceDrawing();  // this input's drawing, not a later one's, fills now
    effect.Reset();
    effect.Shut();
    return 0;
}
