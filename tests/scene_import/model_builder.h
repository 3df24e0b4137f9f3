#pragma once
// Small neutral models built by hand, in the importing library's terms (right-handed, +Y up,
// column vectors, front faces counter-clockwise), for the conversion tests.

#include <cmath>
#include <string>
#include <vector>

#include "platform/model/model.h"

namespace importtest {

inline ModelMatrix Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

inline ModelMatrix Translation(float x, float y, float z) {
    ModelMatrix m = Identity();
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

inline ModelMatrix Scaling(float x, float y, float z) {
    ModelMatrix m = Identity();
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

// A square of side 2 around (cx, cy) in the plane z = cz, facing +Z (towards the viewer of
// the front view); with `backwards` its corners run clockwise, so it faces -Z.
inline ModelMesh Square(float cx, float cy, float cz, uint32_t material, bool backwards = false) {
    ModelMesh mesh;
    mesh.name = "square";
    mesh.material = material;
    mesh.positions = {{cx - 1, cy - 1, cz}, {cx + 1, cy - 1, cz}, {cx + 1, cy + 1, cz}, {cx - 1, cy + 1, cz}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.uvs = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh.triangles = backwards ? std::vector<uint32_t>{0, 2, 1, 0, 3, 2} : std::vector<uint32_t>{0, 1, 2, 0, 2, 3};
    return mesh;
}

inline ModelMaterial Flat(const std::string& name, float r, float g, float b) {
    ModelMaterial material;
    material.name = name;
    material.diffuse[0] = r;
    material.diffuse[1] = g;
    material.diffuse[2] = b;
    material.hasDiffuse = 1;
    return material;
}

// An embedded picture of width x height texels of one colour (blue, green, red, alpha bytes).
inline ModelTexture Picture(const std::string& path, uint32_t width, uint32_t height, uint32_t argb) {
    ModelTexture texture;
    texture.path = path;
    texture.width = width;
    texture.height = height;
    for (uint32_t i = 0; i < width * height; ++i) {
        for (int shift : {0, 8, 16, 24}) texture.bytes.push_back(static_cast<uint8_t>(argb >> shift));
    }
    return texture;
}

// A root node holding the given meshes.
inline Model OneNode(std::vector<ModelMesh> meshes, std::vector<ModelMaterial> materials) {
    Model model;
    model.meshes = std::move(meshes);
    model.materials = std::move(materials);
    ModelNode root;
    root.name = "root";
    root.transform = Identity();
    for (uint32_t m = 0; m < model.meshes.size(); ++m) root.meshes.push_back(m);
    model.nodes.push_back(root);
    return model;
}

inline ModelNode Node(const std::string& name, int32_t parent, const ModelMatrix& transform,
                      std::vector<uint32_t> meshes = {}) {
    ModelNode node;
    node.name = name;
    node.parent = parent;
    node.transform = transform;
    node.meshes = std::move(meshes);
    return node;
}

}  // namespace importtest
