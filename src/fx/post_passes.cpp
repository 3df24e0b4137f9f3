// The filter's passes: the final full-screen pass that puts the captured layers on the back
// buffer (plain, blurred or distorted), the motion-blur and crossfade compositing, and the
// colour fade over everything.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fx/filter_effect.h"
#include "fx/post_curves.h"
#include "fx/post_quads.h"
#include "fx/section_timing.h"
#include "platform/base/setup_settings.h"
#include "render/display_device.h"
#include "render/resource_manager.h"
#include "render/virtual_screen.h"

namespace {

constexpr float kByteScale = 255.0f;
constexpr uint32_t kAlphaShift = 24;
// The bias given to the sampler is 9 times the blur amount less 1, so an amount of 0 gives the
// same -1 as the plain copy and an amount of 0.5 gives 3.5.
constexpr float kBlurBiasScale = 9.0f;
// One level sharper than neutral: the level of detail stays at 0 or below until the texture is
// more than twice the target's size.
constexpr float kSharpBias = -1.0f;
constexpr float kNoisePhase = 1.75f;
constexpr float kGridSteps = static_cast<float>(kGridSide - 1);
constexpr float kWobbleSpacing = 0.2f;
constexpr float kWobbleReach = 2.5f;
constexpr DWORD kAllChannels = 15;
constexpr float kNoDepth = 1.0f;

// The motion-blur accumulation starts from the background once in the program's life.
bool g_motionBlurFirstUse = true;

// Direct3D 8 takes float states as a DWORD holding the float's bits; memcpy reads them without
// breaking the aliasing rules, and a plain cast would turn -1.0 into an integer instead.
DWORD FloatBits(float value) {
    DWORD bits;
    static_assert(sizeof bits == sizeof value);
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The negated test also catches NaN, so what reaches the last cast lies between 0 and 1 and the
// result fits the top byte after the shift. The product is truncated: 0.25 gives 63.75 and so 63.
uint32_t AlphaByte(float share) {
    if (!(share > 0.0f)) return 0;
    if (share >= 1.0f) return static_cast<uint32_t>(kByteScale);
    return static_cast<uint32_t>(kByteScale * share);
}

// Colour = texture x diffuse; alpha from the diffuse colour or the texture factor.
void ModulateTexture(DWORD alphaSource) {
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaSource);
}

// Switching off leaves the blend factors as they were, so they count only after a call with true.
// With blending on, the target becomes source x alpha + target x (1 - alpha).
void Blend(bool on) {
    DisplayDevice::SetRenderState(D3DRS_ALPHABLENDENABLE, on ? TRUE : FALSE);
    if (!on) return;
    DisplayDevice::SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    DisplayDevice::SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

struct GridContext {
    float a;      // lens strength, underwater strength, or wobble time
    float phase;  // underwater phase
};

// Raises z inside the circle that touches the middle of each screen edge and leaves 1 outside it.
// At a corner r2 is 2, so z is 1; near the centre r2 is about 0, so z is nearly 1 + a. The grid
// projection moves points with z above 1 towards the centre.
PostQuads::GridPoint LensPoint(int i, int j, const void* context) {
    const float a = static_cast<const GridContext*>(context)->a;
    const float v = static_cast<float>(i) / kGridSteps;
    const float u = static_cast<float>(j) / kGridSteps;
    const float r2 = (2.0f * v - 1.0f) * (2.0f * v - 1.0f) + (2.0f * u - 1.0f) * (2.0f * u - 1.0f);
    return {r2 > 1.0f ? 1.0f : 1.0f + a * (1.0f - r2), u, v};
}

// Moves only the texture coordinates; the grid itself stays flat at z = 1. The phase grows with
// the product of row and column, so vertex (2, 3) runs 6 radians ahead of row 0 and column 0.
PostQuads::GridPoint UnderwaterPoint(int i, int j, const void* context) {
    const auto* c = static_cast<const GridContext*>(context);
    const float k = static_cast<float>(i * j);
    float u = static_cast<float>(j) / kGridSteps;
    float v = static_cast<float>(i) / kGridSteps;
    // The outer columns keep u at exactly 0 or 1 and the outer rows keep v, so the picture's edges
    // stay on the screen's edges while the inside moves.
    if (j != 0 && j != kGridSide - 1) u += c->a * std::sin(k + c->phase);
    if (i != 0 && i != kGridSide - 1) v += c->a * std::cos(k + c->phase);
    return {1.0f, u, v};
}

PostQuads::GridPoint WobblePoint(int i, int j, const void* context) {
    const float t = static_cast<const GridContext*>(context)->a;
    // s swings between 0 and 1 with time and scales every displacement; when sin(t) is -1 the grid
    // lies flat and the picture is plain.
    const float s = (std::sin(t) + 1.0f) / 2.0f;
    const float k = static_cast<float>(i * j);
    // The bracket halved lies between 0 and 1 and so does s, so z never exceeds 1: vertices move
    // only outwards from the centre, and the grid's border is not pulled into view.
    const float z = 1.0f - s * (std::sin(t + kWobbleSpacing * j) * std::cos(t + kWobbleSpacing * i) + 1.0f) / 2.0f;
    return {z, static_cast<float>(j) / kGridSteps + kWobbleReach * s * std::sin(t + k),
            static_cast<float>(i) / kGridSteps + kWobbleReach * s * std::cos(t + k)};
}

}  // namespace

void FilterEffect::BuildMipChain() {
    IDirect3DTexture8* texture = ResourceManager::GetTexture(frameTarget);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!texture || !device) return;
    // Level 0 must hold what was drawn so far (the wobble builds the chain before its pop).
    if (stack && stack->TopTexture() == texture) stack->ResolveTop();
    // The target of the moment comes back afterwards, so the chain can be built at any point.
    IDirect3DSurface8* savedColour = nullptr;
    IDirect3DSurface8* savedDepth = nullptr;
    device->GetRenderTarget(&savedColour);
    device->GetDepthStencilSurface(&savedDepth);
    // A level drawn from a texture twice its size has a footprint of one level down, so any
    // mip filter would pick the level being drawn; without one, MAXMIPLEVEL names the source.
    PostQuads::SetTextureStage(texture, D3DTEXF_LINEAR, D3DTEXF_NONE, D3DTADDRESS_CLAMP);
    ModulateTexture(D3DTA_DIFFUSE);
    Blend(false);
    const DWORD levels = texture->GetLevelCount();
    for (DWORD i = 1; i < levels; ++i) {
        IDirect3DSurface8* level = nullptr;
        if (FAILED(texture->GetSurfaceLevel(i, &level))) break;
        D3DSURFACE_DESC desc{};
        level->GetDesc(&desc);
        device->SetRenderTarget(level, nullptr);
        level->Release();
        DisplayDevice::SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, i - 1);
        PostQuads::DrawQuad(-0.5f, -0.5f, static_cast<float>(desc.Width) - 0.5f, static_cast<float>(desc.Height) - 0.5f);
    }
    DisplayDevice::SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, 0);
    device->SetRenderTarget(savedColour, savedDepth);
    if (savedColour) savedColour->Release();
    if (savedDepth) savedDepth->Release();
    // Setting a target resets the viewport to all of it; the back buffer's is its box.
    DisplayDevice::SetWholeTargetViewport();
}

