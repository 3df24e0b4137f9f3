#pragma once
// A mesh of a scene: its geometry, static local pose, place in the hierarchy and the world
// matrix of its last draw.

#include <memory>
#include <vector>

#include "scene/animatable.h"
#include "scene/drawable.h"
#include "scene/mesh_geometry.h"
#include "scene/scene_math.h"

class Mesh : public Drawable, public Animatable {
public:
    // As a Drawable a mesh draws at the scene time its camera was set up for.
    void Draw(const Camera* camera, int flags) override;
    Mesh* AsMesh() override { return this; }
    // Poses the mesh at scene time t, draws what is attached to it, then submits its elements
    // to the render queue unless its bounding sphere is outside the camera's view. The meshes
    // below it are walked with a stack of their own, so any depth of parents draws.
    void Draw(const Camera* camera, float t);
    // The local pose at time: the controller's, or the static one.
    void GetPosRotAt(float time, Vec3* outPosition, Quaternion* outRotation) const;

    bool visible = true;
    std::unique_ptr<MeshGeometry> geometry;
    // The static local pose. Drawing never overwrites it: a static child would otherwise take
    // its world position for its local one and drift by its parent's offset every frame.
    Vec3 position;
    Quaternion rotation;
    Vec3 pivotPosition;  // kept from the file, not drawn with
    Quaternion pivotRotation;
    std::vector<Drawable*> attached;  // not owned; child meshes among them
    Mesh* parent = nullptr;
    Matrix4 world;
    Vec3 worldPosition;  // row 3 of world: where the mesh was last drawn

private:
    // The world matrix from the local pose at t and the parent's world matrix.
    void Pose(float t);
    // The elements to the render queue, unless the bounding sphere is out of view.
    void Submit(const Camera& camera);

    // Set while the mesh is being drawn: an attached list that leads back to it is cut there.
    bool drawing_ = false;
};
