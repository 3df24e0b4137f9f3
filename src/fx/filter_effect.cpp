/*
 * Captures the drawn layers in textures and composes them onto the screen with at most one
 * distortion and a colour fade. Load creates the surfaces. In a frame BeginPass pushes
 * frameTarget, BeginLayer may push crossfadeTarget above it, EndLayer runs the passes that finish
 * on a layer, and EndPass composes what is left. The flags stored by Command decide which steps
 * act, and crossfadeOpen_ ties the crossfade's push to the pass that ends it. A slot of -1 is
 * empty, and a null stack means nothing is loaded.
 */
#include "fx/filter_effect.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "fx/post_target_size.h"
#include "fx/section_timing.h"
#include "platform/base/error_box.h"
#include "platform/base/trace.h"
#include "platform/base/setup_settings.h"
#include "render/display_device.h"
#include "render/resource_manager.h"

FilterEffect* FilterEffect::Instance = nullptr;

namespace {

constexpr char kWithTargets[] = "RENDERTARGET";
constexpr D3DFORMAT kTargetFormat = D3DFMT_X8R8G8B8;
constexpr char kTargetFailure[] =
    "Failed to initialize render to texture infrastructure. If your card supports this consider updating your "
    "drivers";
constexpr float kClearDepth = 1.0f;
// The multisampling an antialiased capture asks for, as the back buffer does.
constexpr D3DMULTISAMPLE_TYPE kCaptureSamples = D3DMULTISAMPLE_4_SAMPLES;

const HelpEntry kLoadHelp[] = {
    {"RENDERTARGET", "enables post fx"},
    {"NORENDERTARGET", "disables post fx"},
};

const HelpEntry kCommandHelp[] = {
    {"FADEIN time r g b", "Fade in to specified color. r,g,b go from 0.0 to 1.0. Time in seconds"},
    {"FADEOUT time r g b", "Fade out to specified color. r,g,b go from 0.0 to 1.0. Time in seconds"},
    {"BACKGROUND r g b", "Background color. r,g,b go from 0.0 to 1.0"},
    {"NOISE time", "noise postfx for time duration (seconds). requires BYPASS ON"},
    {"LENS FADEIN time strengh frequency", "lens effect, fades in time seconds"},
    {"LENS OFF", "turns off lens effect strengh frequency"},
    {"BLUR FADEIN time strength", "fade in blur all frame with strength (0.0 to 1.0). Requires BYPASS ON"},
    {"BLUR FADEOUT time strength", "fade out blur all frame with strength (0.0 to 1.0). Requires BYPASS ON"},
    {"UNDERWATER FADEIN time frequency amplitude", "underwater effect. Requires BYPASS ON"},
    {"UNDERWATER FADEOUT time frequency amplitude", "underwater effect. Requires BYPASS ON"},
    {"MOTIONBLUR FADEIN time factor iStartLayer iEndLayer",
     "Does motion blur fade in on selected layers\r\nfactor: [0..1] \r\niStartLayer-iEndLayer: range of layers "
     "affected by blur.\r\nRequires FXFILTER COMMAND BYPYASS ON"},
    {"MOTIONBLUROFF", "turns off motion blur"},
    {"CROSSFADE time startgrade endgrade startlayer endlayer",
     "crossfade between previous render and the layer range selected in selected time\r\nRequires FXFILTER "
     "COMMAND BYPYASS ON"},
    {"CROSSFADEOFF", "turns off crossfade"},
};

void ReleaseSlot(int32_t& slot) {
    ResourceManager::ReleaseSlot(slot);
    // Marks the slot empty, so a second Shut does not hand over the old handle again and Load's
    // tests against -1 work.
    slot = -1;
}

// The side automatic detail gives on the screen of the open device (the back buffer's box).
int32_t CurrentTargetSide() {
    // Preset with the virtual size, which stands if GetScreenSize writes nothing.
    auto width = static_cast<uint32_t>(DisplayDevice::kVirtualWidth);
    auto height = static_cast<uint32_t>(DisplayDevice::kVirtualHeight);
    DisplayDevice::GetScreenSize(&width, &height);
    // The target is square, so the smaller limit bounds its side: 4096 by 2048 gives 2048.
    const uint32_t maxSide = std::min(ResourceManager::GetMaxTextureWidth(), ResourceManager::GetMaxTextureHeight());
    return PostTargetSide(RenderTargetDetail, static_cast<int32_t>(width), static_cast<int32_t>(height),
                          DisplayDevice::GetStretch(), maxSide);
}

// Clears the target just pushed; a slot without texture left the previous target current,
// which already holds drawn layers.
void ClearPushed(int32_t slot, uint32_t colour) {
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!device || !ResourceManager::GetTexture(slot)) return;
    // Direct3D clears only inside the viewport, so it has to span the whole target first.
    DisplayDevice::SetWholeTargetViewport();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, kClearDepth, 0);
}

}  // namespace

