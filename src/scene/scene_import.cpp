/*
 * Turns a loaded model into scene text, converted texture files and a summary of what was made,
 * dropped or refused. Convert checks the model and hands it to a Converter, whose Run first sorts
 * the triangles of the nodes into entries and then writes meshes, materials, cameras, lights and
 * controllers. That order matters, because each step leaves state that later ones read: the used
 * materials, the world bounds, the first view, the ambient sum, the running ids and the list of
 * objects that may move. World transforms are split into a scaling that goes into the vertices and
 * a rigid pose that goes into the text. DescribeSummary turns the finished summary into lines for
 * a reader.
 */
#include "scene/scene_import.h"

#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <unordered_map>

#include "platform/base/text_case.h"
#include "scene/import_animation.h"
#include "scene/import_check.h"
#include "scene/import_frame.h"
#include "scene/import_names.h"
#include "scene/import_text.h"
#include "scene/import_textures.h"

namespace SceneImport {

namespace {

// Corners at one position whose model normals differ by more than about a degree lie on a
// hard edge.
constexpr double kSameNormal = 0.9998;
// Poses closer than this to the rest pose in every sample need no controller.
constexpr double kSamePose = 1e-5;
// A scale that changes by more than this during an animation cannot be carried.
constexpr double kSameScale = 1e-4;
// A model thinner than this part of its size along one axis is flat.
constexpr double kFlatModel = 1e-3;

// Tally of messages keyed by their text, so a repeated reason gives one line with a count, and the
// lines come out sorted by text rather than in the order they arose.
class Reasons {
public:
    // A count of zero leaves no entry, which lets callers pass a counter from the model without
    // testing it first.
    void Add(const std::string& reason, uint32_t count = 1) {
        if (count > 0) counts_[reason] += count;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& [reason, count] : counts_) {
            // The count is shown from two upwards: a reason added once stays bare, one added three
            // times ends in " (3)".
            lines.push_back(count > 1 ? reason + " (" + std::to_string(count) + ")" : reason);
        }
        return lines;
    }

private:
    std::map<std::string, uint32_t> counts_;
};

// One MESH of the output. A node gives one entry, or several when a material has more triangles
// than an element may hold. The id is the entry's index plus one, which leaves 0 free to mean "no
// parent" in the text.
struct Entry {
    std::string name;
    int node = 0;
    int parent = -1;  // entry index
    int id = 0;
    std::vector<std::pair<uint32_t, uint32_t>> triangles;  // (mesh, triangle)
};

// A node's world transform in two factors: vertices go through bake first and through rigid
// second. A scene pose holds just a position and a rotation, so scaling has to live in the
// vertices.
struct Pose {
    std::vector<Affine> bake;  // per node: the scaling left in its vertices
    std::vector<Rigid> rigid;  // per node: its rigid place in the world
};

// Expects one local matrix per node. It serves both the rest pose and each animation frame, so the
// two are split in the same way and can be compared.
Pose PoseOf(const Model& model, const std::vector<ModelMatrix>& locals) {
    Pose pose;
    const size_t count = model.nodes.size();
    std::vector<Affine> world(count);
    pose.bake.resize(count);
    pose.rigid.resize(count);
    for (size_t n = 0; n < count; ++n) {
        const Affine local = FromModel(locals[n]);
        // The parent's world matrix is read in the same pass, so parents must stand before their
        // children in model.nodes.
        world[n] = model.nodes[n].parent < 0 ? local : Then(local, world[static_cast<size_t>(model.nodes[n].parent)]);
        SplitScale(world[n], &pose.bake[n], &pose.rigid[n]);
    }
    return pose;
}

// Rigid rows and the linear part must have the same element type and layout, as the nine values
// are copied as raw bytes.
Affine AffineOf(const Rigid& rigid) {
    Affine a;
    memcpy(a.linear, rigid.rows, sizeof a.linear);
    a.translation = rigid.position;
    return a;
}

PosRot ToPosRot(const Rigid& rigid) {
    PosRot out;
    out.position = {static_cast<float>(rigid.position.x), static_cast<float>(rigid.position.y),
                    static_cast<float>(rigid.position.z)};
    out.rotation = ToQuaternion(rigid.rows);
    return out;
}

// A quaternion and its negative are the same rotation, hence the absolute dot product. The
// position tolerance grows with the distance from the origin: at (100, 0, 0) it is 1e-5 * 101,
// about 0.001.
bool SamePose(const PosRot& a, const PosRot& b) {
    const double dq = std::fabs(Quaternion::Dot(a.rotation, b.rotation));
    const Vec3 d = a.position - b.position;
    const double scale = 1.0 + std::fabs(a.position.x) + std::fabs(a.position.y) + std::fabs(a.position.z);
    return dq > 1.0 - kSamePose && std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) <= kSamePose * scale;
}

// Compares element by element with a tolerance that grows with the value in a: an element of 10
// may differ by 1e-4 * 11 = 0.0011.
bool SameScale(const Affine& a, const Affine& b) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (std::fabs(a.linear[r][c] - b.linear[r][c]) > kSameScale * (1.0 + std::fabs(a.linear[r][c]))) return false;
        }
    }
    return true;
}

// Puts spaces between the values but none in front of the first, so a caller that appends to a
// list already begun must add the separator itself.
void Floats(std::string* out, std::initializer_list<float> values) {
    bool first = true;
    for (float v : values) {
        if (!first) *out += ' ';
        first = false;
        AppendFloat(out, v);
    }
}

// The body is copied as it stands, without escaping, which is what lets callers nest tags by
// passing finished ones as the body.
void Tag(std::string* out, const char* name, const std::string& body) {
    *out += '<';
    *out += name;
    *out += '>';
    *out += body;
    *out += "</";
    *out += name;
    *out += ">";
}

// The rotation is written in the order x, y, z, w; the samples in ControllersText use the same
// order.
std::string PoseText(const PosRot& pose) {
    std::string out;
    std::string values;
    Floats(&values, {pose.position.x, pose.position.y, pose.position.z});
    Tag(&out, "POSITION", values);
    values.clear();
    Floats(&values, {pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w});
    Tag(&out, "ROTATION", values);
    return out;
}

