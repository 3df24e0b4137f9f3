/*
 * Sets render and texture-stage states through a cache in the shared State, and turns
 * virtual-screen coordinates into pixels of the current target. The Set functions skip the device
 * when the cache already holds the value; the Force functions reach it whatever the cache holds. A
 * new or reset device therefore needs ApplyDefaultStates before the Set functions can be relied
 * on. In the same way UpdateTargetSize has to follow a change of target, because the pixel
 * conversions and SetViewport work from the stored size.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "render/display_device.h"
#include "render/display_device_state.h"
#include "render/truncate.h"

namespace DisplayDevice {
namespace {

// Serves as an open mask for the stencil and multisample masks, and as opaque white for the
// texture factor.
constexpr DWORD kAllBits = 0xFFFFFFFFu;
// One bit each for red, green, blue and alpha: 1 + 2 + 4 + 8.
constexpr DWORD kColourWriteAll = 0x0F;

// Direct3D 8 takes float-valued states as the float's bit pattern in a DWORD, so 1.0f has to
// arrive as 0x3F800000 and not as the integer 1. Copying the bytes avoids reading a float through
// a DWORD pointer, which C++ leaves undefined.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The value is the raw DWORD the device receives; float states go through FloatBits first.
struct RenderDefault {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Applied in this order after every device creation and reset.
const RenderDefault kRenderDefaults[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_LINEPATTERN, 0},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_ZVISIBLE, FALSE},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, FloatBits(0.0f)},
    {D3DRS_FOGEND, FloatBits(1.0f)},
    {D3DRS_FOGDENSITY, 0},
    {D3DRS_EDGEANTIALIAS, FALSE},
    {D3DRS_ZBIAS, 0},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, kAllBits},
    {D3DRS_STENCILWRITEMASK, kAllBits},
    {D3DRS_TEXTUREFACTOR, kAllBits},
    {D3DRS_WRAP0, 0},
    {D3DRS_WRAP1, 0},
    {D3DRS_WRAP2, 0},
    {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0},
    {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0},
    {D3DRS_WRAP7, 0},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, FALSE},
    {D3DRS_LOCALVIEWER, FALSE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_SOFTWAREVERTEXPROCESSING, FALSE},
    {D3DRS_POINTSIZE, FloatBits(1.0f)},
    {D3DRS_POINTSIZE_MIN, FloatBits(1.0f)},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, FloatBits(1.0f)},
    {D3DRS_POINTSCALE_B, FloatBits(1.0f)},
    {D3DRS_POINTSCALE_C, FloatBits(1.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, FALSE},
    {D3DRS_MULTISAMPLEMASK, kAllBits},
    {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_DISCRETE},
    {D3DRS_PATCHSEGMENTS, FloatBits(1.0f)},
    {D3DRS_DEBUGMONITORTOKEN, D3DDMT_DISABLE},
    {D3DRS_POINTSIZE_MAX, FloatBits(1.0f)},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, kColourWriteAll},
    {D3DRS_TWEENFACTOR, FloatBits(0.0f)},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
};

// Carries no stage number, because ApplyDefaultStates gives the same list to every cached stage.
struct StageDefault {
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

// With both operations disabled a stage does no blending, so these values alone would leave
// texturing off; ApplyDefaultStates turns stage 0 on afterwards.
const StageDefault kStageDefaults[] = {
    {D3DTSS_COLOROP, D3DTOP_DISABLE},
    {D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_TEXTURE},
    {D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
    {D3DTSS_BUMPENVMAT00, 0},
    {D3DTSS_BUMPENVMAT01, 0},
    {D3DTSS_BUMPENVMAT10, 0},
    {D3DTSS_BUMPENVMAT11, 0},
    {D3DTSS_TEXCOORDINDEX, 0},
    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DTSS_BORDERCOLOR, 0},
    {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
    {D3DTSS_MINFILTER, D3DTEXF_LINEAR},
    {D3DTSS_MIPFILTER, D3DTEXF_NONE},
    {D3DTSS_MIPMAPLODBIAS, 0},
    {D3DTSS_MAXMIPLEVEL, 0},
    {D3DTSS_MAXANISOTROPY, 1},
    {D3DTSS_BUMPENVLSCALE, 0},
    {D3DTSS_BUMPENVLOFFSET, 0},
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {D3DTSS_ADDRESSW, D3DTADDRESS_WRAP},
    {D3DTSS_COLORARG0, D3DTA_TEMP},
    {D3DTSS_ALPHAARG0, D3DTA_TEMP},
    {D3DTSS_RESULTARG, D3DTA_CURRENT},
};

// The cast to an unsigned type turns a negative value into a large one, so a single comparison
// guards both ends of the array. States outside it are still sent to the device, but are not
// remembered.
bool InRenderCache(D3DRENDERSTATETYPE state) { return static_cast<DWORD>(state) < kRenderStateCount; }
bool InStageCache(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    return stage < kStageCount && static_cast<DWORD>(type) < kStageStateCount;
}

}  // namespace

// The cache starts as zeros, which is not how a device starts. Before ApplyDefaultStates, setting
// D3DRS_LIGHTING to FALSE would match the zero and return 0 without a call, while a fresh Direct3D
// 8 device has lighting on.
int SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    State& s = GetState();
    if (!s.device) return -1;
    if (InRenderCache(state)) {
        if (s.renderStates[state] == value) return 0;
        s.renderStates[state] = value;
    }
    return s.device->SetRenderState(state, value);
}

// Works as SetRenderState does, with one cache entry for each pair of stage and type, so the same
// value on another stage still reaches the device.
int SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    State& s = GetState();
    if (!s.device) return -1;
    if (InStageCache(stage, type)) {
        if (s.stageStates[stage][type] == value) return 0;
        s.stageStates[stage][type] = value;
    }
    return s.device->SetTextureStageState(stage, type, value);
}

// Writes without comparing. After a reset the device is back at its own defaults while the cache
// still holds the earlier values, so a comparison would wrongly skip the call.
int ForceRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    State& s = GetState();
    if (!s.device) return -1;
    if (InRenderCache(state)) s.renderStates[state] = value;
    return s.device->SetRenderState(state, value);
}

int ForceTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    State& s = GetState();
    if (!s.device) return -1;
    if (InStageCache(stage, type)) s.stageStates[stage][type] = value;
    return s.device->SetTextureStageState(stage, type, value);
}

// Answers from the cache and never asks the device, so it works without one. A result of 0 can be
// a real value or mean that the state lies outside the cache.
DWORD GetRenderState(D3DRENDERSTATETYPE state) {
    return InRenderCache(state) ? GetState().renderStates[state] : 0;
}

DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    return InStageCache(stage, type) ? GetState().stageStates[stage][type] : 0;
}

// Brings cache and device into agreement, which is why it uses the Force functions throughout. The
// exceptions to the tables have to come after the loops, or the table values would overwrite them.
void ApplyDefaultStates() {
    for (const RenderDefault& d : kRenderDefaults) ForceRenderState(d.state, d.value);
    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        for (const StageDefault& d : kStageDefaults) ForceTextureStageState(stage, d.type, d.value);
    }
    // Stage 0 becomes the one active stage; its alpha is the first argument alone, which the table
    // set to the texture.
    ForceTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    ForceTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // A multisampled device antialiases only with this on; antialiasing was asked for to be seen.
    if (GetState().presentParameters.MultiSampleType != D3DMULTISAMPLE_NONE) {
        ForceRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    }
}

namespace {

// False without a device or target.
bool CurrentTargetSize(const State& s, uint32_t* width, uint32_t* height) {
    // GetRenderTarget adds a reference to the surface. It is released before the result of GetDesc
    // is checked, so no path keeps the target alive, which would make a later device reset fail.
    IDirect3DSurface8* target = nullptr;
    if (!s.device || FAILED(s.device->GetRenderTarget(&target)) || !target) return false;
    D3DSURFACE_DESC desc{};
    const HRESULT hr = target->GetDesc(&desc);
    target->Release();
    if (FAILED(hr)) return false;
    *width = std::min<uint32_t>(desc.Width, INT32_MAX);
    *height = std::min<uint32_t>(desc.Height, INT32_MAX);
    return true;
}

}  // namespace

// On failure the previous size stays in place, so the conversions go on using the last target that
// could be measured.
int UpdateTargetSize() {
    State& s = GetState();
    uint32_t width = 0;
    uint32_t height = 0;
    if (!CurrentTargetSize(s, &width, &height)) return -1;
    s.targetWidth = static_cast<float>(width);
    s.targetHeight = static_cast<float>(height);
    return 0;
}

float GetTargetWidth() { return GetState().targetWidth; }
float GetTargetHeight() { return GetState().targetHeight; }
// Dividing rather than multiplying by a rounded reciprocal keeps the virtual screen's edges
// exactly on the target's edges.
float ToPixelsX(float x) { return x * GetState().targetWidth / kVirtualWidth; }
float ToPixelsY(float y) { return y * GetState().targetHeight / kVirtualHeight; }

// Takes virtual-screen units and covers the full depth range from 0 to 1.
int SetViewport(float x, float y, float w, float h) {
    State& s = GetState();
    if (!s.device) return -1;
    // Saturating conversion, then clipped into the target: any float (NaN, infinite, negative,
    // past the screen) gives a viewport the device accepts.
    const auto clip = [](float start, float size, float extent, DWORD* outStart, DWORD* outSize) {
        // The sums are done in 64 bits because two saturated 32-bit values can overflow when
        // added. For an extent of 640, a start of -10 and a size of 100, a is 0 and b is 90, so
        // the part off the left edge is cut away and not shifted in. A negative size makes b equal
        // to a, giving a size of 0.
        const int64_t last = TruncateToInt32(extent);
        const int64_t first = TruncateToInt32(start);
        const int64_t a = std::clamp<int64_t>(first, 0, last);
        const int64_t b = std::clamp<int64_t>(first + TruncateToInt32(size), a, last);
        *outStart = static_cast<DWORD>(a);
        *outSize = static_cast<DWORD>(b - a);
    };
    D3DVIEWPORT8 viewport{};
    clip(ToPixelsX(x), ToPixelsX(w), s.targetWidth, &viewport.X, &viewport.Width);
    clip(ToPixelsY(y), ToPixelsY(h), s.targetHeight, &viewport.Y, &viewport.Height);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    return s.device->SetViewport(&viewport);
}

// Measures the target itself, so unlike SetViewport it does not depend on an earlier
// UpdateTargetSize.
int SetWholeTargetViewport() {
    State& s = GetState();
    uint32_t width = 0;
    uint32_t height = 0;
    if (!CurrentTargetSize(s, &width, &height)) return -1;
    D3DVIEWPORT8 viewport{};
    viewport.Width = width;
    viewport.Height = height;
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    return s.device->SetViewport(&viewport);
}

// Gives the size of the box fitted into the back buffer, not of the buffer or the current target.
// On failure the outputs are left untouched.
bool GetScreenSize(uint32_t* width, uint32_t* height) {
    const State& s = GetState();
    uint32_t w = 0;
    uint32_t h = 0;
    if (!BackBufferSize(s, &w, &h)) return false;
    const ScreenBox box = FitVirtualScreen(static_cast<int>(std::min<uint32_t>(w, INT32_MAX)),
                                           static_cast<int>(std::min<uint32_t>(h, INT32_MAX)), s.stretch);
    *width = static_cast<uint32_t>(box.width);
    *height = static_cast<uint32_t>(box.height);
    return true;
}

// Only stores the choice; it takes effect when the box is next fitted, in GetScreenSize or when a
// frame's screen is set up.
void SetStretch(bool stretch) { GetState().stretch = stretch; }
bool GetStretch() { return GetState().stretch; }

}  // namespace DisplayDevice
