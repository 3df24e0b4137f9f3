/*
 * Poses a mesh, passes the draw on to what is attached to it and submits its elements to the
 * render queue. A draw runs down the hierarchy: each mesh stores its world matrix before its
 * children draw, because they multiply their local pose by it. Drawing a child by itself uses
 * whatever world its parent kept from the last draw.
 */
#include "scene/mesh.h"

#include "render/render_queue.h"
#include "scene/camera.h"

void Mesh::GetPosRotAt(float time, Vector3* outPosition, Quaternion* outRotation) const {
    if (const PosRotController* c = ActiveController()) {
        const PosRot pose = c->Evaluate(time, startTime);
        if (outPosition) *outPosition = pose.position;
        if (outRotation) *outRotation = pose.rotation;
        return;
    }
    if (outPosition) *outPosition = position;
    if (outRotation) *outRotation = rotation;
}

void Mesh::Draw(const Camera* camera, int flags) {
    (void)flags;
    // Attached meshes move at the frame's scene time, like the mesh that carries them.
    if (camera) Draw(camera, camera->time);
}

void Mesh::Draw(const Camera* camera, float t) {
    // A hidden mesh returns before its attached list, so nothing is drawn through it, and its
    // world matrix keeps the last value.
    if (!visible || drawing_ || !camera) return;
    drawing_ = true;
    Vector3 localPosition;
    Quaternion localRotation;
    GetPosRotAt(t, &localPosition, &localRotation);
    const Matrix4 local = Matrix4::FromPosRot(localPosition, localRotation);
    world = parent ? Matrix4::Multiply(local, parent->world) : local;
    worldPosition = world.Row(3);

    // Children first: they need this world matrix, and an off-screen parent may carry visible
    // children.
    for (Drawable* child : attached) {
        if (child) child->Draw(camera, -1);
    }
    drawing_ = false;

    if (!geometry || camera->SphereVisible(worldPosition, geometry->radius) == -1) return;
    const Vector3 eye = camera->position + camera->viewRow2;
    const float distance = Vector3::Length(worldPosition - eye);
    const D3DMATRIX worldD3D = world.ToD3D();
    for (RenderItem& item : geometry->elements) {
        item.sortDistance = distance;
        item.world = worldD3D;
        RenderQueue::Submit(&item);
    }
}