// An object of the scene whose place the animation may change: a mesh entry (relative to its
// parent entry's node), a camera or a light (in the world).
struct Animated {
    int id;
    int node;        // -1: fixed at the origin
    int parentNode;  // -1: in the world
    // The pose written in the object's own tag. Samples are in the same frame of reference, so
    // they can be compared with it directly.
    PosRot rest;
    std::vector<PosRot> samples;
    // Set as soon as one sample differs from rest; objects that keep it false get no controller.
    bool moves = false;
};

// Good for a single Run, since ids, bounds and tallies pile up in its fields. It keeps references
// to the model and the options and a pointer to the result, so these must outlive it.
class Converter {
public:
    // The prefix goes in front of material and texture names; a scene without a name uses "MODEL".
    Converter(const Model& model, const Options& options, Result* result)
        : model_(model),
          options_(options),
          result_(result),
          prefix_(BaseName(options.sceneName.empty() ? "MODEL" : options.sceneName)) {}

    void Run() {
        std::vector<ModelMatrix> locals;
        for (const ModelNode& node : model_.nodes) locals.push_back(node.transform);
        rest_ = PoseOf(model_, locals);
        BuildEntries();
        std::string meshes;
        // Builds the mesh text in entry order, and on the way widens the bounds that DefaultCamera
        // and DefaultLightsText need and registers the meshes that may move.
        for (size_t e = 0; e < entries_.size(); ++e) meshes += MeshText(e);
        // Fills textures_ as a side effect, so it has to run before the final text is put
        // together.
        const std::string materials = MaterialsText();
        // Must come before the lights: the default lights are aimed relative to firstView_, which
        // is set here.
        const std::string cameras = CamerasText();
        const std::string lights = LightsText();
        // Comes after meshes, cameras and lights because it walks animated_, to which all three
        // add.
        const std::string controllers = ControllersText();
        // Needs hardEdgeCorners_, so it cannot run before the meshes are written.
        NoteDropped();

        std::string& text = result_->text;
        text = "<SCENE>\n";
        std::string info;
        Tag(&info, "FRAMERATE", std::to_string(kFrameRate));
        // Several ambient lights are summed, so a channel may pass 1 and is capped here: 0.7 + 0.6
        // is written as 1. With no positive channel the tag is left out.
        if (ambient_.x > 0 || ambient_.y > 0 || ambient_.z > 0) {
            std::string values;
            Floats(&values, {static_cast<float>(std::fmin(1.0, ambient_.x)), static_cast<float>(std::fmin(1.0, ambient_.y)),
                             static_cast<float>(std::fmin(1.0, ambient_.z))});
            Tag(&info, "AMBIENT", values);
        }
        Tag(&text, "SCENEINFO", info);
        // Textures and materials are placed ahead of the meshes that refer to them, although the
        // mesh text was made first.
        text += "\n" + textures_ + materials + meshes + cameras + lights + controllers + "</SCENE>\n";
        result_->summary.dropped = dropped_.Lines();
        // Goes through the model's whole texture list, so a texture outside the folder is reported
        // even if no material in use asks for it.
        for (const ModelTexture& texture : model_.textures) {
            if (texture.outside) {
                result_->summary.refused.push_back("texture " + QuotableName(texture.path) +
                                                   ": outside the model's folder; its material shows a flat colour");
            }
        }
        for (const std::string& file : model_.refusedFiles) {
            result_->summary.refused.push_back(QuotableName(file) + ": outside the model's folder");
        }
    }

private:
    // The first node with the name wins. A result of -1 means the camera or light has no node, so
    // it is placed without a node transform and never animated.
    int NodeNamed(const std::string& name) const {
        for (size_t n = 0; n < model_.nodes.size(); ++n) {
            if (model_.nodes[n].name == name) return static_cast<int>(n);
        }
        return -1;
    }

    // The triangle argument counts triangles, not indices: triangle 4 uses the index entries 12,
    // 13 and 14.
    bool FinitePositions(const ModelMesh& mesh, uint32_t triangle) const {
        for (int k = 0; k < 3; ++k) {
            if (!IsFinite(mesh.positions[mesh.triangles[triangle * 3 + k]])) return false;
        }
        return true;
    }

    // Makes the entries from the nodes that have usable triangles. All later references between
    // meshes go by the entry indices and ids handed out here.
    void BuildEntries() {
        // Stays at -1 for nodes without an entry, which is how the search for a parent below knows
        // to climb past them.
        std::vector<int> entryOfNode(model_.nodes.size(), -1);
        for (size_t n = 0; n < model_.nodes.size(); ++n) {
            const ModelNode& node = model_.nodes[n];
            // Being an ordered map, it makes the triangles of an entry run in groups by ascending
            // material index, whichever mesh they come from.
            std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> byMaterial;
            for (uint32_t m : node.meshes) {
                const ModelMesh& mesh = model_.meshes[m];
                const uint32_t count = static_cast<uint32_t>(mesh.triangles.size() / 3);
                for (uint32_t t = 0; t < count; ++t) {
                    if (FinitePositions(mesh, t)) {
                        byMaterial[mesh.material].push_back({m, t});
                    } else {
                        dropped_.Add("triangles whose positions are not numbers");
                    }
                }
            }
            // A node without usable triangles gets no entry; its children then attach to the
            // nearest ancestor that has one, or to the world.
            if (byMaterial.empty()) continue;
            size_t parts = 1;
            for (const auto& [material, triangles] : byMaterial) {
                // Division rounded up, and the most demanding material decides. With a limit of
                // 100, a material of 250 triangles gives (250 + 99) / 100 = 3 parts.
                parts = std::max(parts, (triangles.size() + kMaxElementTriangles - 1) / kMaxElementTriangles);
            }
            int parent = -1;
            // Climbs until an ancestor with an entry is found. This too relies on parents coming
            // before children, as a later node would still show -1.
            for (int a = node.parent; a >= 0 && parent < 0; a = model_.nodes[static_cast<size_t>(a)].parent) {
                parent = entryOfNode[static_cast<size_t>(a)];
            }
            const std::string name = ObjectName(node.name, "MESH" + std::to_string(entries_.size() + 1));
            const int first = static_cast<int>(entries_.size());
            entryOfNode[n] = first;
            for (size_t part = 0; part < parts; ++part) {
                Entry entry;
                entry.name = part == 0 ? name : name + "_" + std::to_string(part + 1);
                entry.node = static_cast<int>(n);
                // Further parts hang on the first one, so they follow its movement without a
                // controller of their own.
                entry.parent = part == 0 ? parent : first;
                entry.id = static_cast<int>(entries_.size()) + 1;
                for (const auto& [material, triangles] : byMaterial) {
                    // Each part takes the same window of every material. With a limit of 100,
                    // materials of 250 and 120 triangles give 100 + 100, then 100 + 20, then 50 +
                    // 0; where a material has run out, end is not above begin and nothing is
                    // added.
                    const size_t begin = part * kMaxElementTriangles;
                    const size_t end = std::min(triangles.size(), begin + kMaxElementTriangles);
                    for (size_t t = begin; t < end; ++t) entry.triangles.push_back(triangles[t]);
                    // Just the materials recorded here are written later, and just their textures
                    // are converted.
                    if (begin < end) usedMaterials_.insert(material);
                }
                entries_.push_back(std::move(entry));
            }
            if (parts > 1) {
                result_->summary.warnings.push_back(
                    "mesh " + name + " has more than " + std::to_string(kMaxElementTriangles) +
                    " triangles of one material (60,000 indices): split into " + std::to_string(parts) + " meshes");
            }
        }
        // Cameras and lights continue after the mesh ids, so an id is unique across all kinds of
        // object. ControllersText depends on that when it looks an id up in cameraOf_ and
        // lightOf_.
        nextId_ = static_cast<int>(entries_.size()) + 1;
    }

