/*
 * Turns a Model into one block of bytes and back. SerializeModel writes a magic and then eight
 * lists in a fixed order, each a count followed by its records; ParseModel reads the same order
 * through a Reader that tracks the bytes left and remembers its first failure. The format carries
 * no field names or tags, so each Write function and its Read partner must list the same fields in
 * the same order and types. A changed field also affects the smallest-size constants that guard
 * the counts.
 */
#include "platform/model/model_bytes.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr char kMagic[8] = {'T', 'S', 'M', 'O', 'D', 'E', 'L', '1'};

// Appends to a vector it does not own, which must outlive it.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>* out) : out_(out) {}

    // Copies the value as it lies in memory. A whole array member such as diffuse[4] is deduced as
    // one T and goes out as 16 bytes.
    template <typename T>
    void Plain(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        out_->insert(out_->end(), p, p + sizeof(T));
    }
    void String(const std::string& text) {
        // A longer text is cut to the limit, since Reader refuses anything above it: 5000 bytes go
        // out as a length of 4096 and the first 4096 bytes.
        const uint32_t length = text.size() < kMaxModelString ? static_cast<uint32_t>(text.size()) : kMaxModelString;
        Plain(length);
        out_->insert(out_->end(), text.begin(), text.begin() + length);
    }
    // The items go out as one block, so T has to be plain data without pointers; strings and
    // nested lists need WriteList.
    template <typename T>
    void Array(const std::vector<T>& items) {
        Plain(static_cast<uint32_t>(items.size()));
        const auto* p = reinterpret_cast<const uint8_t*>(items.data());
        out_->insert(out_->end(), p, p + items.size() * sizeof(T));
    }

private:
    std::vector<uint8_t>* out_;
};

// A cursor over borrowed bytes, which must stay alive while it reads. data_ and left_ move
// together, and a field is taken only after left_ has been found large enough.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), left_(size) {}

    bool ok() const { return ok_; }
    const char* failure() const { return failure_; }
    bool Fail(const char* why) {
        // The first reason is kept, as later failures only follow from it. The pointer is stored
        // without a copy, so callers pass string literals. The false result lets them fail and
        // return in one statement.
        if (ok_) failure_ = why;
        ok_ = false;
        return false;
    }

    template <typename T>
    bool Plain(T* value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!ok_ || left_ < sizeof(T)) return Fail("the model data ends early");
        // The source may lie at any address after strings of odd length; memcpy needs no
        // alignment, where a cast pointer would.
        memcpy(value, data_, sizeof(T));
        data_ += sizeof(T);
        left_ -= sizeof(T);
        return true;
    }
    bool String(std::string* text) {
        uint32_t length = 0;
        if (!Plain(&length)) return false;
        if (length > kMaxModelString) return Fail("a name in the model data is too long");
        if (left_ < length) return Fail("the model data ends early");
        text->assign(reinterpret_cast<const char*>(data_), length);
        data_ += length;
        left_ -= length;
        return true;
    }
    template <typename T>
    bool Array(std::vector<T>* items) {
        uint32_t count = 0;
        if (!Plain(&count)) return false;
        // Dividing avoids the overflow that count * sizeof(T) could give. With 40 bytes left, a
        // list of floats may hold at most 10.
        if (count > left_ / sizeof(T)) return Fail("a list in the model data is longer than the data");
        items->resize(count);
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (count > 0) memcpy(items->data(), data_, count * sizeof(T));
        data_ += count * sizeof(T);
        left_ -= count * sizeof(T);
        return true;
    }
    // A count of records that each take at least `smallest` bytes.
    bool Count(uint32_t* count, size_t smallest) {
        if (!Plain(count)) return false;
        // The limit keeps the caller's resize in proportion to the input: with 450 bytes left and
        // lights of at least 45, a count of 11 is refused before any light is allocated.
        if (*count > left_ / smallest) return Fail("a list in the model data is longer than the data");
        return true;
    }
    size_t left() const { return left_; }

private:
    const uint8_t* data_;
    size_t left_;
    bool ok_ = true;
    const char* failure_ = "";
};

void WriteNode(Writer& w, const ModelNode& node) {
    w.String(node.name);
    w.Plain(node.parent);
    w.Plain(node.transform);
    w.Array(node.meshes);
}

void WriteMesh(Writer& w, const ModelMesh& mesh) {
    w.String(mesh.name);
    w.Plain(mesh.material);
    w.Array(mesh.positions);
    w.Array(mesh.normals);
    w.Array(mesh.uvs);
    w.Array(mesh.triangles);
    w.Plain(mesh.droppedPrimitives);
    w.Plain(mesh.hasColors);
    w.Plain(mesh.hasBones);
    w.Plain(mesh.hasMorphs);
}

