/*
 * Turns a model file into a Model by letting Assimp parse it and then copying the parsed scene
 * piece by piece. ImportModel checks the file's layout, works out which folder tree may be read,
 * installs a file handler that keeps the library to that tree, and runs Gather over the result.
 * Texture files are read here rather than by the library, but they pass the same MayRead rule.
 * Refused library reads end up in the error text or in the model, while a refused texture is
 * marked on its own entry. The importer owns the scene, so copying must finish before ImportModel
 * returns.
 */
#include "platform/model/model_import.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/commonMetaData.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/base/text_case.h"
#include "platform/model/glb_check.h"
#include "platform/model/model_folder.h"

namespace {

namespace fs = std::filesystem;

// Triangles only, shared corners joined, UV transforms and generated mappings applied; the
// node hierarchy is kept as it is (the conversion bakes what the scene cannot carry).
constexpr unsigned kImportSteps = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                                  aiProcess_GenUVCoords | aiProcess_TransformUVCoords |
                                  aiProcess_ValidateDataStructure;
// How the library's glTF 2.0 reader names itself in a scene's metadata.
constexpr char kGltfReaderName[] = "glTF2 Importer";

// The lengths of a binary glTF container, which the library would trust.
int CheckModelFile(const char* path, std::string* why) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (error) return 0;  // the library says what is wrong with it
    // Binary mode matters: newline translation on Windows would shift the offsets being checked.
    std::ifstream in(path, std::ios::binary);
    return CheckGlbLayout(in, size, why);
}

Vec3 Vec(const aiVector3D& v) { return {v.x, v.y, v.z}; }

// Whether the library's glTF 2.0 reader made the scene (it names itself in the scene's metadata).
bool ReadByGltfReader(const aiScene* scene) {
    aiString format;
    return scene->mMetaData && scene->mMetaData->Get(AI_METADATA_SOURCE_FORMAT, format) &&
           strcmp(format.C_Str(), kGltfReaderName) == 0;
}

// Reads the whole file or returns false, checking the size before allocating; a file of exactly
// the limit still passes. After a short read the buffer keeps its full size, so the caller must
// clear it.
bool ReadFileBytes(const fs::path& path, std::vector<uint8_t>* bytes) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    const auto size = fs::file_size(path, error);
    if (error || size > kMaxModelTextureBytes) return false;
    std::ifstream in(path, std::ios::binary);
    bytes->resize(size);
    in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size));
    return static_cast<size_t>(in.gcount()) == size;
}

// kOutside means some match existed but was refused and no other could be read; kMissing also
// covers files that are too large or unreadable.
enum class TextureRead { kRead, kMissing, kOutside };

// The texture file as the model names it, relative to the model's folder; when it is not there
// (models often carry the absolute path of the machine they were made on), a file of the same
// name in that folder, letter case ignored. Files outside the model's folder tree are not read.
TextureRead ReadTextureFile(const ModelFolder& rule, const fs::path& folder, std::string name,
                            std::vector<uint8_t>* bytes) {
    // Outside Windows a backslash is an ordinary character, so "C:\art\Wood.PNG" would otherwise
    // be a single file name and the search below would never reach its last part.
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    bool outside = false;
    // Joining with an absolute name drops the folder altogether, so the joined path must be
    // judged, not assumed to lie inside.
    const fs::path named = folder / name;
    std::error_code error;
    if (fs::exists(named, error)) {
        if (MayRead(rule, named)) {
            if (ReadFileBytes(named, bytes)) return TextureRead::kRead;
        } else {
            outside = true;
        }
    }
    // "C:/art/Wood.PNG" gives "wood.png", which matches a file "WOOD.png" beside the model.
    const std::string leaf = LowerCased(fs::path(name).filename().string());
    // With an error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (LowerCased(entry.path().filename().string()) != leaf) continue;
        // A link beside the model may still lead out of its folder.
        if (!MayRead(rule, entry.path())) {
            outside = true;
            continue;
        }
        if (ReadFileBytes(entry.path(), bytes)) return TextureRead::kRead;
    }
    // A failed read may have left a sized buffer behind; callers get empty bytes unless the result
    // is kRead.
    bytes->clear();
    return outside ? TextureRead::kOutside : TextureRead::kMissing;
}

