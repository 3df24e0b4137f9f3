#pragma once
// One adapter as the Direct3D object's queries describe it (modes, formats, multisampling,
// caps), the built-in description every device starts from, and the queries themselves, so
// that each device answers them alike.

#include <string>
#include <utility>
#include <vector>

#include "platform/d3d/d3d8_interfaces.h"
#include "platform/d3d/device_limits.h"

namespace D3DAdapter {

struct AdapterDescription {
    std::string description;
    std::string driver;
    std::vector<D3DDISPLAYMODE> modes;
    D3DDISPLAYMODE desktop{};
    // Formats that can be display and back buffer, full-screen and windowed.
    std::vector<D3DFORMAT> fullScreenFormats;
    std::vector<D3DFORMAT> windowedFormats;
    std::vector<D3DFORMAT> textureFormats;
    std::vector<D3DFORMAT> renderTargetFormats;
    std::vector<D3DFORMAT> depthFormats;
    // (render-target format, depth format) pairs that CheckDepthStencilMatch refuses.
    std::vector<std::pair<D3DFORMAT, D3DFORMAT>> depthMismatches;
    // Sample counts offered on top of NONE, for the formats listed.
    std::vector<D3DMULTISAMPLE_TYPE> multiSampleTypes;
    std::vector<D3DFORMAT> multiSampleFormats;
    bool multiSampleWindowed = true;
    bool multiSampleFullScreen = true;
    D3DCAPS8 caps{};
    // Failure switches for the error paths of the callers.
    bool failCreate = false;
    bool failAdapterIdentifier = false;
    bool failDisplayMode = false;
    bool failDeviceCaps = false;
    bool failCreateDevice = false;
};

// 640x480, 800x600, 1024x768 and 1280x1024 at R5G6B5 and X8R8G8B8, 60 Hz; desktop X8R8G8B8
// 1024x768; every texture format the engine uses; D16, D16_LOCKABLE, D24S8, D24X8, D32;
// 4 samples (supersampled); 8192x8192 textures; hardware transform flag; 8 lights. No names.
AdapterDescription BuiltInDescription();

// A display (and back-buffer) format: one of the listed formats, a mode's or the desktop's.
bool IsDisplayFormat(const AdapterDescription& a, D3DFORMAT format);

// The queries of the Direct3D object for adapter 0, the only one (any other is refused).
// The identifier names the device that answers (the description's driver and description, or
// a text the device makes), each cut to the field's size.
HRESULT IdentifyAdapter(UINT adapter, const std::string& driver, const std::string& description,
                        D3DADAPTER_IDENTIFIER8* out);
UINT ModeCount(const AdapterDescription& a, UINT adapter);
HRESULT EnumMode(const AdapterDescription& a, UINT adapter, UINT mode, D3DDISPLAYMODE* out);
HRESULT DesktopMode(const AdapterDescription& a, UINT adapter, D3DDISPLAYMODE* out);
HRESULT CheckDeviceType(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                        D3DFORMAT backBufferFormat, BOOL windowed);
HRESULT CheckDeviceFormat(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                          DWORD usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat);
HRESULT CheckDeviceMultiSampleType(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type,
                                   D3DFORMAT surfaceFormat, BOOL windowed, D3DMULTISAMPLE_TYPE samples);
HRESULT CheckDepthStencilMatch(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                               D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat);
HRESULT DeviceCaps(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type, D3DCAPS8* out);
// The arguments of CreateDevice before a device is made; clears *out when there is one.
HRESULT CheckCreateDevice(const AdapterDescription& a, UINT adapter, D3DDEVTYPE type,
                          const D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out);

}  // namespace D3DAdapter