    // Writes one entry: its vertices with the node's scaling applied, its rigid pose relative to
    // the parent entry, and its faces. It also widens the bounds and adds to animated_ and the
    // summary.
    std::string MeshText(size_t e) {
        const Entry& entry = entries_[e];
        const size_t node = static_cast<size_t>(entry.node);
        const Affine& bake = rest_.bake[node];
        // A bake that mirrors turns the triangles inside out; swapping their second and third
        // corners turns them back.
        const bool flip = Determinant(bake) < 0;

        // The entry's own vertices, in order of first use.
        std::unordered_map<uint64_t, uint32_t> vertexOf;
        std::vector<std::pair<uint32_t, uint32_t>> sources;
        std::vector<uint32_t> corners;
        bool withUvs = false;
        // The two flags combine differently. One mesh with texture coordinates is enough to write
        // the list, and the others get 0 0. Normals must be there in every mesh, because
        // KeepHardEdges reads them for each vertex without looking.
        bool withNormals = true;
        for (const auto& [m, t] : entry.triangles) {
            const ModelMesh& mesh = model_.meshes[m];
            withUvs |= !mesh.uvs.empty();
            withNormals &= !mesh.normals.empty();
            const int order[3] = {0, flip ? 2 : 1, flip ? 1 : 2};
            for (int k : order) {
                const uint32_t v = mesh.triangles[t * 3 + static_cast<uint32_t>(k)];
                // The mesh index fills the upper 32 bits and the vertex index the lower, so equal
                // vertex numbers from two meshes stay apart: mesh 2, vertex 5 gives 0x200000005.
                const uint64_t key = (uint64_t{m} << 32) | v;
                // The candidate index is the current number of sources, so a new vertex gets the
                // next free slot and a known one keeps the slot it had.
                auto [it, added] = vertexOf.emplace(key, static_cast<uint32_t>(sources.size()));
                if (added) sources.push_back({m, v});
                corners.push_back(it->second);
            }
        }
        std::vector<float> positions;
        for (const auto& [m, v] : sources) {
            const Vec3d p = TransformDirection(FromModel(model_.meshes[m].positions[v]), bake);
            positions.push_back(static_cast<float>(p.x));
            positions.push_back(static_cast<float>(p.y));
            positions.push_back(static_cast<float>(p.z));
            // Measured from the values already narrowed to float, then moved into the world, as
            // the bounds span all meshes while the vertices are local to their node.
            Bound(TransformPoint(Vec3d{positions[positions.size() - 3], positions[positions.size() - 2], positions.back()},
                                 AffineOf(rest_.rigid[node])));
        }
        // Has to follow the loop above, since it groups vertices by the exact bits of their
        // finished positions.
        if (withNormals) KeepHardEdges(sources, &positions);

        std::string text = "<MESH>";
        Tag(&text, "ID", std::to_string(entry.id));
        Tag(&text, "NAME", "\"" + entry.name + "\"");
        PosRot local;
        // A parent on the same node can only be the first part of a split mesh, as other parents
        // come from ancestor nodes.
        if (entry.parent >= 0 && entries_[static_cast<size_t>(entry.parent)].node == entry.node) {
            local = PosRot();  // a further part of a split mesh sits on its first part
        } else {
            const int parentNode = entry.parent >= 0 ? entries_[static_cast<size_t>(entry.parent)].node : -1;
            local = ToPosRot(parentNode >= 0 ? Relative(rest_.rigid[node], rest_.rigid[static_cast<size_t>(parentNode)])
                                             : rest_.rigid[node]);
            // Records the node of the parent entry, which may lie several levels above the model's
            // own parent. ControllersText must use the same one, or the samples would be in
            // another frame than the pose written here.
            animated_.push_back({entry.id, entry.node, parentNode, local, {}, false});
        }
        text += PoseText(local);
        Tag(&text, "PIVOTPOSITION", "0.0 0.0 0.0");
        Tag(&text, "PIVOTROTATION", "0.0 0.0 0.0 1.0");
        // Ids start at 1, so 0 stands for a mesh placed directly in the world.
        Tag(&text, "PARENTID", std::to_string(entry.parent >= 0 ? entries_[static_cast<size_t>(entry.parent)].id : 0));

        std::string values;
        for (size_t i = 0; i < positions.size(); ++i) {
            if (i) values += ' ';
            AppendFloat(&values, positions[i]);
        }
        std::string maxmesh;
        Tag(&maxmesh, "VERTICES", values);
        values.clear();
        if (withUvs) {
            for (size_t i = 0; i < sources.size(); ++i) {
                const ModelMesh& mesh = model_.meshes[sources[i].first];
                const size_t v = sources[i].second;
                if (i) values += ' ';
                AppendFloat(&values, mesh.uvs.empty() ? 0.0f : mesh.uvs[v * 2]);
                values += ' ';
                AppendFloat(&values, mesh.uvs.empty() ? 0.0f : mesh.uvs[v * 2 + 1]);
            }
        }
        Tag(&maxmesh, "UVVERTICES", values);
        Tag(&maxmesh, "COLORVERTICES", "");
        values.clear();
        for (size_t i = 0; i < corners.size(); ++i) {
            if (i) values += ' ';
            AppendInt(&values, corners[i]);
        }
        std::string faces;
        Tag(&faces, "VERTICESINDICES", values);
        // Texture coordinates are listed once per vertex in the order of the vertices, so one
        // index list serves both.
        if (withUvs) Tag(&faces, "TVERTICESINDICES", values);
        values.clear();
        for (size_t t = 0; t < entry.triangles.size(); ++t) {
            if (t) values += ' ';
            // One number per triangle, in the order the corners were collected. Material ids are
            // the model's index plus one, as in MaterialsText.
            AppendInt(&values, model_.meshes[entry.triangles[t].first].material + 1);
        }
        Tag(&faces, "MATERIALINDICES", values);
        Tag(&maxmesh, "FACES", faces);
        Tag(&text, "MAXMESH", maxmesh);
        text += "</MESH>\n";
        result_->summary.meshes++;
        result_->summary.triangles += static_cast<uint32_t>(entry.triangles.size());
        return text;
    }

