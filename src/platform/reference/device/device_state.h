#pragma once
// Everything a draw reads from the device: render and stage states, transforms, viewport,
// material, lights and the bound texture.

#include <vector>

#include "platform/d3d/d3d8_types.h"
#include "platform/d3d/device_defaults.h"
#include "platform/d3d/device_limits.h"

namespace D3DReference {

class RefTexture;

using D3DLimits::kMaxActiveLights;
using D3DLimits::kMaxLightIndex;
using D3DLimits::kMaxPrimitiveCount;
constexpr int kTransformTextureCount = 8;

struct LightSlot {
    D3DLIGHT8 light{};
    bool enabled = false;
};

struct DeviceState {
    DWORD renderStates[kD3DRenderStateCount] = {};
    DWORD stageStates[kD3DTextureStageCount][kD3DTextureStageStateCount] = {};
    D3DMATRIX world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    D3DMATRIX texture[kTransformTextureCount] = {};
    D3DVIEWPORT8 viewport{};
    D3DMATERIAL8 material{};
    std::vector<LightSlot> lights;
    RefTexture* textures[kD3DTextureStageCount] = {};
    DWORD fvf = 0;

    DWORD Rs(D3DRENDERSTATETYPE s) const { return renderStates[s]; }
    float RsFloat(D3DRENDERSTATETYPE s) const;
    DWORD Ts(DWORD stage, D3DTEXTURESTAGESTATETYPE t) const { return stageStates[stage][t]; }
};

using D3DDefaults::IdentityMatrix;

// The platform's defaults for a new or reset device.
void ApplyPlatformDefaults(DeviceState& state, bool autoDepth);

}  // namespace D3DReference