// The library's own file reads (glTF buffers, OBJ material files...) kept to the model's
// folder tree; each existing file it is refused is noted once.
class FolderFiles : public Assimp::DefaultIOSystem {
public:
    FolderFiles(const ModelFolder* rule, std::vector<std::string>* refused) : rule_(rule), refused_(refused) {}

    // A refused file is reported as absent, so the library takes the same path as for a file that
    // is not there.
    bool Exists(const char* file) const override { return Allowed(file) && DefaultIOSystem::Exists(file); }

    Assimp::IOStream* Open(const char* file, const char* mode) override {
        return Allowed(file) ? DefaultIOSystem::Open(file, mode) : nullptr;
    }

private:
    // Both Exists and Open come through here, often for the same file, hence the search before
    // adding. Names that do not exist are left out, since the library may merely be probing for
    // them.
    bool Allowed(const char* file) const {
        if (!file) return false;
        if (MayRead(*rule_, file)) return true;
        std::error_code error;
        if (fs::exists(file, error) &&
            std::find(refused_->begin(), refused_->end(), file) == refused_->end()) {
            refused_->push_back(file);
        }
        return false;
    }

    const ModelFolder* rule_;
    std::vector<std::string>* refused_;
};

// Copies one scene into one Model. Nodes, meshes and materials keep the order they are visited in,
// and the latter two match the scene's arrays, so mesh and material indices carry over unchanged.
// Run is meant for a single call: another would append everything again.
class Gather {
public:
    Gather(const aiScene* scene, const ModelFolder* rule, fs::path folder, Model* model)
        : scene_(scene), rule_(rule), folder_(std::move(folder)), model_(model), gltf_(ReadByGltfReader(scene)) {}

    void Run() {
        AddNode(scene_->mRootNode, -1);
        for (unsigned i = 0; i < scene_->mNumMeshes; ++i) AddMesh(scene_->mMeshes[i]);
        for (unsigned i = 0; i < scene_->mNumMaterials; ++i) AddMaterial(scene_->mMaterials[i]);
        for (unsigned i = 0; i < scene_->mNumCameras; ++i) AddCamera(scene_->mCameras[i]);
        for (unsigned i = 0; i < scene_->mNumLights; ++i) AddLight(scene_->mLights[i]);
        for (unsigned i = 0; i < scene_->mNumAnimations; ++i) AddAnimation(scene_->mAnimations[i]);
    }

private:
    // Adds a node before its children, so a parent's index is always lower than its child's. A
    // root with children A and B, where A has a child C, gives root 0, A 1, C 2 and B 3, with B's
    // parent 0.
    void AddNode(const aiNode* node, int32_t parent) {
        const int32_t index = static_cast<int32_t>(model_->nodes.size());
        ModelNode out;
        out.name = node->mName.C_Str();
        out.parent = parent;
        const aiMatrix4x4& m = node->mTransformation;
        // Written out row by row, which puts the translation (a4, b4, c4) at elements 3, 7 and 11.
        const float values[16] = {m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4,
                                  m.c1, m.c2, m.c3, m.c4, m.d1, m.d2, m.d3, m.d4};
        memcpy(out.transform.m, values, sizeof values);
        out.meshes.assign(node->mMeshes, node->mMeshes + node->mNumMeshes);
        model_->nodes.push_back(std::move(out));
        for (unsigned i = 0; i < node->mNumChildren; ++i) AddNode(node->mChildren[i], index);
    }