    // The engine smooths every face that shares a position (bit for bit). Corners of one
    // position whose model normals differ lie on a hard edge: each further group of them moves
    // by a few units in the last place, invisible, so that the engine keeps the edge.
    void KeepHardEdges(const std::vector<std::pair<uint32_t, uint32_t>>& sources, std::vector<float>* positions) {
        // Compared by raw bits, so 0.0 and -0.0 count as two different positions.
        struct Key {
            uint32_t bits[3];
            bool operator==(const Key& o) const { return memcmp(bits, o.bits, sizeof bits) == 0; }
        };
        struct Hash {
            // Collisions cost time but not correctness, because the equality test above decides.
            size_t operator()(const Key& k) const { return (size_t{k.bits[0]} * 73856093u) ^ (size_t{k.bits[1]} * 19349663u) ^ (size_t{k.bits[2]} * 83492791u); }
        };
        std::unordered_map<Key, std::vector<uint32_t>, Hash> byPosition;
        for (uint32_t i = 0; i < sources.size(); ++i) {
            Key key;
            // Reads x, y and z as three neighbouring floats, which is how MeshText pushes them.
            memcpy(key.bits, &(*positions)[i * 3], sizeof key.bits);
            byPosition[key].push_back(i);
        }
        for (auto& [key, vertices] : byPosition) {
            // A position with a single vertex has nothing to be told apart from and stays as it
            // is.
            if (vertices.size() < 2) continue;
            std::vector<Vec3d> groups;
            for (uint32_t i : vertices) {
                const Vec3& n = model_.meshes[sources[i].first].normals[sources[i].second];
                const Vec3d normal = Normalized({n.x, n.y, n.z}, {0, 0, 0});
                // A vertex joins the first group whose founding normal is close enough, otherwise
                // it founds a new one. Normals up, right, up give the groups 0, 1, 0, so only the
                // second vertex moves.
                size_t group = 0;
                while (group < groups.size() && Dot(groups[group], normal) <= kSameNormal) ++group;
                if (group == groups.size()) groups.push_back(normal);
                float& x = (*positions)[i * 3];
                // One step to the next larger float per group number: at x = 1, group 2 ends near
                // 1.00000024. Group 0 does not move, and two groups of one position end with
                // different bits.
                for (size_t step = 0; step < group; ++step) x = std::nextafter(x, INFINITY);
                if (group > 0) hardEdgeCorners_++;
            }
        }
    }

    // The first point sets both corners, so the box does not take in the origin unless a vertex
    // lies there.
    void Bound(const Vec3d& p) {
        if (!hasBounds_) {
            low_ = high_ = p;
            hasBounds_ = true;
            return;
        }
        low_ = {std::fmin(low_.x, p.x), std::fmin(low_.y, p.y), std::fmin(low_.z, p.z)};
        high_ = {std::fmax(high_.x, p.x), std::fmax(high_.y, p.y), std::fmax(high_.z, p.z)};
    }

    // Returns the scene's id for a model texture, converting it on first use, or -1 when the
    // material has to do with its plain colour. Failures are remembered too, so a bad texture
    // shared by ten materials is tried and reported once.
    int TextureId(int32_t index) {
        if (index < 0) return -1;
        const auto known = textureIds_.find(index);
        if (known != textureIds_.end()) return known->second;
        const ModelTexture& texture = model_.textures[static_cast<size_t>(index)];
        std::vector<uint8_t> bytes;
        std::string extension;
        std::string why;
        int id = -1;
        if (ConvertTexture(texture, &bytes, &extension, &why) == 0) {
            std::string stem = PathStem(texture.path);
            // A path such as "*3" becomes "embedded3".
            if (!stem.empty() && stem[0] == '*') stem = "embedded" + stem.substr(1);
            // The bytes go in before a name is sought, because textureNameTaken is handed the
            // whole file. The file name stays empty until FreeTextureName sets it.
            TextureFile file{"", std::move(bytes)};
            const std::string name = FreeTextureName(LowerCased(prefix_ + "_" + BaseName(stem.empty() ? "texture" : stem)),
                                                     extension, &file);
            id = index + 1;
            result_->textures.push_back(std::move(file));
            std::string body;
            Tag(&body, "ID", std::to_string(id));
            Tag(&body, "FILE", "\"" + name + "." + extension + "\"");
            // Gathered aside rather than returned, since the textures turn up in the middle of
            // writing the materials.
            Tag(&textures_, "TEXTURE", body);
            textures_ += "\n";
            result_->summary.textures++;
        } else if (!texture.outside) {  // refused files are listed on their own
            dropped_.Add("texture " + QuotableName(texture.path) + ": " + why + "; its material shows a flat colour");
        }
        textureIds_[index] = id;
        return id;
    }

