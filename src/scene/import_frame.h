#pragma once
// The geometry of the model import, in double precision: the change from the model's frame to
// the engine's, and the split of a transform into the scaling baked into vertices and the rigid
// part a scene can carry.

#include "platform/model/model.h"
#include "scene/scene_math.h"

namespace SceneImport {

struct Vec {
    double x = 0, y = 0, z = 0;
};

inline Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec& a, const Vec& b);
Vec Cross(const Vec& a, const Vec& b);
double Length(const Vec& a);
// The unit vector along a, or `fallback` when a has no length.
Vec Normalized(const Vec& a, const Vec& fallback);

// A transform in the engine's form: points as row vectors, v' = v x linear + translation.
struct Affine {
    double linear[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec translation;
};

Vec TransformPoint(const Vec& v, const Affine& a);
Vec TransformDirection(const Vec& v, const Affine& a);
// First a, then b.
Affine Then(const Affine& a, const Affine& b);
double Determinant(const Affine& a);

// A model point or direction in the engine's frame: the model's y and z swap places.
Vec FromModel(const ModelVec3& v);
// A model transform (column vectors) in the engine's frame and form.
Affine FromModel(const ModelMatrix& m);

// A rigid transform: rows of a rotation (row k is the image of axis k) and a position.
struct Rigid {
    double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec position;
};

// a = scale x rigid, where scale is the rest of a once its rotation and translation are taken
// out (it may mirror and shear; it is exact).
void SplitScale(const Affine& a, Affine* scale, Rigid* rigid);
// The transform of `child` relative to `parent` (both in the world): child = local x parent.
Rigid Relative(const Rigid& child, const Rigid& parent);
// The rotation as the engine's quaternion.
Quaternion ToQuaternion(const double rows[3][3]);
// A rotation whose rows are right, up, forward, as the engine reads a camera's after its quarter
// turn, with that quarter turn taken off so that the engine's turn puts it back.
Quaternion CameraStoredRotation(const Vec& forward, const Vec& up);

bool IsFinite(const ModelMatrix& m);
bool IsFinite(const ModelVec3& v);

}  // namespace SceneImport
