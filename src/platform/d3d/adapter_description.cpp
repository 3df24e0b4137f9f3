/*
 * Answers the adapter queries of the Direct3D object from one description held as plain data,
 * without calling into a graphics driver. BuiltInDescription fills such a description; the queries
 * read it, change nothing in it and keep no state between calls, so they can come in any order.
 * Bad arguments, such as an adapter other than 0 or a null result pointer, give
 * D3DERR_INVALIDCALL. A device type or format that the description does not offer gives
 * D3DERR_NOTAVAILABLE.
 */
#include "platform/d3d/adapter_description.h"

#include <algorithm>
#include <cstring>

namespace D3DAdapter {
namespace {

constexpr UINT kRefreshRate = 60;
// Picture textures stay bounded by the engine's texture budget, not by this.
constexpr DWORD kMaxTextureSize = D3DLimits::kMaxSurfaceSide;
constexpr DWORD kMaxTextureStages = 8;
constexpr DWORD kMaxStreamStride = 256;

struct ModeSize {
    UINT width;
    UINT height;
};
// BuiltInDescription crosses these four sizes with two display formats, so one more row here adds
// two modes.
constexpr ModeSize kBuiltInSizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

D3DCAPS8 BuiltInCaps() {
    // The braces zero the whole structure, so a capability without a line below is reported as
    // absent.
    D3DCAPS8 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = 0;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                   D3DDEVCAPS_TEXTUREVIDEOMEMORY;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_PROJECTED;
    // Shares its value with the surface side limit, so the largest texture reported is one that
    // SizeTooLarge still lets through: 8192 * 1 is not above 8192.
    caps.MaxTextureWidth = kMaxTextureSize;
    caps.MaxTextureHeight = kMaxTextureSize;
    caps.MaxTextureRepeat = 8192;
    // Equal to the largest side, so even an 8192x1 texture stays within the ratio.
    caps.MaxTextureAspectRatio = kMaxTextureSize;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1.0e10f;
    caps.GuardBandLeft = -8192.0f;
    caps.GuardBandTop = -8192.0f;
    caps.GuardBandRight = 8192.0f;
    caps.GuardBandBottom = 8192.0f;
    caps.MaxTextureBlendStages = kMaxTextureStages;
    // Eight blend stages can be set up, but only one texture can be bound for a single pass.
    caps.MaxSimultaneousTextures = 1;
    caps.MaxActiveLights = D3DLimits::kMaxActiveLights;
    caps.MaxPointSize = 1.0f;
    caps.MaxPrimitiveCount = D3DLimits::kMaxPrimitiveCount;
    // A value above 0xFFFF is how Direct3D 8 tells callers that 32-bit indices are accepted.
    caps.MaxVertexIndex = D3DLimits::kMaxPrimitiveCount;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = kMaxStreamStride;
    return caps;
}

// Searches linearly with the element's own ==, which lets the same helper serve formats, sample
// types and format pairs. An empty list contains nothing: an empty format list refuses what it
// governs, while an empty depthMismatches refuses no pair.
template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// dst must have room for kD3DAdapterTextSize bytes. At most one byte less is copied, which keeps a
// place for the terminator: a text of exactly that many characters loses its last one.
void CopyText(char* dst, const std::string& src) {
    const size_t n = std::min(src.size(), kD3DAdapterTextSize - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

}  // namespace

// The result is the caller's own copy and can be edited freely. depthMismatches stays empty and
// the failure switches stay false, so nothing is refused on their account.
AdapterDescription BuiltInDescription() {
    AdapterDescription a;
    // The format is the outer loop, so modes come grouped by format: 0 to 3 are the sizes at
    // R5G6B5, 4 to 7 the same sizes at X8R8G8B8. EnumMode hands out this order, which makes mode 6
    // 1024x768 at X8R8G8B8.
    for (const D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
        for (const ModeSize& size : kBuiltInSizes) {
            a.modes.push_back(D3DDISPLAYMODE{size.width, size.height, kRefreshRate, format});
        }
    }
    a.desktop = D3DDISPLAYMODE{1024, 768, kRefreshRate, D3DFMT_X8R8G8B8};
    a.fullScreenFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    a.windowedFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    a.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_R8G8B8};
    // This is a copy, so it has to follow the line that fills textureFormats, and later edits to
    // one list do not reach the other.
    a.renderTargetFormats = a.textureFormats;
    a.depthFormats = {D3DFMT_D16_LOCKABLE, D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D24X8};
    a.multiSampleTypes = {D3DMULTISAMPLE_4_SAMPLES};
    a.multiSampleFormats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    a.caps = BuiltInCaps();
    return a;
}

bool IsDisplayFormat(const AdapterDescription& a, D3DFORMAT format) {
    if (Contains(a.fullScreenFormats, format) || Contains(a.windowedFormats, format)) return true;
    for (const D3DDISPLAYMODE& m : a.modes) {
        // A format found just in a mode or on the desktop counts as well, though CheckDeviceType
        // consults its own list and may still refuse it.
        if (m.Format == format) return true;
    }
    return a.desktop.Format == format;
}

HRESULT IdentifyAdapter(UINT adapter, const std::string& driver, const std::string& description,
                        D3DADAPTER_IDENTIFIER8* out) {
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    // Clearing comes before the texts are copied, so every other field of the identifier reads as
    // zero.
    std::memset(out, 0, sizeof *out);
    CopyText(out->Driver, driver);
    CopyText(out->Description, description);
    return D3D_OK;
}

// Gives the number of indices EnumMode accepts. There is no error code to return here, so a wrong
// adapter simply has no modes.
UINT ModeCount(const AdapterDescription& a, UINT adapter) {
    return adapter == 0 ? static_cast<UINT>(a.modes.size()) : 0;
}

HRESULT EnumMode(const AdapterDescription& a, UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
    // An index equal to the count is already out of range: of the eight built-in modes, 7 is the
    // last accepted. On refusal *out keeps its old contents.
    if (adapter != 0 || !out || mode >= a.modes.size()) return D3DERR_INVALIDCALL;
    *out = a.modes[mode];
    return D3D_OK;
}

HRESULT DesktopMode(const AdapterDescription& a, UINT adapter, D3DDISPLAYMODE* out) {
    // The failure switch shares its code with bad arguments, so a caller cannot tell the two
    // apart.
    if (adapter != 0 || !out || a.failDisplayMode) return D3DERR_INVALIDCALL;
    *out = a.desktop;
    return D3D_OK;
}

HRESULT CheckDeviceType(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                        D3DFORMAT backBufferFormat, BOOL windowed) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // Only the list for the requested mode counts: a format listed for windowed use alone is
    // refused full-screen.
    const auto& formats = windowed ? a.windowedFormats : a.fullScreenFormats;
    if (!Contains(formats, displayFormat)) return D3DERR_NOTAVAILABLE;
    // The back buffer may carry alpha over a display format without it.
    const bool backOk = backBufferFormat == displayFormat ||
                        (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8);
    // Being listed does not help the back buffer: an X8R8G8B8 display with an R5G6B5 back buffer
    // is refused although both formats are in the built-in lists.
    return backOk ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CheckDeviceFormat(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                          DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !IsDisplayFormat(a, adapterFormat)) return D3DERR_NOTAVAILABLE;
    // Depth is settled before the colour tests, because the built-in texture list holds no depth
    // formats and would refuse them all. Only a plain surface qualifies, so a depth texture is
    // refused.
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        return resourceType == D3DRTYPE_SURFACE && Contains(a.depthFormats, checkFormat) ? D3D_OK
                                                                                        : D3DERR_NOTAVAILABLE;
    }
    // This test can only refuse. A format that passes still has to be in textureFormats below, so
    // a texture or surface used as render target needs both lists.
    if ((usage & D3DUSAGE_RENDERTARGET) && !Contains(a.renderTargetFormats, checkFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE) {
        return Contains(a.textureFormats, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_VERTEXBUFFER || resourceType == D3DRTYPE_INDEXBUFFER) return D3D_OK;
    // Volume and cube textures are not among the types accepted above, so they are unavailable in
    // whatever format.
    return D3DERR_NOTAVAILABLE;
}

HRESULT CheckDeviceMultiSampleType(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type,
                                   D3DFORMAT surfaceFormat, BOOL windowed, D3DMULTISAMPLE_TYPE samples) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // Answered before the format is looked at, so an unlisted surface format also passes without
    // multisampling.
    if (samples == D3DMULTISAMPLE_NONE) return D3D_OK;
    const bool mode = windowed ? a.multiSampleWindowed : a.multiSampleFullScreen;
    // Depth formats count too, because CheckRenderTargetChange demands the same sample scale of a
    // depth surface as of its target.
    const bool ok = mode && Contains(a.multiSampleTypes, samples) &&
                    (Contains(a.multiSampleFormats, surfaceFormat) || Contains(a.depthFormats, surfaceFormat));
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CheckDepthStencilMatch(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                               D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !IsDisplayFormat(a, adapterFormat)) return D3DERR_NOTAVAILABLE;
    if (!Contains(a.depthFormats, depthStencilFormat)) return D3DERR_NOTAVAILABLE;
    // The list names refusals, so a pair missing from it passes. The render-target format is
    // examined nowhere else here; whether it can be a target at all is for CheckDeviceFormat to
    // say.
    if (Contains(a.depthMismatches, std::make_pair(renderTargetFormat, depthStencilFormat))) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT DeviceCaps(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type, D3DCAPS8* out) {
    // The switch is tested before the device type, so when set it gives D3DERR_INVALIDCALL for
    // every type.
    if (adapter != 0 || !out || a.failDeviceCaps) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    *out = a.caps;
    return D3D_OK;
}

HRESULT CheckCreateDevice(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type,
                          const D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out) {
    // Checked apart from the other arguments so that *out can be cleared before they are judged; a
    // refused caller then holds null instead of an old pointer.
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter != 0 || !params) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || a.failCreateDevice) return D3DERR_NOTAVAILABLE;
    // Success means only that creation may go on: *out is still null, and the contents of params
    // have not been read.
    return D3D_OK;
}

}  // namespace D3DAdapter