    // The first name from `base`, base_2, base_3... that this scene has not used and no file of
    // the demo it did not write holds; the file is named after it.
    std::string FreeTextureName(const std::string& base, const std::string& extension, TextureFile* file) {
        std::string name = Unique(base, &textureNames_);
        file->fileName = name + "." + extension;
        // Without a callback the first name unused in this scene is accepted.
        if (!options_.textureNameTaken || !options_.textureNameTaken(name, *file)) return name;
        const std::string taken = name;
        do {
            // The loop ends only if Unique gives a new name at each call, which is why the names
            // tried so far are kept in textureNames_.
            name = Unique(base, &textureNames_);
            file->fileName = name + "." + extension;
        } while (options_.textureNameTaken(name, *file));
        result_->summary.warnings.push_back("the texture name " + taken +
                                            " belongs to other files in data/textures/: written as " + file->fileName);
        return name;
    }

    // Writes the materials that entries use, in ascending index order, and converts their textures
    // on the way.
    std::string MaterialsText() {
        std::string out;
        std::set<std::string> names;
        for (uint32_t index : usedMaterials_) {
            const ModelMaterial& material = model_.materials[index];
            const std::string own = BaseName(material.name);
            // A material without a usable name is called after its id: with the prefix "MODEL",
            // index 4 asks for "MODEL_MATERIAL5".
            const std::string name = Unique(prefix_ + "_" + (own.empty() ? "MATERIAL" + std::to_string(index + 1) : own), &names);
            const int diffuse = TextureId(material.diffuseTexture);
            const int reflection = TextureId(material.reflectionTexture);
            const float* c = material.diffuse;
            // A colour close to white would hardly tint the texture, so its loss is not reported.
            if (diffuse >= 0 && material.hasDiffuse && (c[0] < 0.99f || c[1] < 0.99f || c[2] < 0.99f)) {
                dropped_.Add("diffuse colours beside a texture: the texture alone is shown");
            }
            if (material.hasDiffuse && c[3] < 0.99f) dropped_.Add("transparency of materials: drawn opaque");
            dropped_.Add("texture maps other than diffuse and reflection (normal, specular, emissive...)",
                         material.otherTextures);
            std::string body;
            Tag(&body, "ID", std::to_string(index + 1));
            Tag(&body, "NAME", "\"" + name + "\"");
            Tag(&body, "DIFFUSETEXTUREID", std::to_string(diffuse));
            Tag(&body, "REFLECTIONTEXTUREID", std::to_string(reflection));
            std::string colour;
            // Limits a channel to 0..1 and turns one that is not finite into 1: -0.2 gives 0, 1.7
            // gives 1, NaN gives 1.
            const auto channel = [](float v) { return std::isfinite(v) ? std::fmin(1.0f, std::fmax(0.0f, v)) : 1.0f; };
            Floats(&colour, {channel(c[0]), channel(c[1]), channel(c[2])});
            Tag(&body, "DIFFUSECOLOR", colour);
            Tag(&out, "MATERIAL", body);
            out += "\n";
            result_->summary.materials++;
        }
        return out;
    }

    // Joins the two factors of a pose again. Cameras and lights have no vertices to carry a
    // scaling, so their positions need the full transform.
    Affine WorldOf(const Pose& pose, int node) const {
        return node >= 0 ? Then(pose.bake[static_cast<size_t>(node)], AffineOf(pose.rigid[static_cast<size_t>(node)]))
                         : Affine();
    }