FilterEffect::FilterEffect(const char* name, EffectRegistry& registry) : Effect(name, registry) {
    // The instance constructed last takes the pointer; the destructor clears it only if it is
    // still its own.
    Instance = this;
}

FilterEffect::~FilterEffect() {
    // The slots are plain integers, so destroying the members would not release the surfaces.
    Shut();
    if (Instance == this) Instance = nullptr;
}

// Leaves times, strengths and target slots alone: a command that raises a flag also stores the
// numbers belonging to it.
void FilterEffect::ClearEffects() {
    renderToTexture = noiseOn = transitionOn = wobbleOn = lensOn = blurOn = lensFadeIn = false;
    colorFadeIn = colorFadeOut = underwaterOn = motionBlurOn = crossfadeOn = false;
    crossfadeOpen_ = false;
    backgroundColor = 0;
}

int FilterEffect::Load(const char* text) {
    Shut();
    ClearEffects();
    // Made for either kind of load, so without targets the frame calls still push, with slot -1.
    stack = std::make_unique<RenderTargetStack>();
    if (!text || strcmp(text, kWithTargets) != 0) {
        loaded = true;
        return 0;
    }
    // "High Detail" follows the drawing of the moment; a side given with --detail stays.
    if (RenderTargetDetail == kDetailAuto) RenderTargetWidth = RenderTargetHeight = CurrentTargetSide();
    const auto width = static_cast<uint32_t>(RenderTargetWidth);
    const auto height = static_cast<uint32_t>(RenderTargetHeight);
    frameTarget = ResourceManager::CreateRenderTarget(width, height, kTargetFormat);
    // Tried before the plain depth surface, because depth and colour surfaces used together need
    // the same multisampling.
    if (SetupSettings.antialias && SampledCapture(RenderTargetWidth)) CreateSampledCapture(width, height);
    // Already filled if the multisampled capture worked; after a failed attempt it is -1 again and
    // a plain surface is made.
    if (depthTarget == -1) depthTarget = ResourceManager::CreateDepthSurface(width, height, kTargetFormat);
    if (frameTarget != -1 && depthTarget != -1) {
        motionBlurTarget = ResourceManager::CreateRenderTarget(width, height, kTargetFormat);
        crossfadeTarget = ResourceManager::CreateRenderTarget(width, height, kTargetFormat);
    }
    // All four are required. On failure loaded stays false, and the slots that were filled are
    // held until the next Shut.
    if (frameTarget == -1 || depthTarget == -1 || motionBlurTarget == -1 || crossfadeTarget == -1) {
        ErrorBox("%s", kTargetFailure);
        return -1;
    }
    loaded = true;
    return 0;
}

int FilterEffect::Shut() {
    // Targets still pushed come off before their slots are released, so the device is not left
    // drawing into them.
    if (stack) stack->PopToBottom();
    // The device holds a reference to a bound texture, which would keep a released target alive.
    if (IDirect3DDevice8* device = DisplayDevice::GetDevice()) device->SetTexture(0, nullptr);
    ReleaseSlot(frameTarget);
    ReleaseSlot(depthTarget);
    ReleaseSlot(motionBlurTarget);
    ReleaseSlot(crossfadeTarget);
    ReleaseSlot(frameSamples_);
    ReleaseSlot(crossfadeSamples_);
    stack.reset();
    ClearEffects();
    loaded = false;
    return 0;
}

// All or nothing: if one of the three surfaces fails, all are released and Load falls back to a
// plain depth surface.
void FilterEffect::CreateSampledCapture(uint32_t width, uint32_t height) {
    frameSamples_ = ResourceManager::CreateSampledTarget(width, height, kTargetFormat, kCaptureSamples);
    crossfadeSamples_ = ResourceManager::CreateSampledTarget(width, height, kTargetFormat, kCaptureSamples);
    depthTarget = ResourceManager::CreateDepthSurface(width, height, kTargetFormat, kCaptureSamples);
    if (frameSamples_ != -1 && crossfadeSamples_ != -1 && depthTarget != -1) return;
    // A device that cannot multisample this draws the layers straight into the textures.
    Trace("FILTER: no multisampled capture, the layers are drawn without antialiasing\n");
    ReleaseSlot(frameSamples_);
    ReleaseSlot(crossfadeSamples_);
    ReleaseSlot(depthTarget);
}

