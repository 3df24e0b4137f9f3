#pragma once
// The graphics platform as the engine sees it: declarations plus the entry point. The object
// returned is backed by the software reference device (see reference.h for its controls).

#include "platform/d3d/d3d8_caps.h"
#include "platform/d3d/d3d8_interfaces.h"
#include "platform/d3d/d3d8_types.h"

// Creates the Direct3D object over the adapter description currently installed with
// D3DReference::SetAdapter. Returns null when SDKVersion is not D3D_SDK_VERSION or when the
// installed adapter is marked as failing creation.
IDirect3D8* Direct3DCreate8(UINT SDKVersion);