    // Used for the rest pose and for each animation sample alike, so the two agree when nothing
    // moves. The position is transformed as a point, lookAt and up as directions.
    PosRot CameraPose(const ModelCamera& camera, const Pose& pose, int node) const {
        const Affine world = WorldOf(pose, node);
        const Vec3d position = TransformPoint(FromModel(camera.position), world);
        PosRot out;
        out.position = {static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)};
        out.rotation = CameraStoredRotation(TransformDirection(FromModel(camera.lookAt), world),
                                            TransformDirection(FromModel(camera.up), world));
        return out;
    }

    // Works like CameraPose, but with a fixed +Z as the up vector.
    PosRot LightPose(const ModelLight& light, const Pose& pose, int node) const {
        const Affine world = WorldOf(pose, node);
        const Vec3d position = TransformPoint(FromModel(light.position), world);
        PosRot out;
        out.position = {static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)};
        out.rotation = CameraStoredRotation(TransformDirection(FromModel(light.direction), world), {0, 0, 1});
        return out;
    }

    // Shared by imported cameras and the default one; it writes its arguments as given, so callers
    // must have replaced unusable values already.
    static std::string CameraText(int id, const std::string& name, const PosRot& pose, float fov, float nearClip,
                                  float farClip) {
        std::string body;
        Tag(&body, "ID", std::to_string(id));
        Tag(&body, "NAME", "\"" + name + "\"");
        body += PoseText(pose);
        std::string value;
        AppendFloat(&value, fov);
        Tag(&body, "FOV", value);
        value.clear();
        AppendFloat(&value, nearClip);
        Tag(&body, "NEAR", value);
        value.clear();
        AppendFloat(&value, farClip);
        Tag(&body, "FAR", value);
        std::string out;
        Tag(&out, "CAMERA", body);
        return out + "\n";
    }

    std::string CamerasText() {
        std::string out;
        for (const ModelCamera& camera : model_.cameras) {
            // A camera is tied to its node by name alone; without a match it is placed as the
            // model states it and does not move.
            const int node = NodeNamed(camera.name);
            const int id = nextId_++;
            const PosRot pose = CameraPose(camera, rest_, node);
            float fov = static_cast<float>(camera.horizontalFov * 180.0 / M_PI);
            // Works in degrees: 0.7854 radians give 45. A value outside 1..179 or not finite is
            // replaced by the default, not moved to the nearest limit.
            if (!std::isfinite(fov) || fov < 1.0f || fov > 179.0f) fov = kDefaultCameraFov;
            // Clip distances are in the camera's own units: a scaled node (a file in centimetres
            // under a root that makes metres of them) scales them too.
            const Vec3d look = Normalized(FromModel(camera.lookAt), {0, -1, 0});
            // The length a unit vector along the view has after the transform is the scale in that
            // direction. With 0.01, clip distances of 10 and 1000 become 0.1 and 10.
            const double unit = Length(TransformDirection(look, WorldOf(rest_, node)));
            const double scale = std::isfinite(unit) && unit > 0 ? unit : 1.0;
            const float nearClip = static_cast<float>(
                (std::isfinite(camera.nearClip) && camera.nearClip > 0 ? camera.nearClip : 0.1f) * scale);
            // A far distance that does not exceed the near one is replaced by 10000 times the
            // scaled near distance.
            const float farClip = static_cast<float>(
                std::isfinite(camera.farClip) && camera.farClip > camera.nearClip ? camera.farClip * scale : nearClip * 10000.0);
            out += CameraText(id, ObjectName(camera.name, "CAMERA" + std::to_string(id)), pose, fov, nearClip, farClip);
            // Has to be tested before the counter goes up; zero marks the first camera.
            if (result_->summary.cameras == 0) firstView_ = pose;
            animated_.push_back({id, node, -1, pose, {}, false});
            cameraOf_[id] = &camera;
            result_->summary.cameras++;
        }
        if (model_.cameras.empty()) out += DefaultCamera();
        return out;
    }

    // A camera in front of the model (on the +Y side, looking along -Y with +Z up: the stored
    // rotation is then the identity) far enough away for its bounding sphere to fit the view. A
    // flat model seen edge-on from the front (a floor, a side wall) is looked at square instead.
    std::string DefaultCamera() {
        Vec3d centre{0, 0, 0};
        Vec3d extent{0, 0, 0};
        // Without any mesh the camera looks at the origin as if a sphere of radius 1 stood there.
        double radius = 1.0;
        if (hasBounds_) {
            centre = (low_ + high_) * 0.5;
            extent = high_ - low_;
            // The lower limit keeps the distance above zero when all vertices fall on one point.
            radius = std::fmax(Length(extent) * 0.5, 1e-3);
        }
        // Dividing by 360 instead of 180 turns the full angle in degrees into half of it in
        // radians.
        const double halfWidth = std::tan(kDefaultCameraFov * M_PI / 360.0);
        // The engine's picture is 4:3, so the vertical half-angle is the narrower one.
        const double halfHeight = std::atan(halfWidth * 0.75);
        // The edge of the view touches a sphere of radius r from a distance of r /
        // sin(half-angle); five percent are added as a margin. For a radius of 1 and a half-angle
        // of 30 degrees that is 2.1.
        const double distance = radius / std::sin(halfHeight) * 1.05;
        Vec3d away{0, distance, 0};
        Quaternion rotation;
        const double largest = std::fmax(extent.x, std::fmax(extent.y, extent.z));
        const double flat = largest * kFlatModel;
        // A floor of 10 x 10 x 0 passes both tests and is seen from above. The second test keeps
        // the front view for a single point, where every extent is 0, and for a model even thinner
        // from front to back.
        if (extent.z <= flat && extent.z < extent.y) {
            away = {0, 0, distance};
            rotation = CameraStoredRotation({0, 0, -1}, {0, -1, 0});  // from above, the back at the top
            result_->summary.warnings.push_back("the model is flat and level: \"DEFAULT\" looks down on it");
        } else if (extent.x <= flat && extent.x < extent.y) {
            away = {distance, 0, 0};
            rotation = CameraStoredRotation({-1, 0, 0}, {0, 0, 1});  // from the right
            result_->summary.warnings.push_back("the model is flat and seen edge-on from the front: \"DEFAULT\" looks at it from the right");
        }
        PosRot pose;
        const Vec3d position = centre + away;
        pose.position = {static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)};
        pose.rotation = rotation;
        // Half the gap between the camera and the sphere, but at least a thousandth of the
        // distance. With a radius of 1 and a distance of 2.1, near is 0.55 and far is 6.2.
        const float nearClip = static_cast<float>(std::fmax((distance - radius) * 0.5, distance * 1e-3));
        const float farClip = static_cast<float>((distance + radius) * 2.0);
        result_->summary.defaultCamera = true;
        // The default lights are aimed from this view. The camera is not added to animated_, so it
        // never gets a controller.
        firstView_ = pose;
        return CameraText(nextId_++, kDefaultCameraName, pose, kDefaultCameraFov, nearClip, farClip);
    }

    // Writes directional and point lights as objects, sums ambient ones into ambient_ and reports
    // the kinds it leaves out.
    std::string LightsText() {
        std::string out;
        for (const ModelLight& light : model_.lights) {
            // Ambient light becomes part of SCENEINFO, so it takes no id and does not count as a
            // light in the summary.
            if (light.type == ModelLightType::kAmbient) {
                ambient_ = ambient_ + Vec3d{light.color[0], light.color[1], light.color[2]};
                continue;
            }
            if (light.type == ModelLightType::kArea || light.type == ModelLightType::kOther) {
                dropped_.Add("area and other lights a scene has no kind for");
                continue;
            }
            if (light.type == ModelLightType::kSpot) dropped_.Add("spot lights: imported as point lights");
            if (light.hasFalloff) dropped_.Add("light ranges and falloff: scene lights do not fade with distance");
            const bool directional = light.type == ModelLightType::kDirectional;
            const int node = NodeNamed(light.name);
            const int id = nextId_++;
            const PosRot pose = LightPose(light, rest_, node);
            float colour[3];
            float strongest = 0.0f;
            for (int k = 0; k < 3; ++k) {
                colour[k] = std::isfinite(light.color[k]) ? std::fmax(0.0f, light.color[k]) : 0.0f;
                strongest = std::fmax(strongest, colour[k]);
            }
            if (strongest > 1.0f) {
                dropped_.Add("light intensities above 1: colour scaled to full strength");
                // Dividing by the strongest channel keeps the hue: (2, 1, 0.5) becomes (1, 0.5,
                // 0.25).
                for (float& c : colour) c /= strongest;
            }
            std::string body;
            Tag(&body, "ID", std::to_string(id));
            Tag(&body, "TYPE", directional ? "\"DIRECTIONAL\"" : "\"OMNI\"");
            body += PoseText(pose);
            std::string values;
            Floats(&values, {colour[0], colour[1], colour[2]});
            Tag(&body, "COLOR", values);
            Tag(&out, "LIGHT", body);
            out += "\n";
            animated_.push_back({id, node, -1, pose, {}, false});
            lightOf_[id] = &light;
            result_->summary.lights++;
        }
        // The counter covers written lights only, so a model with nothing but ambient or area
        // lights gets the default ones as well.
        if (result_->summary.lights == 0 && options_.defaultLights) out += DefaultLightsText();
        return out;
    }

    static std::string DirectionalLightText(int id, const Vec3d& position, const Vec3d& direction, float strength) {
        PosRot pose;
        pose.position = {static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)};
        pose.rotation = CameraStoredRotation(direction, {0, 0, 1});
        std::string body;
        Tag(&body, "ID", std::to_string(id));
        Tag(&body, "TYPE", "\"DIRECTIONAL\"");
        body += PoseText(pose);
        std::string values;
        Floats(&values, {strength, strength, strength});
        Tag(&body, "COLOR", values);
        std::string out;
        Tag(&out, "LIGHT", body);
        return out + "\n";
    }

    // A key light from above and left of the first camera, a fill from below right, and the
    // model's ambient or some of it: without light the engine draws flat silhouettes.
    std::string DefaultLightsText() {
        // The rows of this matrix serve as the right, up and forward axes of the first camera, so
        // the lights turn with the view instead of being fixed in the world.
        const Matrix3 view = Quaternion::ToMatrix3(CameraQuarterTurn(firstView_.rotation));
        const auto vec = [](const Vec3& v) { return Vec3d{v.x, v.y, v.z}; };
        const Vec3d right = vec(view.row[0]);
        const Vec3d up = vec(view.row[1]);
        const Vec3d forward = vec(view.row[2]);
        // This is the direction the light travels: subtracting up and adding right sends it down
        // and to the right, so it comes from above and left.
        const Vec3d key = Normalized(forward - up * 0.7 + right * 0.5, forward);
        const Vec3d fill = Normalized(forward + up * 0.3 - right * 0.7, forward);
        // Placed where they shine from, at the camera's distance, for whoever reads the text.
        const Vec3d eye{firstView_.position.x, firstView_.position.y, firstView_.position.z};
        const Vec3d centre = hasBounds_ ? (low_ + high_) * 0.5 : Vec3d{};
        const double distance = Length(eye - centre);
        std::string out = DirectionalLightText(nextId_++, centre - key * distance, key, kDefaultKeyLight);
        out += DirectionalLightText(nextId_++, centre - fill * distance, fill, kDefaultFillLight);
        // Ambient light from the model is kept; the default steps in when no channel is positive.
        if (!(ambient_.x > 0 || ambient_.y > 0 || ambient_.z > 0)) ambient_ = {kDefaultAmbient, kDefaultAmbient, kDefaultAmbient};
        result_->summary.defaultLights = true;
        return out;
    }

    // Samples the first animation at the scene's frame rate and writes a controller for each
    // object that leaves its rest pose. It returns an empty string when there is no animation, its
    // length is unusable or it reaches no object.
    std::string ControllersText() {
        if (model_.animations.empty()) return "";
        const ModelAnimation& animation = model_.animations[0];
        if (model_.animations.size() > 1) {
            dropped_.Add("animations after the first: a scene plays one", static_cast<uint32_t>(model_.animations.size() - 1));
        }
        dropped_.Add("vertex and morph animation", animation.meshChannels);
        // A rate of zero or less would make the division below meaningless, so the default
        // replaces it.
        const double ticksPerSecond = animation.ticksPerSecond > 0 ? animation.ticksPerSecond : kDefaultTicksPerSecond;
        double seconds = animation.duration / ticksPerSecond;
        if (!std::isfinite(seconds) || seconds <= 0) return "";
        if (seconds > kMaxAnimationSeconds) {
            result_->summary.warnings.push_back("the animation is cut to its first " +
                                                std::to_string(static_cast<int>(kMaxAnimationSeconds)) + " seconds");
            seconds = kMaxAnimationSeconds;
        }
        // Rounded to the nearest frame, plus one so that both ends are sampled: 2 seconds at 30
        // frames a second give 61 samples.
        const size_t samples = static_cast<size_t>(std::floor(seconds * kFrameRate + 0.5)) + 1;
        const std::vector<int> channels = ChannelsOfNodes(model_, animation);
        std::vector<bool> moved(model_.nodes.size(), false);
        bool any = false;
        for (size_t n = 0; n < model_.nodes.size(); ++n) {
            const int parent = model_.nodes[n].parent;
            // A node moves if it or any ancestor has a channel. One pass is enough because a
            // parent's flag is settled before its children are reached.
            moved[n] = channels[n] >= 0 || (parent >= 0 && moved[static_cast<size_t>(parent)]);
        }
        for (const Animated& object : animated_) any |= object.node >= 0 && moved[static_cast<size_t>(object.node)];
        // Stops before the sampling, which would rebuild every node's pose for each frame to no
        // effect.
        if (!any) return "";

        bool scaleChanged = false;
        std::vector<ModelMatrix> locals(model_.nodes.size());
        for (size_t k = 0; k < samples; ++k) {
            // From frame to seconds to ticks: frame 15 at 30 frames a second and 24 ticks a second
            // is tick 12.
            const double ticks = static_cast<double>(k) / kFrameRate * ticksPerSecond;
            for (size_t n = 0; n < model_.nodes.size(); ++n) {
                const int c = channels[n];
                locals[n] = LocalAt(model_.nodes[n], c >= 0 ? &animation.channels[static_cast<size_t>(c)] : nullptr, ticks);
            }
            const Pose pose = PoseOf(model_, locals);
            for (Animated& object : animated_) {
                // Objects skipped here keep an empty sample list and moves = false, so no
                // controller is written for them.
                if (object.node < 0 || !moved[static_cast<size_t>(object.node)]) continue;
                const size_t node = static_cast<size_t>(object.node);
                PosRot sample;
                if (cameraOf_.count(object.id)) {
                    sample = CameraPose(*cameraOf_[object.id], pose, object.node);
                } else if (lightOf_.count(object.id)) {
                    sample = LightPose(*lightOf_[object.id], pose, object.node);
                } else {
                    sample = ToPosRot(object.parentNode >= 0
                                          ? Relative(pose.rigid[node], pose.rigid[static_cast<size_t>(object.parentNode)])
                                          : pose.rigid[node]);
                    // The scaling already sits in the written vertices, so a change can be
                    // reported but not played. Cameras and lights have no vertices and are not
                    // tested.
                    scaleChanged |= !SameScale(pose.bake[node], rest_.bake[node]);
                }
                // Every sample is stored, even those equal to rest, because a controller needs the
                // complete row of frames once one of them differs.
                object.moves |= !SamePose(sample, object.rest);
                object.samples.push_back(sample);
            }
        }
        if (scaleChanged) dropped_.Add("scaling animation: meshes keep the scale of their rest pose");
        std::string out;
        for (const Animated& object : animated_) {
            if (!object.moves) continue;
            std::string values;
            // Each sample adds seven numbers, position and then rotation, with no mark between one
            // sample and the next.
            for (const PosRot& s : object.samples) {
                if (!values.empty()) values += ' ';
                Floats(&values, {s.position.x, s.position.y, s.position.z, s.rotation.x, s.rotation.y, s.rotation.z,
                                 s.rotation.w});
            }
            std::string data;
            Tag(&data, "SAMPLES", values);
            std::string body;
            Tag(&body, "TYPE", "\"POSROT\"");
            Tag(&body, "OWNERID", std::to_string(object.id));
            Tag(&body, "DATA", data);
            Tag(&out, "CONTROLLER", body);
            out += "\n";
            result_->summary.controllers++;
        }
        if (result_->summary.controllers > 0) result_->summary.animations = 1;
        return out;
    }

    // Looks at the model's whole mesh list, whether or not a node uses the mesh.
    void NoteDropped() {
        bool normals = false;
        for (const ModelMesh& mesh : model_.meshes) {
            normals |= !mesh.normals.empty();
            if (mesh.hasColors) dropped_.Add("vertex colours: stored white");
            dropped_.Add("points and lines: a scene draws triangles", mesh.droppedPrimitives);
            if (mesh.hasBones) dropped_.Add("skinned meshes: drawn in their rest pose");
            if (mesh.hasMorphs) dropped_.Add("morph targets");
        }
        if (normals) {
            dropped_.Add(hardEdgeCorners_ > 0 ? "stored normals: the engine makes its own from the faces, hard edges kept"
                                              : "stored normals: the engine makes its own from the faces");
        }
    }

    const Model& model_;
    const Options& options_;
    Result* result_;
    std::string prefix_;
    Pose rest_;
    std::vector<Entry> entries_;
    std::set<uint32_t> usedMaterials_;
    // From the model's texture index to the scene's id; -1 marks one that could not be converted.
    std::map<int32_t, int> textureIds_;
    std::set<std::string> textureNames_;
    std::string textures_;
    std::vector<Animated> animated_;
    // Keyed by scene id; the pointers lead into model_.cameras, and those in lightOf_ into
    // model_.lights.
    std::map<int, const ModelCamera*> cameraOf_;
    std::map<int, const ModelLight*> lightOf_;
    Reasons dropped_;
    // Sum of the model's ambient lights, or the default once default lights are added; Run reads
    // it last of all.
    Vec3d ambient_;
    PosRot firstView_;  // the rest pose of the scene's first camera, which the engine starts with
    // Corners of the box around all written vertices in the world; meaningless while hasBounds_ is
    // false.
    Vec3d low_, high_;
    bool hasBounds_ = false;
    int nextId_ = 1;
    uint32_t hardEdgeCorners_ = 0;
};

}  // namespace