int FilterEffect::Start(float) { return 0; }

int FilterEffect::Stop() { return 0; }

// Drops the effects but keeps the surfaces, so the filter can go on without another Load.
int FilterEffect::Reset() {
    if (stack) stack->PopToBottom();
    ClearEffects();
    return 0;
}

int FilterEffect::Render(float) { return 0; }

int32_t FilterEffect::GetLoadHelp(const HelpEntry** table) {
    *table = kLoadHelp;
    return static_cast<int32_t>(std::size(kLoadHelp));
}

int32_t FilterEffect::GetCommandHelp(const HelpEntry** table) {
    *table = kCommandHelp;
    return static_cast<int32_t>(std::size(kCommandHelp));
}

int FilterEffect::BeginPass(float) {
    // Worked out afresh for each pass from the effect flags. The colour fade is not among them,
    // since it is drawn over the screen and needs no capture.
    renderToTexture = motionBlurOn || crossfadeOn || noiseOn || lensOn || wobbleOn || blurOn || underwaterOn ||
                      transitionOn;
    crossfadeOpen_ = false;
    if (renderToTexture && stack) {
        const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "capture");
        stack->Push(frameTarget, depthTarget, frameSamples_);
        ClearPushed(frameTarget, backgroundColor);
    }
    // Outside the condition, so the size is also updated when the frame is drawn without a
    // capture.
    DisplayDevice::UpdateTargetSize();
    return 0;
}

int FilterEffect::BeginLayer(int32_t layer, float) {
    // With a range of 2 to 4, layer 2 pushes the texture, layers 3 and 4 draw into it, and
    // EndLayer(4) composes it. The open flag prevents a second push.
    if (crossfadeOn && layer == crossfadeStartLayer && renderToTexture && stack && !crossfadeOpen_) {
        const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "crossfade capture");
        // Shares depthTarget with the frame capture, so the clear below also wipes the depth of
        // earlier layers and they cannot hide the range's layers.
        stack->Push(crossfadeTarget, depthTarget, crossfadeSamples_);
        ClearPushed(crossfadeTarget, backgroundColor);
        DisplayDevice::UpdateTargetSize();
        crossfadeOpen_ = true;
    }
    return 0;
}

int FilterEffect::EndLayer(int32_t layer, float time) {
    // Comes before the crossfade test, so when both end on the same layer the motion blur runs
    // while the crossfade range is still open.
    if (motionBlurOn && layer == motionBlurEndLayer && renderToTexture && stack) {
        const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "motion blur");
        MotionBlurPass(time);
        DisplayDevice::UpdateTargetSize();
    }
    // Needs no test of stack or renderToTexture, because crossfadeOpen_ is set only when both
    // held.
    if (crossfadeOn && layer == crossfadeEndLayer && crossfadeOpen_) CrossfadePass(time);
    return 0;
}

int FilterEffect::EndPass(float time) {
    // A crossfade range that never reached its end layer is composed here, so that only
    // frameTarget is left above the bottom entry.
    if (crossfadeOpen_) CrossfadePass(time);
    // The composition and the fade cover the screen, not the viewport a scene left set.
    DisplayDevice::SetWholeTargetViewport();
    if (renderToTexture && stack) {
        // The first raised flag wins: with noise and lens both on, only the noise pass runs.
        if (noiseOn) {
            const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "noise");
            NoisePass(time);
        } else if (wobbleOn) {
            const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "wobble");
            GridPass(kGridWobble, time);
        } else if (transitionOn) {
            const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "transition");
            CopyPass(time);
        } else if (underwaterOn) {
            const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "underwater");
            GridPass(kGridUnderwater, time);
        } else if (lensOn) {
            const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "lens");
            GridPass(kGridLens, time);
        } else {
            // Also taken when only motion blur or crossfade is on, as the captured frame must
            // still reach the screen.
            const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, blurOn ? "blur" : "copy");
            CopyPass(time);
        }
    }
    // Drawn last to cover the composition, and outside the capture test so that it works without
    // render targets.
    if (colorFadeIn || colorFadeOut) {
        const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "colour fade");
        ColorFadeOverlay(time);
    }
    return 0;
}
