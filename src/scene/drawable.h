#pragma once
// Things drawn through a camera: the scene itself, its meshes, and whatever a mesh carries.

class Camera;
class Mesh;

class Drawable {
public:
    virtual ~Drawable() = default;
    // flags: the drawer's own use; -1 from a parent mesh.
    virtual void Draw(const Camera* camera, int flags) = 0;
    // The mesh this is, or null: a parent walks its mesh children itself, without recursion.
    virtual Mesh* AsMesh() { return nullptr; }
};
