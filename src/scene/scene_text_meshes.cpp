// Meshes: geometry split by material and welded, each element naming its material's shader,
// then the parent IDs turned into list positions.

#include <cstring>

#include "markup/markup.h"
#include "render/shader_manager.h"
#include "scene/max_mesh_data.h"
#include "scene/max_mesh_read.h"
#include "scene/mesh_build.h"
#include "scene/scene_build.h"
#include "scene/scene_text_steps.h"
#include "scene/scene_text_values.h"

namespace {

constexpr int32_t kNoMaterial = -1;
constexpr int32_t kNoParent = 0;

// The element's shader: the one of its material, none for material -1, for a scene without
// materials, or for a material whose shader could not be made.
void NameElementShader(const SceneBuild& build, int32_t materialId, MeshElement* element) {
    element->shaderName[0] = '\0';
    element->shaderIndex = -1;
    if (materialId == kNoMaterial) return;
    const int32_t material = build.materialIds.Resolve(materialId, build.materials.size());
    if (material == -1) return;
    element->shaderIndex = build.materials[static_cast<size_t>(material)];
    if (ShaderManager::GetName(element->shaderIndex, element->shaderName) != 0) element->shaderName[0] = '\0';
}

// One MESH; *skipped when it has no faces. False when a tag it needs is missing or broken.
bool ReadMesh(const MarkupNode& node, SceneBuild* build, bool* skipped) {
    const MarkupNode* maxMesh = node.FindChild("MAXMESH");
    MaxMeshData data;
    if (!maxMesh || !ReadMaxMesh(*maxMesh, &data)) return false;
    *skipped = data.faces.empty();
    if (*skipped) return true;

    MeshEntry entry;
    int32_t id = 0;
    const char* name = ReadString(node, "NAME");
    if (!ReadInt(node, "ID", &id) || !name || !ReadPosRot(node, "POSITION", "ROTATION", &entry.posRot) ||
        !ReadPosRot(node, "PIVOTPOSITION", "PIVOTROTATION", &entry.pivot)) {
        return false;
    }
    if (!ReadInt(node, "PARENTID", &entry.parentId)) entry.parentId = kNoParent;
    entry.source.name = name;

    ComputeMaxMeshNormals(&data);
    std::vector<int32_t> materials;
    BuildMeshElements(&data, &entry.source, &materials);
    for (size_t e = 0; e < materials.size(); ++e) NameElementShader(*build, materials[e], &entry.source.elements[e]);

    build->meshes.push_back(std::move(entry));
    build->meshIds.Set(id, static_cast<int32_t>(build->meshes.size() - 1));
    return true;
}

}  // namespace

bool ReadSceneMeshes(const MarkupNode& scene, SceneBuild* build) {
    for (const auto& child : scene.children) {
        if (!child->IsTag("MESH")) continue;
        bool skipped = false;
        if (!ReadMesh(*child, build, &skipped)) return false;
    }
    // A parent ID that names no mesh of the scene leaves the mesh without a parent.
    for (MeshEntry& mesh : build->meshes) {
        mesh.parent = mesh.parentId == kNoParent ? -1 : build->meshIds.Find(mesh.parentId);
    }
    return true;
}
