#pragma once
// The geometry of the model import, in double precision: the change from the model's frame to
// the engine's, and the split of a transform into the scaling baked into vertices and the rigid
// part a scene can carry.

#include "platform/model/model.h"
#include "scene/scene_math.h"

namespace SceneImport {

// The unit vector along a, or `fallback` when a has no length (or none a double can trust).
Vec3d Normalized(const Vec3d& a, const Vec3d& fallback);

// A transform in the engine's form: points as row vectors, v' = v x linear + translation.
struct Affine {
    double linear[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3d translation;
};

Vec3d TransformPoint(const Vec3d& v, const Affine& a);
Vec3d TransformDirection(const Vec3d& v, const Affine& a);
// First a, then b.
Affine Then(const Affine& a, const Affine& b);
double Determinant(const Affine& a);

// A model point or direction in the engine's frame: the model's y and z swap places.
Vec3d FromModel(const Vec3& v);
// A model transform (column vectors) in the engine's frame and form.
Affine FromModel(const ModelMatrix& m);

// A rigid transform: rows of a rotation (row k is the image of axis k) and a position.
struct Rigid {
    double rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3d position;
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
Quaternion CameraStoredRotation(const Vec3d& forward, const Vec3d& up);

bool IsFinite(const ModelMatrix& m);

}  // namespace SceneImport
