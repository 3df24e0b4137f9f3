#include "scene/camera.h"

#include <algorithm>
#include <cmath>

#include "render/display_device.h"

void Camera::Set(const Vector3& newPosition, const Quaternion& newRotation, float newFov, float newAspect,
                 float newNear, float newFar) {
    position = newPosition;
    rotation = newRotation;
    fov = newFov;
    aspect = newAspect;
    nearZ = newNear;
    farZ = newFar;
}

void Camera::SetViewport(float vx, float vy, float vw, float vh) {
    x = vx;
    y = vy;
    w = vw;
    h = vh;
}

ScreenRect ClipToScreen(float vx, float vy, float vw, float vh) {
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    const float x0 = std::clamp(finite(vx), 0.0f, DisplayDevice::kVirtualWidth);
    const float y0 = std::clamp(finite(vy), 0.0f, DisplayDevice::kVirtualHeight);
    // The far edge in double: a huge width plus a huge x must not overflow to infinity.
    const double right = static_cast<double>(finite(vx)) + finite(vw);
    const double bottom = static_cast<double>(finite(vy)) + finite(vh);
    const float x1 = static_cast<float>(std::clamp(right, static_cast<double>(x0), double{DisplayDevice::kVirtualWidth}));
    const float y1 =
        static_cast<float>(std::clamp(bottom, static_cast<double>(y0), double{DisplayDevice::kVirtualHeight}));
    return {x0, y0, x1 - x0, y1 - y0};
}

void Camera::Apply() {
    viewMatrix_ = Matrix4::View(position, rotation);
    projection_ = Matrix4::Projection(fov, aspect, nearZ, farZ);
    viewRow0 = viewMatrix_.Row(0);
    viewRow1 = viewMatrix_.Row(1);
    viewRow2 = viewMatrix_.Row(2);

    view_.position[0] = position.x;
    view_.position[1] = position.y;
    view_.position[2] = position.z;
    view_.rotation = Matrix4::FromPosRot({}, rotation).ToD3D();

    if (IDirect3DDevice8* device = DisplayDevice::GetDevice()) {
        const D3DMATRIX identity = Matrix4::Identity().ToD3D();
        const D3DMATRIX view = viewMatrix_.ToD3D();
        const D3DMATRIX projection = projection_.ToD3D();
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }
    const ScreenRect clipped = ClipToScreen(x, y, w, h);
    DisplayDevice::SetViewport(clipped.x, clipped.y, clipped.w, clipped.h);
}

void Camera::UpdateFrustum() {
    const Matrix4 m = Matrix4::Multiply(viewMatrix_, projection_);
    // Column k of m as a plane (m0k, m1k, m2k, m3k).
    const auto column = [&m](int k, float out[4]) {
        for (int i = 0; i < 4; ++i) out[i] = m.m[i][k];
    };
    float c0[4], c1[4], c2[4], c3[4];
    column(0, c0);
    column(1, c1);
    column(2, c2);
    column(3, c3);
    for (int i = 0; i < 4; ++i) {
        planes[0][i] = c3[i] + c0[i];  // left
        planes[1][i] = c3[i] - c0[i];  // right
        planes[2][i] = c3[i] - c1[i];  // top
        planes[3][i] = c3[i] + c1[i];  // bottom
        planes[4][i] = c2[i];          // near
        planes[5][i] = c3[i] - c2[i];  // far
    }
    for (float* plane : planes) {
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length > 0.0f) {
            for (int i = 0; i < 4; ++i) plane[i] /= length;
        }
    }
}

int Camera::SphereVisible(const Vector3& center, float radius) const {
    for (const float* plane : planes) {
        const float s = plane[0] * center.x + plane[1] * center.y + plane[2] * center.z + plane[3];
        if (s < -radius) return -1;
    }
    return 0;
}