// Returns 0 on success. Otherwise it returns -1 with the cause in why and an empty result, as the
// result is cleared at the start and again when memory runs out halfway.
int Convert(const Model& model, const Options& options, Result* result, std::string* why) {
    *result = Result();
    // Must come first: the Converter uses the node, mesh, material and texture indices of the
    // model without testing their range.
    if (Check(model, why) != 0) return -1;
    try {
        Converter(model, options, result).Run();
    } catch (const std::bad_alloc&) {
        *result = Result();
        *why = "out of memory";
        return -1;
    }
    return 0;
}

// Gives two lines of totals, then a line for each warning, dropped item and refused file. A scene
// without any light is marked as drawn unlit.
std::string DescribeSummary(const Summary& s) {
    std::string out;
    out += "meshes: " + std::to_string(s.meshes) + "  triangles: " + std::to_string(s.triangles) +
           "  materials: " + std::to_string(s.materials) + "  textures: " + std::to_string(s.textures) + "\n";
    out += "cameras: " + std::to_string(s.cameras) + (s.defaultCamera ? " (none in the model: \"DEFAULT\" added)" : "") +
           "  lights: " + std::to_string(s.lights) +
           (s.defaultLights ? " (none in the model: a key and a fill light added)" : s.lights == 0 ? " (drawn unlit)" : "") +
           "  animations: " + std::to_string(s.animations) + " (" + std::to_string(s.controllers) + " controllers)\n";
    for (const std::string& w : s.warnings) out += "warning: " + w + "\n";
    for (const std::string& d : s.dropped) out += "dropped: " + d + "\n";
    for (const std::string& r : s.refused) out += "refused: " + r + "\n";
    if (!s.refused.empty()) out += "refused files were not read; --allow-outside-paths reads them\n";
    return out;
}

}  // namespace SceneImport
