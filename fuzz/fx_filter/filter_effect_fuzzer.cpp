// Any bytes as the load text of the post-processing filter (first line) and its commands (each
// further line, at a growing time), then its frame hooks at a few times. No display is open,
// so the render targets cannot be made and every pass runs on the target-less paths.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3d/device_choice.h"
#include "fx/effect_registry.h"
#include "fx/filter_effect.h"
#include "platform/base/error_box.h"

namespace {

constexpr float kCommandStep = 0.5f;
constexpr int32_t kCapturedLayers = 8;
const float kFrameTimes[] = {-1.0f, 0.0f, 0.25f, 3.0f, 1.0e6f};

int QuietSink(const char*, const char*) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(QuietSink);
    static EffectRegistry registry;
    static FilterEffect filter("FILTER", registry);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t firstLine = text.find('\n');
    const std::string load = text.substr(0, firstLine);
    filter.Load(load.c_str());
    float time = 0.0f;
    size_t start = firstLine == std::string::npos ? text.size() : firstLine + 1;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string command = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        filter.Command(time, command.c_str());
        time += kCommandStep;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    for (const float t : kFrameTimes) {
        filter.BeginPass(t);
        for (int32_t layer = 0; layer < kCapturedLayers; ++layer) {
            filter.BeginLayer(layer, t);
            filter.EndLayer(layer, t);
        }
        filter.Render(t);
        filter.EndPass(t);
        filter.ColorFadeAt(t);
    }
    FinishDeviceDrawing();  // this input's drawing, not a later one's, fills now
    filter.Reset();
    filter.Shut();
    return 0;
}
