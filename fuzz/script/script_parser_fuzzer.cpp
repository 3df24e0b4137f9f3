// Parses any bytes as a timeline script against a few effects, then runs the start-up
// restarts and some frames of it, drawing each frame, and unloads it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fx/effect.h"
#include "fx/effect_registry.h"
#include "fx/frame_passes.h"
#include "platform/base/demo_time.h"
#include "platform/base/error_box.h"
#include "script/script_parser.h"
#include "script/script_runtime.h"

namespace {

constexpr int kFrames = 8;
// With kFrames this gives frame times 0, 0.75 and so on up to 5.25.
constexpr float kFrameStep = 0.75f;

class FuzzEffect final : public Effect {
public:
    // The given value comes back from each Render call, so the effects below can return both 0 and
    // 1.
    FuzzEffect(const char* effectName, EffectRegistry& registry, int renderResult)
        : Effect(effectName, registry), renderResult_(renderResult) {}
    int Load(const char*) override { return 0; }
    int Shut() override { return 0; }
    int Start(float) override { return 0; }
    int Stop() override { return 0; }
    int Reset() override { return 0; }
    int Render(float) override { return renderResult_; }

private:
    int renderResult_;
};

int QuietSink(const char*, const char*) { return 1; }

// Restarts the script and takes a single step at t. The time must be set before Step, and catch-up
// goes off again so that the frames drawn later run without it.
void RunTo(float t) {
    ScriptRuntime::Reset();
    ScriptRuntime::SetCatchUp(true);
    SetTime(t);
    ScriptRuntime::Step();
    ScriptRuntime::SetCatchUp(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessageSink(QuietSink);
    // The effects take the registry in their constructors, so it is declared first; statics are
    // destroyed in reverse order, so it also outlives them.
    static EffectRegistry registry;
    static FuzzEffect scene("ESCENA_00", registry, 1);
    static FuzzEffect image("IMAGE_00", registry, 0);
    static FuzzEffect filter("FILTER", registry, 1);
    static FuzzEffect text("TEXT_00", registry, 1);

    std::vector<char> script(data, data + size);
    // Parse is given no length, so the text needs a terminator; an empty input becomes an empty
    // script.
    script.push_back('\0');
    // The two option bits come from the input too, so every combination is reached.
    const bool loop = size > 0 && (data[0] & 1);
    // This byte is also the script's first character: 'A' (0x41) turns loop on and leaves
    // preloaded off.
    const bool preloaded = size > 0 && (data[0] & 2);
    if (ScriptParser::Parse(script.data(), loop, preloaded, registry) == 0) {
        RunTo(-1.0f);
        RunTo(0.0f);
        for (int frame = 0; frame < kFrames; ++frame) {
            SetTime(static_cast<float>(frame) * kFrameStep);
            // A result other than 1 ends the run before this frame is drawn.
            if (ScriptRuntime::Step() != 1) break;
            BeginFramePass(0, Effect::kLayerCount, static_cast<float>(frame) * kFrameStep);
            LayerPass(0, Effect::kLayerCount);
            EndFramePass(0, Effect::kLayerCount, static_cast<float>(frame) * kFrameStep);
        }
    }
    // Reached after a refused script as well as a played one.
    ScriptRuntime::Unload();
    return 0;
}
