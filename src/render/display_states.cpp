#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include "render/display_device.h"
#include "render/display_device_state.h"
#include "render/truncate.h"

namespace DisplayDevice {
namespace {

constexpr DWORD kAllBits = 0xFFFFFFFFu;
constexpr DWORD kColourWriteAll = 0x0F;
// Outside the virtual screen's box the back buffer stays black.
constexpr D3DCOLOR kBarColour = 0xFF000000;

DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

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

struct StageDefault {
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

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

bool InRenderCache(D3DRENDERSTATETYPE state) { return static_cast<DWORD>(state) < kRenderStateCount; }
bool InStageCache(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    return stage < kStageCount && static_cast<DWORD>(type) < kStageStateCount;
}

}  // namespace

int SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    State& s = GetState();
    if (!s.device) return -1;
    if (InRenderCache(state)) {
        if (s.renderStates[state] == value) return 0;
        s.renderStates[state] = value;
    }
    return s.device->SetRenderState(state, value);
}

int SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    State& s = GetState();
    if (!s.device) return -1;
    if (InStageCache(stage, type)) {
        if (s.stageStates[stage][type] == value) return 0;
        s.stageStates[stage][type] = value;
    }
    return s.device->SetTextureStageState(stage, type, value);
}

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

DWORD GetRenderState(D3DRENDERSTATETYPE state) {
    return InRenderCache(state) ? GetState().renderStates[state] : 0;
}

DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    return InStageCache(stage, type) ? GetState().stageStates[stage][type] : 0;
}

void ApplyDefaultStates() {
    for (const RenderDefault& d : kRenderDefaults) ForceRenderState(d.state, d.value);
    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        for (const StageDefault& d : kStageDefaults) ForceTextureStageState(stage, d.type, d.value);
    }
    ForceTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    ForceTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // A multisampled device antialiases only with this on; antialiasing was asked for to be seen.
    if (GetState().presentParameters.MultiSampleType != D3DMULTISAMPLE_NONE) {
        ForceRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    }
}

namespace {

// The surface drawing goes to now and where the virtual screen lies on it: the back buffer
// keeps the 4:3 box (bars beside or above it), any other target maps the screen to all of it.
struct TargetScreen {
    uint32_t width = 0;
    uint32_t height = 0;
    ScreenBox box;
};

bool IsBackBuffer(IDirect3DDevice8* device, IDirect3DSurface8* target) {
    IDirect3DSurface8* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return false;
    back->Release();
    return back == target;
}

// False without a device or target.
bool DescribeCurrentTarget(const State& s, TargetScreen* screen) {
    IDirect3DSurface8* target = nullptr;
    if (!s.device || FAILED(s.device->GetRenderTarget(&target)) || !target) return false;
    D3DSURFACE_DESC desc{};
    const HRESULT hr = target->GetDesc(&desc);
    const bool back = SUCCEEDED(hr) && IsBackBuffer(s.device, target);
    target->Release();
    if (FAILED(hr)) return false;
    screen->width = desc.Width;
    screen->height = desc.Height;
    const int w = static_cast<int>(std::min<uint32_t>(desc.Width, INT32_MAX));
    const int h = static_cast<int>(std::min<uint32_t>(desc.Height, INT32_MAX));
    screen->box = back ? FitVirtualScreen(w, h, s.stretch) : ScreenBox{0, 0, w, h};
    return true;
}

D3DVIEWPORT8 BoxViewport(const ScreenBox& box) {
    D3DVIEWPORT8 viewport{};
    viewport.X = static_cast<DWORD>(box.x);
    viewport.Y = static_cast<DWORD>(box.y);
    viewport.Width = static_cast<DWORD>(box.width);
    viewport.Height = static_cast<DWORD>(box.height);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    return viewport;
}

}  // namespace

int UpdateTargetSize() {
    State& s = GetState();
    TargetScreen screen;
    if (!DescribeCurrentTarget(s, &screen)) return -1;
    s.targetWidth = static_cast<float>(screen.box.width);
    s.targetHeight = static_cast<float>(screen.box.height);
    s.targetLeft = screen.box.x;
    s.targetTop = screen.box.y;
    return 0;
}

