#pragma once
// A light as the fixed-function lighting uses it: in camera space.

#include "platform/base/vec3.h"
#include "platform/d3d/d3d8_types.h"

namespace D3DVertex {

struct ViewSpaceLight {
    Vec3 position;   // through the whole view transform
    Vec3 direction;  // through its rotation part only, normalised; a zero direction stays zero
};

// Every device lights with these same floats, so that their pictures agree to the bit where
// their lighting code agrees.
ViewSpaceLight LightInViewSpace(const D3DLIGHT8& light, const D3DMATRIX& view);

}  // namespace D3DVertex
