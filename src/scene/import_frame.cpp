/*
 * Brings a model's transforms into the engine's frame and takes them apart into what a scene can
 * store. FromModel changes the frame, Then chains transforms in the order they apply, and
 * SplitScale divides one into a scale and a rigid part. Relative and ToQuaternion then turn rigid
 * parts into local positions and rotations. No state is kept, and the work stays in double until
 * ToQuaternion narrows its result to float.
 */
#include "scene/import_frame.h"

#include <cmath>

namespace SceneImport {

namespace {

// Model axis that lands on each engine axis: x stays, y and z swap.
constexpr int kAxis[3] = {0, 2, 1};

}  // namespace

Vec3d Normalized(const Vec3d& a, const Vec3d& fallback) {
    // A NaN length fails the first test and an infinite one the second. The fallback is returned
    // as given, so a caller can pass a zero vector and recognise failure by its length.
    const double length = Length(a);
    return length > 1e-12 && std::isfinite(length) ? a * (1.0 / length) : fallback;
}

Vec3d TransformPoint(const Vec3d& v, const Affine& a) { return TransformDirection(v, a) + a.translation; }

Vec3d TransformDirection(const Vec3d& v, const Affine& a) {
    const double in[3] = {v.x, v.y, v.z};
    double out[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) out[c] += in[r] * a.linear[r][c];
    }
    return {out[0], out[1], out[2]};
}

Affine Then(const Affine& a, const Affine& b) {
    Affine out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // With row vectors the left factor acts first, so a's matrix stands on the left.
            out.linear[r][c] = a.linear[r][0] * b.linear[0][c] + a.linear[r][1] * b.linear[1][c] +
                               a.linear[r][2] * b.linear[2][c];
        }
    }
    // a's offset is itself moved by b: an offset of (1, 0, 0) followed by a doubling and a shift
    // of (0, 0, 5) gives (2, 0, 5).
    out.translation = TransformPoint(a.translation, b);
    return out;
}

double Determinant(const Affine& a) {
    const auto& m = a.linear;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Swapping two axes reverses handedness, and applying the swap twice gives the original vector
// back.
Vec3d FromModel(const Vec3& v) { return {v.x, v.z, v.y}; }

Affine FromModel(const ModelMatrix& m) {
    // Engine row r, column c is the model's row kAxis[c], column kAxis[r]: the swap on both
    // sides, transposed from column to row vectors.
    Affine out;
    for (int r = 0; r < 3; ++r) {
        // Storage is row by row, four to a row: linear[1][2] reads m.m[1 * 4 + 2]. Because the
        // swap is applied on both sides, the determinant keeps its sign.
        for (int c = 0; c < 3; ++c) out.linear[r][c] = m.m[kAxis[c] * 4 + kAxis[r]];
    }
    out.translation = {m.m[0 * 4 + 3], m.m[2 * 4 + 3], m.m[1 * 4 + 3]};
    return out;
}

void SplitScale(const Affine& a, Affine* scale, Rigid* rigid) {
    const Vec3d row0{a.linear[0][0], a.linear[0][1], a.linear[0][2]};
    const Vec3d row1{a.linear[1][0], a.linear[1][1], a.linear[1][2]};
    const Vec3d r0 = Normalized(row0, {1, 0, 0});
    // What remains of row 1 after removing its part along r0. The zero fallback marks a row that
    // is zero or parallel to r0, which the exact comparison below detects.
    Vec3d r1 = Normalized(row1 - r0 * Dot(row1, r0), {0, 0, 0});
    if (Length(r1) == 0.0) {
        // No second direction: any axis square to the first.
        r1 = Normalized(Cross(r0, std::fabs(r0.x) < 0.9 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0}), {0, 1, 0});
    }
    // Taken from the cross product and not from a's third row, so the rotation never mirrors. A
    // mirror ends up in the scale: diag(1, 1, -1) gives an identity rotation and a scale of
    // diag(1, 1, -1).
    const Vec3d r2 = Cross(r0, r1);
    const Vec3d rows[3] = {r0, r1, r2};
    for (int k = 0; k < 3; ++k) {
        rigid->rows[k][0] = rows[k].x;
        rigid->rows[k][1] = rows[k].y;
        rigid->rows[k][2] = rows[k].z;
    }
    // The whole translation goes to the rigid part, which is applied last; the scale keeps none.
    rigid->position = a.translation;
    // scale = linear x rotation transposed.
    *scale = Affine();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            scale->linear[r][c] = a.linear[r][0] * rigid->rows[c][0] + a.linear[r][1] * rigid->rows[c][1] +
                                  a.linear[r][2] * rigid->rows[c][2];
        }
    }
}

