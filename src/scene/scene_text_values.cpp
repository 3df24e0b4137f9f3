/*
 * Reads the values of a scene tag out of the markup tree as ints, floats, strings and poses. The
 * readers that take a name look the tag up in its parent, while the two list readers are handed
 * the tag itself and share one template over the node converter. Failure shows only in the return
 * value, so the caller decides whether an absent value is an error.
 */
#include "scene/scene_text_values.h"

#include <cstring>

#include "markup/markup.h"
#include "scene/scene_math.h"

namespace {

const MarkupNode* FirstValue(const MarkupNode& parent, const char* name) {
    const MarkupNode* tag = parent.FindChild(name);
    return tag && !tag->children.empty() ? tag->children[0].get() : nullptr;
}

template <typename T>
bool ReadList(const MarkupNode* tag, std::vector<T>* values, bool (*read)(const MarkupNode&, T*)) {
    if (!tag) return false;
    // An empty tag gives an empty list and true. The list is sized before its values convert, so
    // it counts as filled only when the result is true.
    values->resize(tag->children.size());
    for (size_t i = 0; i < tag->children.size(); ++i) {
        if (!read(*tag->children[i], &(*values)[i])) return false;
    }
    return true;
}

}  // namespace

bool ReadInt(const MarkupNode& parent, const char* name, int32_t* value) {
    const MarkupNode* first = FirstValue(parent, name);
    return first && NodeInt(*first, value);
}

bool ReadFloats(const MarkupNode& parent, const char* name, float* values, size_t count) {
    const MarkupNode* tag = parent.FindChild(name);
    if (!tag || tag->children.size() < count) return false;
    // Values gather here first, so a bad third child cannot leave the caller's array half written.
    float read[kMaxReadFloats];
    if (count > kMaxReadFloats) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!NodeFloat(*tag->children[i], &read[i])) return false;
    }
    memcpy(values, read, sizeof(float) * count);
    return true;
}

const char* ReadString(const MarkupNode& parent, const char* name) {
    const MarkupNode* first = FirstValue(parent, name);
    return first && first->kind == MarkupKind::String ? first->text : nullptr;
}

bool ReadFloatList(const MarkupNode* tag, std::vector<float>* values) { return ReadList(tag, values, NodeFloat); }

bool ReadIntList(const MarkupNode* tag, std::vector<int32_t>* values) { return ReadList(tag, values, NodeInt); }

bool ReadPosRot(const MarkupNode& parent, const char* positionTag, const char* rotationTag, PosRot* posRot) {
    float position[3];
    float rotation[4];
    if (!ReadFloats(parent, positionTag, position, 3) || !ReadFloats(parent, rotationTag, rotation, 4)) return false;
    posRot->position = Vec3{position[0], position[1], position[2]};
    // The text gives x y z w but Quaternion takes w first: "0 0 0 1" becomes {1, 0, 0, 0}.
    posRot->rotation = Quaternion{rotation[3], rotation[0], rotation[1], rotation[2]};
    return true;
}
