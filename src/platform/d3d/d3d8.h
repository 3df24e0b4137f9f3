#pragma once
// The graphics platform as the engine sees it: declarations plus the entry point. The object
// returned comes from the device chosen in device_choice.h.

#include "platform/d3d/d3d8_caps.h"
#include "platform/d3d/d3d8_interfaces.h"
#include "platform/d3d/d3d8_types.h"

// Creates the Direct3D object of the chosen device. Returns null when no factory is registered
// for it, or when the device refuses (SDKVersion not D3D_SDK_VERSION, an adapter set to fail).
IDirect3D8* Direct3DCreate8(UINT SDKVersion);
