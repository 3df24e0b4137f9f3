#pragma once
// The view of one frame: pose, lens, viewport, the view and projection it set on the device and
// the six planes of its frustum.

#include "render/render_item.h"
#include "scene/scene_math.h"

class Camera {
public:
    Camera() = default;

    void Set(const Vec3& position, const Quaternion& rotation, float fov, float aspect, float nearZ, float farZ);
    // In the 640x480 virtual screen.
    void SetViewport(float x, float y, float w, float h);
    // World transform identity, view and projection from the pose and lens, and the viewport
    // (clipped to the screen) on the device. Fills the view rows and the render layer's view.
    void Apply();
    // Planes from view x projection, normalised: left, right, top, bottom, near, far.
    void UpdateFrustum();
    // -1 when the sphere lies wholly outside one plane; otherwise 0.
    int SphereVisible(const Vec3& center, float radius) const;

    // The camera as the sprite path and the voxelizer see it.
    const CameraView& GetView() const { return view_; }
    const Matrix4& GetViewMatrix() const { return viewMatrix_; }
    const Matrix4& GetProjectionMatrix() const { return projection_; }

    Vec3 viewRow2;  // first three elements of rows 2, 0 and 1 of the view matrix
    Vec3 viewRow0;
    Vec3 viewRow1;
    Vec3 position;
    Quaternion rotation;
    float fov = 45.0f;  // degrees, horizontal
    float aspect = 0.75f;
    float nearZ = 1.0f;
    float farZ = 1000.0f;
    float planes[6][4] = {};
    float x = 0.0f;
    float y = 0.0f;
    float w = 1.0f;
    float h = 0.75f;
    // The scene time the camera was set up for; meshes drawn without a time use it.
    float time = 0.0f;

private:
    Matrix4 viewMatrix_;
    Matrix4 projection_;
    CameraView view_;
};

// A virtual-screen rectangle made safe for the device: NaN counts as 0, infinite and huge values
// saturate, and the rectangle is clipped to the 640x480 screen (an empty result has zero size).
struct ScreenRect {
    float x, y, w, h;
};
ScreenRect ClipToScreen(float x, float y, float w, float h);