void WriteMaterial(Writer& w, const ModelMaterial& material) {
    w.String(material.name);
    w.Plain(material.diffuse);
    w.Plain(material.hasDiffuse);
    w.Plain(material.diffuseTexture);
    w.Plain(material.reflectionTexture);
    w.Plain(material.otherTextures);
}

void WriteTexture(Writer& w, const ModelTexture& texture) {
    w.String(texture.path);
    w.String(texture.hint);
    w.Plain(texture.width);
    w.Plain(texture.height);
    w.Plain(texture.outside);
    w.Array(texture.bytes);
}

void WriteCamera(Writer& w, const ModelCamera& camera) {
    w.String(camera.name);
    w.Plain(camera.position);
    w.Plain(camera.lookAt);
    w.Plain(camera.up);
    w.Plain(camera.horizontalFov);
    w.Plain(camera.aspect);
    w.Plain(camera.nearClip);
    w.Plain(camera.farClip);
}

void WriteLight(Writer& w, const ModelLight& light) {
    w.String(light.name);
    // Written as a number of fixed width, which ReadLight checks before turning it back into the
    // enum.
    w.Plain(static_cast<uint32_t>(light.type));
    w.Plain(light.position);
    w.Plain(light.direction);
    w.Plain(light.color);
    w.Plain(light.hasFalloff);
}

void WriteAnimation(Writer& w, const ModelAnimation& animation) {
    w.String(animation.name);
    w.Plain(animation.ticksPerSecond);
    w.Plain(animation.duration);
    w.Plain(animation.meshChannels);
    // The channel count comes last of the fixed fields, directly before the channels, so that
    // Count in ReadAnimation measures it against what is left for them.
    w.Plain(static_cast<uint32_t>(animation.channels.size()));
    for (const ModelChannel& channel : animation.channels) {
        w.String(channel.node);
        w.Array(channel.positions);
        w.Array(channel.rotations);
        w.Array(channel.scalings);
    }
}

// Smallest encoded size of each record, so that a count can be checked before allocating.
constexpr size_t kSmallestNode = 4 + 4 + sizeof(ModelMatrix) + 4;
// Empty strings and lists still cost their 4-byte length. Here that is the name, the material,
// four list counts, the dropped count and three flags: 4 + 4 + 16 + 4 + 3 = 31. A value set too
// high would refuse valid data; one set too low only loosens the check.
constexpr size_t kSmallestMesh = 4 + 4 + 4 * 4 + 4 + 3;
constexpr size_t kSmallestMaterial = 4 + 16 + 1 + 12;
constexpr size_t kSmallestTexture = 4 + 4 + 8 + 1 + 4;
constexpr size_t kSmallestString = 4;
constexpr size_t kSmallestCamera = 4 + 36 + 16;
constexpr size_t kSmallestLight = 4 + 4 + 24 + 12 + 1;
// The 16 are the two doubles, ticks per second and duration; the last two fours are meshChannels
// and the channel count.
constexpr size_t kSmallestAnimation = 4 + 16 + 4 + 4;
constexpr size_t kSmallestChannel = 4 + 12;

// The && chain stops at the first field that fails, leaving the rest of the record at its
// defaults.
bool ReadNode(Reader& r, ModelNode* node) {
    return r.String(&node->name) && r.Plain(&node->parent) && r.Plain(&node->transform) && r.Array(&node->meshes);
}

bool ReadMesh(Reader& r, ModelMesh* mesh) {
    return r.String(&mesh->name) && r.Plain(&mesh->material) && r.Array(&mesh->positions) &&
           r.Array(&mesh->normals) && r.Array(&mesh->uvs) && r.Array(&mesh->triangles) &&
           r.Plain(&mesh->droppedPrimitives) && r.Plain(&mesh->hasColors) && r.Plain(&mesh->hasBones) &&
           r.Plain(&mesh->hasMorphs);
}

bool ReadMaterial(Reader& r, ModelMaterial* material) {
    return r.String(&material->name) && r.Plain(&material->diffuse) && r.Plain(&material->hasDiffuse) &&
           r.Plain(&material->diffuseTexture) && r.Plain(&material->reflectionTexture) &&
           r.Plain(&material->otherTextures);
}

bool ReadTexture(Reader& r, ModelTexture* texture) {
    return r.String(&texture->path) && r.String(&texture->hint) && r.Plain(&texture->width) &&
           r.Plain(&texture->height) && r.Plain(&texture->outside) && r.Array(&texture->bytes);
}

bool ReadCamera(Reader& r, ModelCamera* camera) {
    return r.String(&camera->name) && r.Plain(&camera->position) && r.Plain(&camera->lookAt) &&
           r.Plain(&camera->up) && r.Plain(&camera->horizontalFov) && r.Plain(&camera->aspect) &&
           r.Plain(&camera->nearClip) && r.Plain(&camera->farClip);
}

