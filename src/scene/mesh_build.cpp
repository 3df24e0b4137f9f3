/*
 * Turns the face-indexed lists of a MaxMeshData into per-material vertex and index lists.
 * ComputeMaxMeshNormals has to run first, because BuildMeshElements follows the normal indices it
 * stores in the faces. Both number corners through a WeldTable, where equal keys get the same
 * number: the first groups corners that share a normal, the second groups corners that become one
 * vertex. The position, UV and colour indices are used unchecked, so they must already have passed
 * ReadMaxMesh.
 */
#include "scene/mesh_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/max_mesh_data.h"
#include "scene/scene_build.h"
#include "scene/weld_table.h"

namespace {

// Position bits and smoothing group.
constexpr size_t kNormalKeyWords = 4;
// Position, normal, u, v, colour, smoothing group, material ID.
constexpr size_t kWeldKeyWords = 13;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Keys compare bit patterns, not values: 0.0 and -0.0 have different bits and so do not weld.
uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Undoes Bits exactly, which lets a vertex be rebuilt from its key without rounding.
float FromBits(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// The unit normal of a face, or false when its area is zero or not finite.
bool FaceNormal(const MaxMeshData& data, const MaxFace& face, Vec3* normal) {
    const Vec3& p0 = data.positions[static_cast<size_t>(face.positions[0])];
    const Vec3& p1 = data.positions[static_cast<size_t>(face.positions[1])];
    const Vec3& p2 = data.positions[static_cast<size_t>(face.positions[2])];
    // The edge to p2 comes first in the cross product, which sets the side the normal points to:
    // corners (0,0,0), (1,0,0), (0,1,0) give (0,0,-1).
    const Vec3 a{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    const Vec3 b{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const Vec3 n = Cross(a, b);
    const float length = std::sqrt(Dot(n, n));
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    *normal = Vec3{n.x / length, n.y / length, n.z / length};
    return IsFinite(*normal);
}

}  // namespace

// Works in three passes: number the pairs, sum the face normals per pair, then copy each sum back
// to the corners. Each face adds a unit normal, so a large face weighs no more than a small one.
void ComputeMaxMeshNormals(MaxMeshData* data) {
    const size_t faceCount = data->faces.size();
    // Corner c of face f belongs to pair pairs[3f + c].
    std::vector<uint32_t> pairs(faceCount * 3);
    WeldTable<kNormalKeyWords> table;
    // Sized for the worst case, in which no two corners share a pair.
    table.Reset(faceCount * 3);
    for (size_t f = 0; f < faceCount; ++f) {
        const MaxFace& face = data->faces[f];
        for (size_t c = 0; c < 3; ++c) {
            const Vec3& p = data->positions[static_cast<size_t>(face.positions[c])];
            const uint32_t key[kNormalKeyWords] = {Bits(p.x), Bits(p.y), Bits(p.z),
                                                   static_cast<uint32_t>(face.smoothingGroup)};
            pairs[f * 3 + c] = table.Insert(key);
        }
    }

    // The number of pairs is final only after every corner has been inserted.
    std::vector<Vec3> sums(table.Count(), Vec3{0.0f, 0.0f, 0.0f});
    for (size_t f = 0; f < faceCount; ++f) {
        Vec3 normal;
        // A skipped face still has its pairs, so its corners take the normals that neighbouring
        // faces give those positions.
        if (!FaceNormal(*data, data->faces[f], &normal)) continue;
        for (size_t c = 0; c < 3; ++c) {
            Vec3& sum = sums[pairs[f * 3 + c]];
            sum.x += normal.x;
            sum.y += normal.y;
            sum.z += normal.z;
        }
    }
    for (Vec3& sum : sums) {
        const float length = std::sqrt(Dot(sum, sum));
        // Opposite faces can cancel out; such a position has no direction to give.
        if (length > 0.0f && std::isfinite(length)) {
            sum = Vec3{sum.x / length, sum.y / length, sum.z / length};
        } else {
            sum = Vec3{0.0f, 0.0f, 0.0f};
        }
    }

    data->normals.resize(faceCount * 3);
    for (size_t f = 0; f < faceCount; ++f) {
        for (size_t c = 0; c < 3; ++c) {
            // Normals are stored per corner without sharing, so corner 1 of face 2 gets entry 7.
            // Corners of one pair hold identical bits, which is what lets BuildMeshElements weld
            // them again.
            data->normals[f * 3 + c] = sums[pairs[f * 3 + c]];
            data->faces[f].normals[c] = static_cast<int32_t>(f * 3 + c);
        }
    }
}

void BuildMeshElements(MaxMeshData* data, MeshSource* source, std::vector<int32_t>* elementMaterials) {
    // Sorting brings the faces of a material together as one run. The normals list stays in its
    // old order, which is fine because each face carries its own normal indices along.
    std::stable_sort(data->faces.begin(), data->faces.end(),
                     [](const MaxFace& a, const MaxFace& b) { return a.materialId < b.materialId; });
    const bool hasUvs = (data->flags & kMaxMeshHasUvs) != 0;
    const bool hasColors = (data->flags & kMaxMeshHasColors) != 0;
    const size_t faceCount = data->faces.size();

    source->elements.clear();
    elementMaterials->clear();
    WeldTable<kWeldKeyWords> table;
    size_t runStart = 0;
    // Each pass handles one run: material IDs 0, 0, 2 give the runs [0, 2) and [2, 3), hence two
    // elements and elementMaterials {0, 2}. Without faces both lists stay empty.
    while (runStart < faceCount) {
        const int32_t material = data->faces[runStart].materialId;
        size_t runEnd = runStart + 1;
        while (runEnd < faceCount && data->faces[runEnd].materialId == material) ++runEnd;

        MeshElement& element = source->elements.emplace_back();
        elementMaterials->push_back(material);
        // The table starts afresh for each element, so its indices count from 0 and a corner
        // shared by two materials is stored once in each.
        table.Reset((runEnd - runStart) * 3);
        element.indices.reserve((runEnd - runStart) * 3);
        for (size_t f = runStart; f < runEnd; ++f) {
            const MaxFace& face = data->faces[f];
            for (size_t c = 0; c < 3; ++c) {
                const Vec3& p = data->positions[static_cast<size_t>(face.positions[c])];
                const Vec3& n = data->normals[static_cast<size_t>(face.normals[c])];
                // Missing UVs and colours get one constant value, so they never keep two corners
                // apart.
                const MaxUv uv = hasUvs ? data->uvs[static_cast<size_t>(face.uvs[c])] : MaxUv{0.0f, 0.0f};
                const MaxColor color =
                    hasColors ? data->colors[static_cast<size_t>(face.colors[c])] : MaxColor{1.0f, 1.0f, 1.0f};
                // Two triangles sharing an edge with equal attributes produce six indices but four
                // vertices; a different UV or colour at a shared corner adds a vertex.
                const uint32_t key[kWeldKeyWords] = {
                    Bits(p.x),     Bits(p.y),     Bits(p.z),     Bits(n.x),
                    Bits(n.y),     Bits(n.z),     Bits(uv.u),    Bits(uv.v),
                    Bits(color.r), Bits(color.g), Bits(color.b), static_cast<uint32_t>(face.smoothingGroup),
                    static_cast<uint32_t>(face.materialId)};
                // Past 65535 vertices the number no longer fits; the cache writer warns about
                // such elements.
                element.indices.push_back(static_cast<uint16_t>(table.Insert(key)));
            }
        }

        // Vertex colours decide the welding only; every stored vertex is white.
        element.vertices.resize(table.Count());
        // Vertices are written in table number order, the same numbers that were pushed as
        // indices. Words 0 to 7 of the key are stored; the rest only decide the welding.
        for (uint32_t v = 0; v < table.Count(); ++v) {
            const uint32_t* key = table.Key(v);
            element.vertices[v] = SourceVertex{FromBits(key[0]), FromBits(key[1]), FromBits(key[2]),
                                               FromBits(key[3]), FromBits(key[4]), FromBits(key[5]),
                                               kWhite,           FromBits(key[6]), FromBits(key[7])};
        }
        runStart = runEnd;
    }
}