namespace {

// Whether a full-target quad of the texture, sampled with this mip bias, reads below level 0:
// the level of detail is log2 of the texture-to-target ratio plus the bias.
bool ReadsLowerLevels(IDirect3DTexture8* texture, float bias) {
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc))) return true;
    const float ratio = std::exp2(-bias);
    return static_cast<float>(desc.Width) > ratio * DisplayDevice::GetTargetWidth() ||
           static_cast<float>(desc.Height) > ratio * DisplayDevice::GetTargetHeight();
}

// Pixels of the current target per unit of the virtual screen (1 at 640x480).
float ScreenScale() {
    const DisplayDevice::ScreenBox box =
        DisplayDevice::FitVirtualScreen(static_cast<int>(DisplayDevice::GetTargetWidth()),
                                        static_cast<int>(DisplayDevice::GetTargetHeight()), false);
    return static_cast<float>(box.height) / DisplayDevice::kVirtualHeight;
}

// The blur's mip bias. The level of detail counts drawn pixels, so on a drawing s times the
// virtual screen the same blur sits log2 s levels further down: the blur keeps its size on the
// screen whatever the drawing's and the target's sizes.
float BlurBias(float amount) {
    const float scale = ScreenScale();
    return kBlurBiasScale * amount + kSharpBias + (scale > 0.0f ? std::log2(scale) : 0.0f);
}

}  // namespace