bool ReadLight(Reader& r, ModelLight* light) {
    uint32_t type = 0;
    if (!r.String(&light->name) || !r.Plain(&type)) return false;
    // A number beyond the last enumerator, such as 6, becomes kOther, so later code meets only
    // named light types.
    light->type = type <= static_cast<uint32_t>(ModelLightType::kOther) ? static_cast<ModelLightType>(type)
                                                                         : ModelLightType::kOther;
    return r.Plain(&light->position) && r.Plain(&light->direction) && r.Plain(&light->color) &&
           r.Plain(&light->hasFalloff);
}

bool ReadAnimation(Reader& r, ModelAnimation* animation) {
    uint32_t channels = 0;
    if (!r.String(&animation->name) || !r.Plain(&animation->ticksPerSecond) || !r.Plain(&animation->duration) ||
        !r.Plain(&animation->meshChannels) || !r.Count(&channels, kSmallestChannel)) {
        return false;
    }
    animation->channels.resize(channels);
    for (ModelChannel& channel : animation->channels) {
        if (!r.String(&channel.node) || !r.Array(&channel.positions) || !r.Array(&channel.rotations) ||
            !r.Array(&channel.scalings)) {
            return false;
        }
    }
    return true;
}

// Takes any callable that accepts the Writer and an item, so the records use named functions and
// the plain strings a lambda.
template <typename T, typename F>
void WriteList(Writer& w, const std::vector<T>& items, F write) {
    w.Plain(static_cast<uint32_t>(items.size()));
    for (const T& item : items) write(w, item);
}

// smallest must be the least encoded size of one T and not zero, since Count divides by it. A
// failure partway leaves the list at its full size with the remaining items at their defaults;
// ParseModel then discards the whole model.
template <typename T, typename F>
bool ReadList(Reader& r, std::vector<T>* items, size_t smallest, F read) {
    uint32_t count = 0;
    if (!r.Count(&count, smallest)) return false;
    items->resize(count);
    for (T& item : *items) {
        if (!read(r, &item)) return false;
    }
    return true;
}

}  // namespace

// Earlier contents of bytes are dropped. The order of the lists is part of the format and is
// repeated in ParseModel.
void SerializeModel(const Model& model, std::vector<uint8_t>* bytes) {
    bytes->clear();
    Writer w(bytes);
    bytes->insert(bytes->end(), kMagic, kMagic + sizeof kMagic);
    WriteList(w, model.nodes, WriteNode);
    WriteList(w, model.meshes, WriteMesh);
    WriteList(w, model.materials, WriteMaterial);
    WriteList(w, model.textures, WriteTexture);
    WriteList(w, model.cameras, WriteCamera);
    WriteList(w, model.lights, WriteLight);
    WriteList(w, model.animations, WriteAnimation);
    WriteList(w, model.refusedFiles, [](Writer& out, const std::string& file) { out.String(file); });
}

// Judges the byte layout only: indices such as a node's parent or a mesh's material come through
// as written. On failure *model is left empty, never half filled.
int ParseModel(const uint8_t* data, size_t size, Model* model, std::string* why) {
    *model = Model();
    // The size is tested first, so memcmp never reads past a short input and the subtraction below
    // cannot wrap.
    if (size < sizeof kMagic || memcmp(data, kMagic, sizeof kMagic) != 0) {
        *why = "not model data";
        return -1;
    }
    Reader r(data + sizeof kMagic, size - sizeof kMagic);
    const bool read = ReadList(r, &model->nodes, kSmallestNode, ReadNode) &&
                      ReadList(r, &model->meshes, kSmallestMesh, ReadMesh) &&
                      ReadList(r, &model->materials, kSmallestMaterial, ReadMaterial) &&
                      ReadList(r, &model->textures, kSmallestTexture, ReadTexture) &&
                      ReadList(r, &model->cameras, kSmallestCamera, ReadCamera) &&
                      ReadList(r, &model->lights, kSmallestLight, ReadLight) &&
                      ReadList(r, &model->animations, kSmallestAnimation, ReadAnimation) &&
                      ReadList(r, &model->refusedFiles, kSmallestString,
                               [](Reader& in, std::string* file) { return in.String(file); });
    // Leftover bytes mean that the two sides disagree about the layout, even though each field
    // could be read.
    if (read && r.left() != 0) r.Fail("bytes follow the model data");
    // A read that returned false has already gone through Fail, so ok() covers both a broken list
    // and trailing bytes.
    if (!r.ok()) {
        *why = r.failure();
        *model = Model();
        return -1;
    }
    return 0;
}
