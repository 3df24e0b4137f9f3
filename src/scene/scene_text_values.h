#pragma once
// Values of the scene text's tags. A tag's value is its first child (or its first children);
// a number of the other kind is taken by its value (NodeInt, NodeFloat), while a string or a
// tag where a number is wanted counts as missing.

#include <cstddef>
#include <cstdint>
#include <vector>

struct MarkupNode;
struct PosRot;

// The most floats one ReadFloats call takes: a quaternion.
constexpr size_t kMaxReadFloats = 4;

// The first child of the first tag `name` of parent; false (value untouched) when the tag is
// missing, empty or its first child is not a number.
bool ReadInt(const MarkupNode& parent, const char* name, int32_t* value);
// The first `count` children of tag `name` as floats; false (values untouched) when the tag is
// missing or any of those children is not a number.
bool ReadFloats(const MarkupNode& parent, const char* name, float* values, size_t count);
// The characters of tag `name`'s first child when it is a quoted string; null otherwise.
const char* ReadString(const MarkupNode& parent, const char* name);

// Every child of tag as a number; false when tag is null or any child is not a number.
bool ReadFloatList(const MarkupNode* tag, std::vector<float>* values);
bool ReadIntList(const MarkupNode* tag, std::vector<int32_t>* values);

// A position (tag positionTag: x y z) and a rotation (tag rotationTag: x y z w, kept w first);
// false (posRot untouched) when either is missing or short.
bool ReadPosRot(const MarkupNode& parent, const char* positionTag, const char* rotationTag, PosRot* posRot);