Rigid Relative(const Rigid& child, const Rigid& parent) {
    // local = child x parent^-1: rotation child.rows x parent.rows^T, position
    // (child.position - parent.position) x parent.rows^T.
    Rigid out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Each element is the dot product of a child row and a parent row, which multiplies by
            // the transpose. That equals the inverse only while the parent's rows are unit length
            // and square to each other.
            out.rows[r][c] = child.rows[r][0] * parent.rows[c][0] + child.rows[r][1] * parent.rows[c][1] +
                             child.rows[r][2] * parent.rows[c][2];
        }
    }
    const Vec3d d = child.position - parent.position;
    out.position = {Dot(d, {parent.rows[0][0], parent.rows[0][1], parent.rows[0][2]}),
                    Dot(d, {parent.rows[1][0], parent.rows[1][1], parent.rows[1][2]}),
                    Dot(d, {parent.rows[2][0], parent.rows[2][1], parent.rows[2][2]})};
    return out;
}

Quaternion ToQuaternion(const double r[3][3]) {
    // The inverse of Quaternion::ToMatrix3: row 0 = (1 - 2y² - 2z², 2xy + 2wz, 2xz - 2wy), ...
    double w, x, y, z;
    const double trace = r[0][0] + r[1][1] + r[2][2];
    // For a rotation 1 + trace is 4w², so s is 4w. Near a half turn w approaches zero and dividing
    // by it would lose precision, so the other branches divide by the largest of x, y and z. For
    // diag(1, -1, -1) the trace is -1, and the next branch gets s = 4, x = 1, w = 0.
    if (trace > 0) {
        const double s = std::sqrt(1.0 + trace) * 2;
        w = s / 4;
        x = (r[1][2] - r[2][1]) / s;
        y = (r[2][0] - r[0][2]) / s;
        z = (r[0][1] - r[1][0]) / s;
    } else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
        // The floor keeps the root real and the divisor above zero when the rows are not quite a
        // rotation.
        const double s = std::sqrt(std::fmax(1e-30, 1.0 + r[0][0] - r[1][1] - r[2][2])) * 2;
        w = (r[1][2] - r[2][1]) / s;
        x = s / 4;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] >= r[2][2]) {
        const double s = std::sqrt(std::fmax(1e-30, 1.0 + r[1][1] - r[0][0] - r[2][2])) * 2;
        w = (r[2][0] - r[0][2]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = s / 4;
        z = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = std::sqrt(std::fmax(1e-30, 1.0 + r[2][2] - r[0][0] - r[1][1])) * 2;
        w = (r[0][1] - r[1][0]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = s / 4;
    }
    const double length = std::sqrt(w * w + x * x + y * y + z * z);
    // Written as a negated comparison so that NaN also ends here.
    if (!(length > 0) || !std::isfinite(length)) return Quaternion();
    return {static_cast<float>(w / length), static_cast<float>(x / length), static_cast<float>(y / length),
            static_cast<float>(z / length)};
}

Quaternion CameraStoredRotation(const Vec3d& forwardIn, const Vec3d& upIn) {
    const Vec3d forward = Normalized(forwardIn, {0, -1, 0});
    // upIn need not be square to forward: only its direction around forward counts, and up is
    // rebuilt below from forward and right.
    Vec3d right = Normalized(Cross(upIn, forward), {0, 0, 0});
    // Up was zero or parallel to forward. The 0.9 limit picks a helper axis that is not nearly
    // parallel to forward.
    if (Length(right) == 0.0) right = Normalized(Cross(std::fabs(forward.z) < 0.9 ? Vec3d{0, 0, 1} : Vec3d{0, 1, 0}, forward), {1, 0, 0});
    const Vec3d up = Cross(forward, right);
    const double rows[3][3] = {{right.x, right.y, right.z}, {up.x, up.y, up.z}, {forward.x, forward.y, forward.z}};
    const Quaternion wanted = ToQuaternion(rows);
    // The engine uses stored (x) turn; stored = wanted (x) turn^-1.
    const Quaternion turn = Quaternion::FromAxisAngle(kQuarterTurn, {1.0f, 0.0f, 0.0f});
    // For a unit quaternion the inverse is the conjugate, hence the negated x, y and z.
    return Quaternion::Multiply(wanted, {turn.w, -turn.x, -turn.y, -turn.z});
}

bool IsFinite(const ModelMatrix& m) {
    for (float v : m.m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}


}  // namespace SceneImport