    void AddMesh(const aiMesh* mesh) {
        ModelMesh out;
        out.name = mesh->mName.C_Str();
        out.material = mesh->mMaterialIndex;
        out.positions.reserve(mesh->mNumVertices);
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) out.positions.push_back(Vec(mesh->mVertices[i]));
        if (mesh->mNormals) {
            for (unsigned i = 0; i < mesh->mNumVertices; ++i) out.normals.push_back(Vec(mesh->mNormals[i]));
        }
        // Only the first UV set is kept; vertex i has its pair at 2i and 2i + 1. Without a set the
        // list stays empty.
        if (mesh->mTextureCoords[0]) {
            for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
                out.uvs.push_back(mesh->mTextureCoords[0][i].x);
                out.uvs.push_back(mesh->mTextureCoords[0][i].y);
            }
        }
        for (unsigned i = 0; i < mesh->mNumFaces; ++i) {
            const aiFace& face = mesh->mFaces[i];
            // Triangulation leaves points and lines alone, so they still arrive here; they are
            // counted rather than silently lost.
            if (face.mNumIndices != 3) {
                ++out.droppedPrimitives;
                continue;
            }
            out.triangles.insert(out.triangles.end(), face.mIndices, face.mIndices + 3);
        }
        // Only the presence of colours, bones and morph targets is recorded; their data is not
        // copied.
        out.hasColors = mesh->mColors[0] != nullptr;
        out.hasBones = mesh->mNumBones > 0;
        out.hasMorphs = mesh->mNumAnimMeshes > 0;
        model_->meshes.push_back(std::move(out));
    }

    // Gives each distinct name one entry, so materials sharing a texture share its index and the
    // file is read once. Names are compared as spelled: "a.png" and "./a.png" become two entries.
    // A texture that cannot be read still gets an entry, with empty bytes.
    int32_t AddTexture(const aiString& path) {
        const std::string name = path.C_Str();
        const auto known = textures_.find(name);
        if (known != textures_.end()) return known->second;
        ModelTexture out;
        out.path = name;
        const aiTexture* embedded = scene_->GetEmbeddedTexture(name.c_str());
        if (embedded) {
            out.hint = embedded->achFormatHint;
            // Height 0 marks a compressed image file held in memory, whose width is its length in
            // bytes. Otherwise the data is raw texels of 4 bytes: 256 by 128 gives 131072 bytes.
            if (embedded->mHeight == 0) {
                const auto* data = reinterpret_cast<const uint8_t*>(embedded->pcData);
                out.bytes.assign(data, data + embedded->mWidth);
            } else {
                out.width = embedded->mWidth;
                out.height = embedded->mHeight;
                const auto* data = reinterpret_cast<const uint8_t*>(embedded->pcData);
                out.bytes.assign(data, data + size_t{embedded->mWidth} * embedded->mHeight * 4);
            }
        } else {
            // ".PNG" becomes "png"; the empty case is kept apart because substr(1) throws on an
            // empty string.
            std::string extension = fs::path(name).extension().string();
            out.hint = LowerCased(extension.empty() ? extension : extension.substr(1));
            out.outside = ReadTextureFile(*rule_, folder_, name, &out.bytes) == TextureRead::kOutside;
        }
        const int32_t index = static_cast<int32_t>(model_->textures.size());
        model_->textures.push_back(std::move(out));
        textures_[name] = index;
        return index;
    }

    int32_t Texture(const aiMaterial* material, aiTextureType type) {
        aiString path;
        if (material->GetTextureCount(type) == 0 || material->GetTexture(type, 0, &path) != AI_SUCCESS) {
            return kNoModelTexture;
        }
        return AddTexture(path);
    }

    void AddMaterial(const aiMaterial* material) {
        ModelMaterial out;
        aiString name;
        if (material->Get(AI_MATKEY_NAME, name) == AI_SUCCESS) out.name = name.C_Str();
        aiColor4D colour;
        // The diffuse colour is asked for only when there is no base colour, the same preference
        // as for the textures below.
        if (material->Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
            material->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) {
            out.diffuse[0] = colour.r;
            out.diffuse[1] = colour.g;
            out.diffuse[2] = colour.b;
            out.diffuse[3] = colour.a;
            out.hasDiffuse = 1;
        }
        out.diffuseTexture = Texture(material, aiTextureType_BASE_COLOR);
        if (out.diffuseTexture == kNoModelTexture) out.diffuseTexture = Texture(material, aiTextureType_DIFFUSE);
        out.reflectionTexture = Texture(material, aiTextureType_REFLECTION);
        // Counts textures in the slots not used above. Diffuse comes just before specular in the
        // enumeration, so starting here already skips it.
        for (int type = aiTextureType_SPECULAR; type <= AI_TEXTURE_TYPE_MAX; ++type) {
            if (type == aiTextureType_REFLECTION || type == aiTextureType_BASE_COLOR) continue;
            out.otherTextures += material->GetTextureCount(static_cast<aiTextureType>(type));
        }
        model_->materials.push_back(std::move(out));
    }

    void AddCamera(const aiCamera* camera) {
        ModelCamera out;
        out.name = camera->mName.C_Str();
        // A glTF camera sits at its node's origin; the library's glTF reader also copies the node's
        // translation into the camera, which would place it twice as far out.
        out.position = gltf_ ? Vec3{0, 0, 0} : Vec(camera->mPosition);
        out.lookAt = Vec(camera->mLookAt);
        out.up = Vec(camera->mUp);
        out.horizontalFov = camera->mHorizontalFOV;
        out.aspect = camera->mAspect;
        out.nearClip = camera->mClipPlaneNear;
        out.farClip = camera->mClipPlaneFar;
        model_->cameras.push_back(std::move(out));
    }

    void AddLight(const aiLight* light) {
        ModelLight out;
        out.name = light->mName.C_Str();
        switch (light->mType) {
            case aiLightSource_POINT: out.type = ModelLightType::kPoint; break;
            case aiLightSource_DIRECTIONAL: out.type = ModelLightType::kDirectional; break;
            case aiLightSource_SPOT: out.type = ModelLightType::kSpot; break;
            case aiLightSource_AMBIENT: out.type = ModelLightType::kAmbient; break;
            case aiLightSource_AREA: out.type = ModelLightType::kArea; break;
            default: out.type = ModelLightType::kOther; break;
        }
        out.position = Vec(light->mPosition);
        out.direction = Vec(light->mDirection);
        // An ambient light carries its colour in the ambient field, the other types in the diffuse
        // one.
        const aiColor3D& c = out.type == ModelLightType::kAmbient ? light->mColorAmbient : light->mColorDiffuse;
        out.color[0] = c.r;
        out.color[1] = c.g;
        out.color[2] = c.b;
        // The constant term is ignored because it dims a light equally at every distance.
        out.hasFalloff = light->mAttenuationLinear != 0.0f || light->mAttenuationQuadratic != 0.0f;
        model_->lights.push_back(std::move(out));
    }

    void AddAnimation(const aiAnimation* animation) {
        ModelAnimation out;
        out.name = animation->mName.C_Str();
        out.ticksPerSecond = animation->mTicksPerSecond;
        out.duration = animation->mDuration;
        out.meshChannels = animation->mNumMeshChannels + animation->mNumMorphMeshChannels;
        for (unsigned i = 0; i < animation->mNumChannels; ++i) {
            const aiNodeAnim* channel = animation->mChannels[i];
            ModelChannel c;
            // Channels refer to their node by name, not index. The three key lists below are
            // independent and may differ in length and times, which stay in ticks: at 25 ticks per
            // second, time 50 is 2 seconds.
            c.node = channel->mNodeName.C_Str();
            for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
                c.positions.push_back({channel->mPositionKeys[k].mTime, Vec(channel->mPositionKeys[k].mValue)});
            }
            for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
                const aiQuaternion& q = channel->mRotationKeys[k].mValue;
                c.rotations.push_back({channel->mRotationKeys[k].mTime, {q.w, q.x, q.y, q.z}});
            }
            for (unsigned k = 0; k < channel->mNumScalingKeys; ++k) {
                c.scalings.push_back({channel->mScalingKeys[k].mTime, Vec(channel->mScalingKeys[k].mValue)});
            }
            out.channels.push_back(std::move(c));
        }
        model_->animations.push_back(std::move(out));
    }

    const aiScene* scene_;
    const ModelFolder* rule_;
    fs::path folder_;
    Model* model_;
    bool gltf_;
    std::map<std::string, int32_t> textures_;
};

}  // namespace

