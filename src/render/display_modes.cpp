/*
 * Asks Direct3D 8 what adapter 0 can display and picks a mode for a request. BuildModeTable stores
 * each display mode with its capabilities as bit masks in the shared State. ChooseMode then
 * searches that table without querying Direct3D itself, though the filter it calls may do so, as
 * AlphaTextureModeFilter does. The table must be built before a mode is chosen, and a chosen index
 * means nothing once the table has been rebuilt.
 */
#include <new>

#include "platform/base/trace.h"
#include "render/display_device.h"
#include "render/display_device_state.h"

namespace DisplayDevice {
namespace {

// The one sample count behind both multisample support bits; a mode that lacks them may still
// support other counts.
constexpr D3DMULTISAMPLE_TYPE kModeMultiSample = D3DMULTISAMPLE_4_SAMPLES;

// Each query stands alone, so a format may end up with any mix of the four bits. ChooseMode tests
// only the full-screen and windowed bits; the multisample ones do not rule a mode out.
uint32_t SupportBits(IDirect3D8* d3d, D3DFORMAT format) {
    uint32_t support = 0;
    if (SUCCEEDED(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, format, format, FALSE))) support |= kSupportFullScreen;
    if (SUCCEEDED(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, format, format, TRUE))) support |= kSupportWindowed;
    if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, format, FALSE, kModeMultiSample))) {
        support |= kSupportMultiSampleFullScreen;
    }
    if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, format, TRUE, kModeMultiSample))) {
        support |= kSupportMultiSampleWindowed;
    }
    return support;
}

// Only an exact D3D_OK counts: some drivers answer success codes that mean "not really".
uint32_t DepthBits(IDirect3D8* d3d, D3DFORMAT format) {
    // Bit k stands for kDepthFormatList[k], so the order of that list and the kDepthBit constants
    // have to agree. A format counts only if it exists as a depth surface and also works with a
    // colour target of this format.
    uint32_t bits = 0;
    for (uint32_t k = 0; k < kDepthFormatCount; ++k) {
        if (d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                   kDepthFormatList[k]) == D3D_OK &&
            d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, format, format, kDepthFormatList[k]) == D3D_OK) {
            bits |= 1u << k;
        }
    }
    return bits;
}

// A stencil request accepts D24S8 alone: a mode that offers only D16 passes without a stencil and
// fails with one.
bool DepthAcceptable(uint32_t depthFormats, bool needStencil) {
    return needStencil ? (depthFormats & kDepthBitD24S8) != 0 : (depthFormats & kAnyDepthBits) != 0;
}

}  // namespace

// Counts the storage size, padding included: X8R8G8B8 gives 32, so a request for 32 bits finds it.
uint32_t BitsPerPixel(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8:
        case D3DFMT_V16U16: case D3DFMT_W11V11U10: case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8:
        case D3DFMT_D24X4S4:
            return 32;
        case D3DFMT_R8G8B8:
            return 24;
        case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2: case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8:
        case D3DFMT_L6V5U5: case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16: case D3DFMT_DXT1:
        case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
            return 16;
        case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4:
            return 8;
        default:
            // Unknown, data and video formats, and anything newer: no depth a request can match.
            return 0;
    }
}

int BuildModeTable(State& state) {
    IDirect3D8* d3d = state.d3d;
    state.modes.clear();
    d3d->GetAdapterCount();  // only the default adapter is used
    // Sizes the one allocation: at most this many entries are pushed below, so after the reserve
    // push_back never has to grow the vector and cannot throw outside the try block.
    const UINT modeCount = d3d->GetAdapterModeCount(0);
    try {
        state.modes.reserve(modeCount);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    Trace("D3D Enumeration...\n");
    D3DADAPTER_IDENTIFIER8 identifier{};
    if (FAILED(d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &identifier))) return -1;
    identifier.Description[kD3DAdapterTextSize - 1] = '\0';
    Trace("Adapter %u is %s\n", 0u, identifier.Description);
    for (UINT i = 0; i < modeCount; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(d3d->EnumAdapterModes(0, i, &mode))) return -1;
        DisplayMode entry{};
        entry.adapter = 0;
        // Each mode is either stored or ends the function, so the adapter's mode index and the
        // position in the table are the same number.
        entry.modeIndex = i;
        entry.width = mode.Width;
        entry.height = mode.Height;
        entry.refreshRate = mode.RefreshRate;
        entry.format = mode.Format;
        entry.bitsPerPixel = BitsPerPixel(mode.Format);
        entry.support = SupportBits(d3d, mode.Format);
        entry.depthFormats = DepthBits(d3d, mode.Format);
        state.modes.push_back(entry);
        Trace("%ux%ux%u %3u Hz DEPTH/STENCIL: %08x\n", entry.width, entry.height, entry.bitsPerPixel,
              entry.refreshRate, entry.depthFormats);
    }
    return 0;
}

// Keeps the acceptable mode with the highest refresh rate. With rates of 60, 75 and 75 Hz at
// indices 0, 1 and 2, the result is 1.
int ChooseMode(const State& state, uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool needStencil,
               bool fullScreen, ModeFilter modeFilter) {
    int best = -1;
    const uint32_t displayBit = fullScreen ? kSupportFullScreen : kSupportWindowed;
    for (size_t i = 0; i < state.modes.size(); ++i) {
        const DisplayMode& m = state.modes[i];
        if (m.bitsPerPixel != bitsPerPixel) continue;
        if (fullScreen && (m.width != width || m.height != height)) continue;
        if ((m.support & displayBit) == 0) continue;
        if (!DepthAcceptable(m.depthFormats, needStencil)) continue;
        // The filter comes last because it may query Direct3D; the comparisons above have by then
        // dropped the modes that cannot match.
        if (modeFilter && modeFilter(static_cast<uint32_t>(i)) == 0) continue;
        // Strictly higher wins, so on equal rates the earlier mode stays.
        if (best < 0 || m.refreshRate > state.modes[static_cast<size_t>(best)].refreshRate) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Accepts a mode if at least one of two texture formats with alpha can be used with it. A filter
// receives only an index, so this one looks it up in the shared State and suits only a ChooseMode
// call on that same State.
int AlphaTextureModeFilter(uint32_t modeIndex) {
    const State& state = GetState();
    if (!state.d3d || modeIndex >= state.modes.size()) return 0;
    const DisplayMode& m = state.modes[modeIndex];
    const D3DFORMAT format = static_cast<D3DFORMAT>(m.format);
    for (const D3DFORMAT texture : {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}) {
        if (SUCCEEDED(state.d3d->CheckDeviceFormat(m.adapter, D3DDEVTYPE_HAL, format, 0, D3DRTYPE_TEXTURE,
                                                   texture))) {
            return 1;
        }
    }
    return 0;
}

}  // namespace DisplayDevice