float GetTargetWidth() { return GetState().targetWidth; }
float GetTargetHeight() { return GetState().targetHeight; }
int32_t GetTargetLeft() { return GetState().targetLeft; }
int32_t GetTargetTop() { return GetState().targetTop; }
// Dividing rather than multiplying by a rounded reciprocal keeps the virtual screen's edges
// exactly on the box's edges.
float ToPixelsX(float x) { return x * GetState().targetWidth / kVirtualWidth; }
float ToPixelsY(float y) { return y * GetState().targetHeight / kVirtualHeight; }
float ToScreenX(float x) { return static_cast<float>(GetState().targetLeft) + ToPixelsX(x); }
float ToScreenY(float y) { return static_cast<float>(GetState().targetTop) + ToPixelsY(y); }

int SetViewport(float x, float y, float w, float h) {
    State& s = GetState();
    if (!s.device) return -1;
    // Saturating conversion, then clipped into the box: any float (NaN, infinite, negative,
    // past the screen) gives a viewport the device accepts. The box's corner is added in
    // integers, so a viewport lands on the same pixels of the box wherever the box lies.
    const auto clip = [](float start, float size, int32_t origin, float extent, DWORD* outStart, DWORD* outSize) {
        const int64_t last = TruncateToInt32(extent);
        const int64_t first = TruncateToInt32(start);
        const int64_t a = std::clamp<int64_t>(first, 0, last);
        const int64_t b = std::clamp<int64_t>(first + TruncateToInt32(size), a, last);
        *outStart = static_cast<DWORD>(origin + a);
        *outSize = static_cast<DWORD>(b - a);
    };
    D3DVIEWPORT8 viewport{};
    clip(ToPixelsX(x), ToPixelsX(w), s.targetLeft, s.targetWidth, &viewport.X, &viewport.Width);
    clip(ToPixelsY(y), ToPixelsY(h), s.targetTop, s.targetHeight, &viewport.Y, &viewport.Height);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    return s.device->SetViewport(&viewport);
}

int SetWholeTargetViewport() {
    State& s = GetState();
    TargetScreen screen;
    if (!DescribeCurrentTarget(s, &screen)) return -1;
    const D3DVIEWPORT8 viewport = BoxViewport(screen.box);
    return s.device->SetViewport(&viewport);
}

int ClearOutsideScreen() {
    State& s = GetState();
    TargetScreen screen;
    if (!DescribeCurrentTarget(s, &screen)) return -1;
    const ScreenBox& b = screen.box;
    const auto right = static_cast<LONG>(screen.width);
    const auto bottom = static_cast<LONG>(screen.height);
    // Left and right bars, or top and bottom ones; only those that are there are cleared.
    const D3DRECT candidates[] = {
        {0, 0, b.x, bottom},
        {b.x + b.width, 0, right, bottom},
        {b.x, 0, b.x + b.width, b.y},
        {b.x, b.y + b.height, b.x + b.width, bottom},
    };
    D3DRECT bars[std::size(candidates)];
    DWORD count = 0;
    for (const D3DRECT& r : candidates) {
        if (r.x1 < r.x2 && r.y1 < r.y2) bars[count++] = r;
    }
    if (count == 0) return 0;
    // A clear reaches only the viewport: the whole surface for the bars, then back as it was.
    D3DVIEWPORT8 saved{};
    s.device->GetViewport(&saved);
    const D3DVIEWPORT8 whole = BoxViewport(ScreenBox{0, 0, static_cast<int>(right), static_cast<int>(bottom)});
    s.device->SetViewport(&whole);
    const HRESULT hr = s.device->Clear(count, bars, D3DCLEAR_TARGET, kBarColour, 1.0f, 0);
    s.device->SetViewport(&saved);
    return FAILED(hr) ? -1 : 0;
}

void SetStretch(bool stretch) { GetState().stretch = stretch; }
bool GetStretch() { return GetState().stretch; }

}  // namespace DisplayDevice
