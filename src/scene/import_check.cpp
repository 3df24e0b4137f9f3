/*
 * Verifies a model in one pass over its nodes, meshes, materials and animations, in that order.
 * Check stops at the first failure, writes the reason to why and returns -1; on success why is
 * left untouched. Passing means that the indices tested here can be used on their arrays without
 * further range checks.
 */
#include "scene/import_check.h"

#include <cmath>

#include "scene/import_frame.h"

namespace SceneImport {

namespace {

// Starting from minus infinity lets the first key have any finite time. Equal times are accepted,
// and an empty list is in order.
template <typename Key>
bool KeysInOrder(const std::vector<Key>& keys) {
    double last = -INFINITY;
    for (const Key& key : keys) {
        if (!std::isfinite(key.time) || key.time < last) return false;
        last = key.time;
    }
    return true;
}

}  // namespace

int Check(const Model& model, std::string* why) {
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        const ModelNode& node = model.nodes[n];
        // Node 0 must be the only root, and any other node must name a parent with a smaller
        // index. A single forward pass therefore meets parents before their children, and cycles
        // cannot occur.
        if (node.parent < -1 || node.parent >= static_cast<int32_t>(n) || (n == 0) != (node.parent == -1)) {
            *why = "node " + std::to_string(n) + " does not follow its parent";
            return -1;
        }
        if (!IsFinite(node.transform)) {
            *why = "node " + std::to_string(n) + " has a transform that is not finite";
            return -1;
        }
        for (uint32_t mesh : node.meshes) {
            if (mesh >= model.meshes.size()) {
                *why = "node " + std::to_string(n) + " names a mesh that does not exist";
                return -1;
            }
        }
    }
    for (size_t m = 0; m < model.meshes.size(); ++m) {
        const ModelMesh& mesh = model.meshes[m];
        const size_t count = mesh.positions.size();
        // Normals and uvs may be absent, but when present they must match the positions: 4
        // vertices need 4 normals and 8 uv numbers. Triangles are flat triples of corner indices.
        if (mesh.material >= model.materials.size() || (!mesh.normals.empty() && mesh.normals.size() != count) ||
            (!mesh.uvs.empty() && mesh.uvs.size() != 2 * count) || mesh.triangles.size() % 3 != 0) {
            *why = "mesh " + std::to_string(m) + " does not hang together";
            return -1;
        }
        for (uint32_t index : mesh.triangles) {
            if (index >= count) {
                *why = "mesh " + std::to_string(m) + " has a corner beyond its vertices";
                return -1;
            }
        }
    }
    // Signed, so that the comparison with a negative texture index below stays a signed one.
    const int32_t textures = static_cast<int32_t>(model.textures.size());
    for (const ModelMaterial& material : model.materials) {
        // kNoModelTexture itself passes, as a material may have no texture.
        if (material.diffuseTexture < kNoModelTexture || material.diffuseTexture >= textures ||
            material.reflectionTexture < kNoModelTexture || material.reflectionTexture >= textures) {
            *why = "material " + material.name + " names a texture that does not exist";
            return -1;
        }
    }
    for (const ModelAnimation& animation : model.animations) {
        // Zero is accepted for both the tick rate and the duration, so code that divides by either
        // has to handle it.
        if (!std::isfinite(animation.ticksPerSecond) || animation.ticksPerSecond < 0 ||
            !std::isfinite(animation.duration) || animation.duration < 0) {
            *why = "animation " + animation.name + " has a length that is not a number";
            return -1;
        }
        for (const ModelChannel& channel : animation.channels) {
            if (!KeysInOrder(channel.positions) || !KeysInOrder(channel.rotations) || !KeysInOrder(channel.scalings)) {
                *why = "animation " + animation.name + " has keys out of time order";
                return -1;
            }
        }
    }
    return 0;
}

}  // namespace SceneImport