int ImportModel(const char* path, const ModelImportOptions& options, Model* model, std::string* why) {
    *model = Model();
    if (CheckModelFile(path, why) != 0) return -1;
    const ModelFolder rule = FolderOfModel(path, options.allowOutsidePaths);
    fs::path folder = fs::path(path).parent_path();
    // A bare "robot.obj" has no parent path, and an empty path cannot be listed when searching for
    // textures.
    if (folder.empty()) folder = ".";
    Assimp::Importer importer;
    std::vector<std::string> refused;
    importer.SetIOHandler(new FolderFiles(&rule, &refused));  // the importer owns and deletes it
    const aiScene* scene = importer.ReadFile(path, kImportSteps);
    if (!scene || !scene->mRootNode) {
        *why = importer.GetErrorString();
        if (why->empty()) *why = "the file holds no scene";
        // A refused buffer or material file may be the very reason the import failed, so the names
        // go into the message.
        if (!refused.empty()) {
            *why += "; not read, outside the model's folder:";
            for (const std::string& file : refused) *why += " " + file;
            *why += " (--allow-outside-paths reads them)";
        }
        return -1;
    }
    Gather(scene, &rule, folder, model).Run();
    // A successful import may still have refused files, so they are passed on here too.
    model->refusedFiles = std::move(refused);
    return 0;
}
