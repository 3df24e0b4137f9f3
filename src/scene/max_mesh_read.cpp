#include "scene/max_mesh_read.h"

#include <cmath>

#include "markup/markup.h"
#include "scene/max_mesh_data.h"
#include "scene/scene_text_values.h"

namespace {

// Groups of `width` finite floats; an incomplete last group is ignored. False when the tag is
// missing or any child is not a finite number.
template <typename T, size_t Width>
bool ReadGroups(const MarkupNode* tag, std::vector<T>* groups) {
    static_assert(sizeof(T) == Width * sizeof(float));
    if (!tag) return false;
    const size_t values = tag->children.size();
    groups->resize(values / Width);
    float* out = reinterpret_cast<float*>(groups->data());
    for (size_t i = 0; i < values; ++i) {
        float value;
        if (!NodeFloat(*tag->children[i], &value) || !std::isfinite(value)) return false;
        if (i < groups->size() * Width) out[i] = value;
    }
    return true;
}

// Material IDs are any value; indices into a list must lie inside it.
constexpr size_t kAnyValue = 0;

// `perFace` values for each face into the member `field` of the faces, each in 0..limit-1
// unless limit is kAnyValue. The tag must hold exactly faces × perFace values.
bool ReadFaceIndices(const MarkupNode* tag, size_t perFace, size_t limit, std::vector<MaxFace>* faces,
                     int32_t* (*field)(MaxFace&)) {
    if (!tag || tag->children.size() != faces->size() * perFace) return false;
    for (size_t f = 0; f < faces->size(); ++f) {
        int32_t* indices = field((*faces)[f]);
        for (size_t c = 0; c < perFace; ++c) {
            int32_t index;
            if (!NodeInt(*tag->children[f * perFace + c], &index)) return false;
            if (limit != kAnyValue && (index < 0 || static_cast<size_t>(index) >= limit)) return false;
            indices[c] = index;
        }
    }
    return true;
}

}  // namespace

bool ReadMaxMesh(const MarkupNode& maxMesh, MaxMeshData* data) {
    *data = MaxMeshData{};
    if (!ReadGroups<Vec3, 3>(maxMesh.FindChild("VERTICES"), &data->positions)) return false;
    if (!ReadGroups<MaxUv, 2>(maxMesh.FindChild("UVVERTICES"), &data->uvs)) return false;
    if (!data->uvs.empty()) data->flags |= kMaxMeshHasUvs;
    if (!ReadGroups<MaxColor, 3>(maxMesh.FindChild("COLORVERTICES"), &data->colors)) return false;
    if (!data->colors.empty()) data->flags |= kMaxMeshHasColors;

    const MarkupNode* faces = maxMesh.FindChild("FACES");
    if (!faces) return false;
    const MarkupNode* positionIndices = faces->FindChild("VERTICESINDICES");
    if (!positionIndices) return false;
    data->faces.resize(positionIndices->children.size() / 3, MaxFace{});
    // Every three values are one face: a count that is not a multiple of three leaves its
    // last one or two values unread.
    for (size_t f = 0; f < data->faces.size(); ++f) {
        for (size_t c = 0; c < 3; ++c) {
            int32_t index;
            if (!NodeInt(*positionIndices->children[f * 3 + c], &index)) return false;
            if (index < 0 || static_cast<size_t>(index) >= data->positions.size()) return false;
            data->faces[f].positions[c] = index;
        }
    }
    if ((data->flags & kMaxMeshHasUvs) &&
        !ReadFaceIndices(faces->FindChild("TVERTICESINDICES"), 3, data->uvs.size(), &data->faces,
                         [](MaxFace& face) { return face.uvs; })) {
        return false;
    }
    if ((data->flags & kMaxMeshHasColors) &&
        !ReadFaceIndices(faces->FindChild("CVERTICESINDICES"), 3, data->colors.size(), &data->faces,
                         [](MaxFace& face) { return face.colors; })) {
        return false;
    }
    // SMOOTHINGGROUP is not read: every face is in group 0, so shared positions are smoothed.
    if (!ReadFaceIndices(faces->FindChild("MATERIALINDICES"), 1, kAnyValue, &data->faces,
                         [](MaxFace& face) { return &face.materialId; })) {
        return false;
    }
    data->flags |= kMaxMeshComplete;
    return true;
}
