/*
 * Carries a light's position and direction into camera space with row vectors, so the matrix's
 * fourth row is the translation.
 */
#include "platform/d3d/view_space_light.h"

namespace D3DVertex {
namespace {

Vec3 TransformPoint(Vec3 p, const D3DMATRIX& m) {
    return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
            p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

// Leaves out the fourth row: moving the camera must shift a light's position but not turn its
// direction.
Vec3 TransformDirection(Vec3 p, const D3DMATRIX& m) {
    return {p.x * m._11 + p.y * m._21 + p.z * m._31, p.x * m._12 + p.y * m._22 + p.z * m._32,
            p.x * m._13 + p.y * m._23 + p.z * m._33};
}

}  // namespace

ViewSpaceLight LightInViewSpace(const D3DLIGHT8& light, const D3DMATRIX& view) {
    const D3DVECTOR& p = light.Position;
    const D3DVECTOR& d = light.Direction;
    return {TransformPoint({p.x, p.y, p.z}, view), Normalized(TransformDirection({d.x, d.y, d.z}, view))};
}

}  // namespace D3DVertex