void FilterEffect::CopyPass(float time) {
    const bool blurring = blurOn;
    const float amount = blurring ? PostCurves::BlurAmount(*this, time) : 0.0f;
    stack->Pop();
    const float bias = blurring ? BlurBias(amount) : kSharpBias;
    IDirect3DTexture8* texture = ResourceManager::GetTexture(frameTarget);
    if (!texture) return;
    // A target less than half the texture's size reads lower levels even without blur, and
    // they hold whatever an earlier blur left (or nothing): they are made from this frame.
    if (blurring || ReadsLowerLevels(texture, bias)) BuildMipChain();
    PostQuads::SetTextureStage(texture, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP);
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(bias));
    ModulateTexture(D3DTA_DIFFUSE);
    Blend(false);
    PostQuads::DrawScreenQuad();
    DisplayDevice::SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, 0);
}

void FilterEffect::NoisePass(float time) {
    const float a = PostCurves::NoiseStrength(*this, time);
    stack->Pop();
    IDirect3DTexture8* texture = ResourceManager::GetTexture(frameTarget);
    if (!texture) return;
    // One strip per row of the virtual screen's scale: a larger drawing shows the same rows,
    // each over more pixels.
    const float height = DisplayDevice::GetTargetHeight();
    const float scale = std::max(1.0f, ScreenScale());
    const auto rows = static_cast<int32_t>(height / scale);
    const float rowHeight = rows > 0 ? height / static_cast<float>(rows) : 1.0f;
    std::vector<float> offsets(rows > 0 ? static_cast<size_t>(rows) : 0);
    for (int32_t i = 0; i < rows; ++i) {
        const float s = (i % 2 == 0) ? 1.0f : -1.0f;
        offsets[i] = a * std::sin(kNoisePhase * s + static_cast<float>(i));
    }
    PostQuads::SetTextureStage(texture, D3DTEXF_LINEAR, D3DTEXF_NONE, D3DTADDRESS_CLAMP);
    ModulateTexture(D3DTA_DIFFUSE);
    Blend(false);
    PostQuads::DrawRowStrips(0.0f, 0.0f, rows, rowHeight, DisplayDevice::GetTargetWidth(), offsets.data());
}

// Picks a displacement function and fills the context it reads; a kind that is neither wobble nor
// underwater is drawn as the lens.
void FilterEffect::GridPass(int kind, float time) {
    GridContext context{0.0f, 0.0f};
    PostQuads::GridFunction function = LensPoint;
    DWORD mip = D3DTEXF_NONE;
    if (kind == kGridWobble) {
        // The wobble stretches texture coordinates over several repeats of the picture, so it
        // samples lower levels and needs them made from this frame.
        BuildMipChain();
        context.a = time;
        function = WobblePoint;
        mip = D3DTEXF_LINEAR;
    } else if (kind == kGridUnderwater) {
        context.a = PostCurves::UnderwaterStrength(*this, time);
        context.phase = time * underwaterFrequency;
        function = UnderwaterPoint;
    } else {
        context.a = PostCurves::LensStrength(*this, time);
    }
    stack->Pop();
    IDirect3DTexture8* texture = ResourceManager::GetTexture(frameTarget);
    if (!texture) return;
    // Displaced coordinates can leave the range 0 to 1, and wrapping then shows the opposite side
    // of the picture. Blending is not set here because DrawGrid switches it off.
    PostQuads::SetTextureStage(texture, D3DTEXF_LINEAR, mip, D3DTADDRESS_WRAP);
    ModulateTexture(D3DTA_DIFFUSE);
    PostQuads::DrawGrid(function, &context, mip);
}

