#pragma once
// The platform's render states and texture-stage states on a new or reset device, as one table
// every device fills its state arrays from, so that no device starts from other values.

#include "platform/d3d/d3d8_types.h"

namespace D3DDefaults {

// Overwrites every render state with its default; Z-buffering is on exactly when the device
// made an automatic depth buffer.
void FillRenderStates(DWORD (&states)[kD3DRenderStateCount], bool autoDepth);
// Overwrites every state of one texture stage with its default: stage 0 modulates the texture
// with the diffuse colour, the later stages are off.
void FillStageStates(DWORD (&states)[kD3DTextureStageStateCount], DWORD stage);

D3DMATRIX IdentityMatrix();

}  // namespace D3DDefaults
