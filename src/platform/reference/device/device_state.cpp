#include "platform/reference/device/device_state.h"

#include <cstring>

namespace D3DReference {

float DeviceState::RsFloat(D3DRENDERSTATETYPE s) const {
    float f = 0.0f;
    std::memcpy(&f, &renderStates[s], sizeof f);
    return f;
}

void ApplyPlatformDefaults(DeviceState& state, bool autoDepth) {
    D3DDefaults::FillRenderStates(state.renderStates, autoDepth);
    for (DWORD stage = 0; stage < kD3DTextureStageCount; ++stage) {
        D3DDefaults::FillStageStates(state.stageStates[stage], stage);
    }
    state.world = state.view = state.projection = IdentityMatrix();
    for (D3DMATRIX& m : state.texture) m = IdentityMatrix();
    state.material = D3DMATERIAL8{};
    state.lights.clear();
    state.fvf = 0;
}

}  // namespace D3DReference
