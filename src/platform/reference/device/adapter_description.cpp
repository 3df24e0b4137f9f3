#include "platform/reference/device/device_state.h"
#include "platform/reference/reference.h"

namespace D3DReference {
namespace {

constexpr UINT kDefaultRefreshRate = 60;
// The device's largest stored side (a 4096 post-processing target for a 4K picture, and its
// supersampled surface, fit); picture textures stay bounded by the engine's texture budget.
constexpr DWORD kDefaultMaxTextureSize = 8192;
constexpr DWORD kMaxLights = 8;
constexpr DWORD kMaxTextureStages = 8;
constexpr DWORD kMaxStreamStride = 256;

struct ModeSize {
    UINT width;
    UINT height;
};
constexpr ModeSize kDefaultSizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

D3DCAPS8 DefaultCaps() {
    D3DCAPS8 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = 0;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                   D3DDEVCAPS_TEXTUREVIDEOMEMORY;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_PROJECTED;
    caps.MaxTextureWidth = kDefaultMaxTextureSize;
    caps.MaxTextureHeight = kDefaultMaxTextureSize;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = kDefaultMaxTextureSize;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1.0e10f;
    caps.GuardBandLeft = -8192.0f;
    caps.GuardBandTop = -8192.0f;
    caps.GuardBandRight = 8192.0f;
    caps.GuardBandBottom = 8192.0f;
    caps.MaxTextureBlendStages = kMaxTextureStages;
    caps.MaxSimultaneousTextures = 1;
    caps.MaxActiveLights = kMaxLights;
    caps.MaxPointSize = 1.0f;
    caps.MaxPrimitiveCount = kMaxPrimitiveCount;
    caps.MaxVertexIndex = kMaxPrimitiveCount;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = kMaxStreamStride;
    return caps;
}

AdapterDescription& Installed() {
    static AdapterDescription adapter = DefaultAdapter();
    return adapter;
}

}  // namespace

AdapterDescription DefaultAdapter() {
    AdapterDescription a;
    for (const D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
        for (const ModeSize& size : kDefaultSizes) {
            a.modes.push_back(D3DDISPLAYMODE{size.width, size.height, kDefaultRefreshRate, format});
        }
    }
    a.desktop = D3DDISPLAYMODE{1024, 768, kDefaultRefreshRate, D3DFMT_X8R8G8B8};
    a.fullScreenFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    a.windowedFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    a.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_R8G8B8};
    a.renderTargetFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                             D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_R8G8B8};
    a.depthFormats = {D3DFMT_D16_LOCKABLE, D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D24X8};
    a.multiSampleTypes = {D3DMULTISAMPLE_4_SAMPLES};
    a.multiSampleFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    a.caps = DefaultCaps();
    return a;
}

void SetAdapter(const AdapterDescription& adapter) { Installed() = adapter; }

const AdapterDescription& GetAdapter() { return Installed(); }

}  // namespace D3DReference
