/*
 * Turns a pose and lens into the matrices, viewport and clipping planes of one view. Set and
 * SetViewport only store values; Apply derives the matrices from them and hands them to the
 * device, and UpdateFrustum derives the planes from those matrices. SphereVisible reads the
 * planes, so the order is setters, Apply, UpdateFrustum, then tests.
 */
#include "scene/camera.h"

#include <algorithm>
#include <cmath>

#include "render/display_device.h"

void Camera::Set(const Vec3& newPosition, const Quaternion& newRotation, float newFov, float newAspect,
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
    // NaN counts as 0; infinities and huge values saturate at the screen's edges. The far edge
    // is summed in double so that two huge values cannot overflow.
    const auto number = [](double v) { return v == v ? v : 0.0; };
    // Start -100 and size 200 against 640 give 0 and 100; start 600 and size 100 give 600 and 40.
    // Using a as the lower limit of the far edge turns a negative size into 0, and number runs
    // again on the sum because opposite infinities add up to NaN.
    const auto clip = [&number](float start, float size, float limit, float* outStart, float* outSize) {
        const double first = number(start);
        const double a = std::clamp(first, 0.0, static_cast<double>(limit));
        const double b = std::clamp(number(first + number(size)), a, static_cast<double>(limit));
        *outStart = static_cast<float>(a);
        *outSize = static_cast<float>(b - a);
    };
    ScreenRect r;
    clip(vx, vw, DisplayDevice::kVirtualWidth, &r.x, &r.w);
    clip(vy, vh, DisplayDevice::kVirtualHeight, &r.y, &r.h);
    return r;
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

    // Without a device only the transforms are skipped; the matrices and view_ are filled by now.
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
        // Direct3D clip space runs from 0 to w in z, so near is column 2 alone, while x and y run
        // from -w to w and need a sum and a difference.
        planes[4][i] = c2[i];          // near
        planes[5][i] = c3[i] - c2[i];  // far
    }
    for (float* plane : planes) {
        // Dividing all four values by the normal's length makes the plane equation give a distance
        // in world units, which SphereVisible can compare with a radius.
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length > 0.0f) {
            for (int i = 0; i < 4; ++i) plane[i] /= length;
        }
    }
}

int Camera::SphereVisible(const Vec3& center, float radius) const {
    for (const float* plane : planes) {
        const float s = plane[0] * center.x + plane[1] * center.y + plane[2] * center.z + plane[3];
        // Planes face inwards. At s = -5 a radius of 3 is outside and a radius of 10 is not. A
        // sphere beyond a corner may still give 0.
        if (s < -radius) return -1;
    }
    return 0;
}