void FilterEffect::MotionBlurPass(float time) {
    const float d = PostCurves::MotionBlurWeight(*this, time);
    // The texture is read now: what was drawn through a multisampled surface goes into it first.
    stack->ResolveTop();
    IDirect3DTexture8* current = stack->TopTexture();
    IDirect3DTexture8* accumulation = ResourceManager::GetTexture(motionBlurTarget);
    if (!current || !accumulation) return;
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    stack->Push(motionBlurTarget, -1);
    DisplayDevice::UpdateTargetSize();
    if (g_motionBlurFirstUse) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, backgroundColor, kNoDepth, 0);
        g_motionBlurFirstUse = false;
    }
    const auto w = static_cast<float>(RenderTargetWidth);
    const auto h = static_cast<float>(RenderTargetHeight);
    PostQuads::SetTextureStage(current, D3DTEXF_LINEAR, D3DTEXF_NONE, D3DTADDRESS_CLAMP);
    ModulateTexture(D3DTA_TFACTOR);
    DisplayDevice::SetRenderState(D3DRS_TEXTUREFACTOR, AlphaByte(d) << kAlphaShift);
    DisplayDevice::SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    Blend(true);
    PostQuads::DrawQuad(-0.5f, -0.5f, w - 0.5f, h - 0.5f);
    stack->Pop();
    PostQuads::SetTextureStage(accumulation, D3DTEXF_LINEAR, D3DTEXF_NONE, D3DTADDRESS_CLAMP);
    ModulateTexture(D3DTA_DIFFUSE);
    Blend(false);
    PostQuads::DrawQuad(0.0f, 0.0f, w, h);
}

void FilterEffect::CrossfadePass(float time) {
    const SectionTiming::Scope section(SectionTiming::Kind::kPostPass, "crossfade");
    // Cleared before anything can return, so the crossfade counts as closed even when its texture
    // is missing.
    crossfadeOpen_ = false;
    const float g = PostCurves::CrossfadeGrade(*this, time);
    stack->Pop();
    IDirect3DTexture8* texture = ResourceManager::GetTexture(crossfadeTarget);
    if (!texture) return;
    PostQuads::SetTextureStage(texture, D3DTEXF_LINEAR, D3DTEXF_NONE, D3DTADDRESS_CLAMP);
    ModulateTexture(D3DTA_TFACTOR);
    DisplayDevice::SetRenderState(D3DRS_TEXTUREFACTOR, AlphaByte(g) << kAlphaShift);
    // Blended pixels may have a very low alpha, which an alpha test could throw away, so the test
    // is off for this quad and on again afterwards.
    DisplayDevice::SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    DisplayDevice::SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    Blend(true);
    // The captured picture covers the one below with weight g: 0 leaves the lower picture as it is
    // and 1 replaces it.
    PostQuads::DrawQuad(0.0f, 0.0f, static_cast<float>(RenderTargetWidth), static_cast<float>(RenderTargetHeight));
    Blend(false);
    DisplayDevice::SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
}

// Gives the fade's ARGB colour at this time and also ends the fade, so the call changes state. If
// both flags are set, the fade-in wins.
uint32_t FilterEffect::ColorFadeAt(float time) {
    if (!colorFadeIn && !colorFadeOut) return 0;
    const float e = (time - colorFadeStart) / colorFadeDuration;
    // Written as a negation so that NaN ends the fade too, as when the duration is 0 and the time
    // equals the start.
    if (!(e < 1.0f)) {
        colorFadeIn = colorFadeOut = false;
        return 0;
    }
    // A fade-in starts opaque and clears, a fade-out does the reverse. With start 10 and duration
    // 2, time 10.5 gives e = 0.25, so alpha is 191 fading in and 63 fading out.
    const uint32_t alpha = AlphaByte(colorFadeIn ? 1.0f - e : e);
    return (alpha << kAlphaShift) | PackFilterColour(colorFadeRed, colorFadeGreen, colorFadeBlue);
}

void FilterEffect::ColorFadeOverlay(float time) {
    const uint32_t colour = ColorFadeAt(time);
    IDirect3DDevice8* device = DisplayDevice::GetDevice();
    if (!(colorFadeIn || colorFadeOut) || !device) return;
    DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DisplayDevice::SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DisplayDevice::SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DisplayDevice::SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    DisplayDevice::SetRenderState(D3DRS_TEXTUREFACTOR, colour);
    device->SetTexture(0, nullptr);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DisplayDevice::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    DisplayDevice::SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    DisplayDevice::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Blend(true);
    PostQuads::DrawScreenQuad();
    DisplayDevice::SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    DisplayDevice::SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    DisplayDevice::SetRenderState(D3DRS_COLORWRITEENABLE, kAllChannels);
}
