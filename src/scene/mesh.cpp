#include "scene/mesh.h"

#include <vector>

#include "render/render_queue.h"
#include "scene/camera.h"

void Mesh::GetPosRotAt(float time, Vec3* outPosition, Quaternion* outRotation) const {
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

void Mesh::Pose(float t) {
    Vec3 localPosition;
    Quaternion localRotation;
    GetPosRotAt(t, &localPosition, &localRotation);
    const Matrix4 local = Matrix4::FromPosRot(localPosition, localRotation);
    world = parent ? Matrix4::Multiply(local, parent->world) : local;
    worldPosition = world.Row(3);
}

void Mesh::Submit(const Camera& camera) {
    if (!geometry || camera.SphereVisible(worldPosition, geometry->radius) == -1) return;
    const Vec3 eye = camera.position + camera.viewRow2;
    const float distance = Length(worldPosition - eye);
    const D3DMATRIX worldD3D = world.ToD3D();
    for (RenderItem& item : geometry->elements) {
        item.sortDistance = distance;
        item.world = worldD3D;
        RenderQueue::Submit(&item);
    }
}

void Mesh::Draw(const Camera* camera, float t) {
    if (!visible || drawing_ || !camera) return;
    Pose(t);
    if (attached.empty()) {
        Submit(*camera);
        return;
    }
    // Depth first, as a call per level would go: each mesh is posed before its children (they
    // need its world matrix; an off-screen parent may carry visible children) and submitted
    // after them. A chain of parents can be far deeper than the call stack.
    struct Step {
        Mesh* mesh;
        size_t next;  // the attached entry to visit next
    };
    std::vector<Step> stack;
    drawing_ = true;
    stack.push_back({this, 0});
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next < top.mesh->attached.size()) {
            Drawable* const child = top.mesh->attached[top.next++];
            if (!child) continue;
            Mesh* const mesh = child->AsMesh();
            if (!mesh) {
                child->Draw(camera, -1);
                continue;
            }
            // An attached list that leads back to a mesh being drawn is cut there.
            if (!mesh->visible || mesh->drawing_) continue;
            mesh->Pose(camera->time);
            mesh->drawing_ = true;
            stack.push_back({mesh, 0});
            continue;
        }
        Mesh* const done = top.mesh;
        stack.pop_back();
        done->drawing_ = false;
        done->Submit(*camera);
    }
}
