/*
 * Works out a node's local matrix at a moment of an animation. ChannelsOfNodes pairs nodes with
 * channels by name, and LocalAt then splits the node's own matrix into translation, rotation and
 * scale, replaces the parts that have keys and puts the matrix together again. Times are in the
 * same unit as the keys' own times. The arithmetic is done in double and goes back to float only
 * in Compose.
 */
#include "scene/import_animation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace SceneImport {

namespace {

struct Parts {
    double t[3];
    double q[4];  // w, x, y, z
    double s[3];
};

// Column-vector rotation matrix of a unit quaternion (w, x, y, z).
void RotationMatrix(const double q[4], double r[3][3]) {
    // A quarter turn about z has w = z = 0.7071, which gives r[0][0] = 0 and r[1][0] = 1, so x
    // turns onto y.
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    r[0][0] = 1 - 2 * (y * y + z * z);
    r[0][1] = 2 * (x * y - w * z);
    r[0][2] = 2 * (x * z + w * y);
    r[1][0] = 2 * (x * y + w * z);
    r[1][1] = 1 - 2 * (x * x + z * z);
    r[1][2] = 2 * (y * z - w * x);
    r[2][0] = 2 * (x * z - w * y);
    r[2][1] = 2 * (y * z + w * x);
    r[2][2] = 1 - 2 * (x * x + y * y);
}

// Each branch divides by four times a quaternion component picked to be large, so the division
// stays accurate. The identity has trace 3, s = 4 and w = 1; a half turn about z has trace -1 and
// takes the last branch with s = 4, z = 1 and w = 0. The 1e-30 floor keeps the root real and s
// above zero when rounding pushes the sum to 0 or below.
void QuaternionOf(const double r[3][3], double q[4]) {
    const double trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        q[0] = s / 4;
        q[1] = (r[2][1] - r[1][2]) / s;
        q[2] = (r[0][2] - r[2][0]) / s;
        q[3] = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
        const double s = std::sqrt(std::fmax(1e-30, 1.0 + r[0][0] - r[1][1] - r[2][2])) * 2;
        q[0] = (r[2][1] - r[1][2]) / s;
        q[1] = s / 4;
        q[2] = (r[0][1] + r[1][0]) / s;
        q[3] = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] >= r[2][2]) {
        const double s = std::sqrt(std::fmax(1e-30, 1.0 + r[1][1] - r[0][0] - r[2][2])) * 2;
        q[0] = (r[0][2] - r[2][0]) / s;
        q[1] = (r[0][1] + r[1][0]) / s;
        q[2] = s / 4;
        q[3] = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = std::sqrt(std::fmax(1e-30, 1.0 + r[2][2] - r[0][0] - r[1][1])) * 2;
        q[0] = (r[1][0] - r[0][1]) / s;
        q[1] = (r[0][2] + r[2][0]) / s;
        q[2] = (r[1][2] + r[2][1]) / s;
        q[3] = s / 4;
    }
}

// translation x rotation x scaling, the split the keys are given in.
Parts Decompose(const ModelMatrix& m) {
    Parts p{};
    double r[3][3];
    for (int c = 0; c < 3; ++c) {
        // The length of a column is the scale along that axis, since scaling is applied before
        // rotation. A column of length 0 is replaced by the identity's to avoid dividing by 0.
        const double length = std::sqrt(m.m[c] * m.m[c] + m.m[4 + c] * m.m[4 + c] + m.m[8 + c] * m.m[8 + c]);
        p.s[c] = length;
        for (int row = 0; row < 3; ++row) r[row][c] = length > 0 ? m.m[row * 4 + c] / length : (row == c ? 1 : 0);
        p.t[c] = m.m[c * 4 + 3];
    }
    const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                       r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                       r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    // A quaternion cannot hold a mirror, so the sign moves into the x scale. For diag(1, -2, 3)
    // the scale becomes (-1, 2, 3) and the rotation diag(-1, -1, 1), whose product is the same
    // matrix.
    if (det < 0) {
        p.s[0] = -p.s[0];
        for (int row = 0; row < 3; ++row) r[row][0] = -r[row][0];
    }
    QuaternionOf(r, p.q);
    return p;
}

ModelMatrix Compose(const Parts& p) {
    // Blended keys need not have unit length, and RotationMatrix relies on it. A quaternion of
    // length 0 becomes the identity.
    double length = std::sqrt(p.q[0] * p.q[0] + p.q[1] * p.q[1] + p.q[2] * p.q[2] + p.q[3] * p.q[3]);
    const double q[4] = {length > 0 ? p.q[0] / length : 1, length > 0 ? p.q[1] / length : 0,
                         length > 0 ? p.q[2] / length : 0, length > 0 ? p.q[3] / length : 0};
    double r[3][3];
    RotationMatrix(q, r);
    ModelMatrix m{};
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) m.m[row * 4 + c] = static_cast<float>(r[row][c] * p.s[c]);
        m.m[row * 4 + 3] = static_cast<float>(p.t[row]);
    }
    m.m[15] = 1.0f;
    return m;
}

// The two keys around `ticks` and the blend between them; keys are taken in time order.
template <typename Key>
void Around(const std::vector<Key>& keys, double ticks, size_t* a, size_t* b, double* s) {
    // Needs at least one key, which LocalAt makes sure of. With keys at 0, 10 and 20, ticks 15
    // gives a = 1, b = 2 and s = 0.5, and ticks 10 gives the same pair with s = 0. Before the
    // first key or from the last one on, that key is held.
    const auto later = std::upper_bound(keys.begin(), keys.end(), ticks,
                                        [](double t, const Key& key) { return t < key.time; });
    if (later == keys.begin()) {
        *a = *b = 0;
        *s = 0;
        return;
    }
    if (later == keys.end()) {
        *a = *b = keys.size() - 1;
        *s = 0;
        return;
    }
    *b = static_cast<size_t>(later - keys.begin());
    *a = *b - 1;
    const double span = keys[*b].time - keys[*a].time;
    *s = span > 0 ? (ticks - keys[*a].time) / span : 0;
}

void Blend(const std::vector<ModelVecKey>& keys, double ticks, double out[3]) {
    size_t a, b;
    double s;
    Around(keys, ticks, &a, &b, &s);
    const Vec3& p = keys[a].value;
    const Vec3& q = keys[b].value;
    out[0] = p.x + (q.x - p.x) * s;
    out[1] = p.y + (q.y - p.y) * s;
    out[2] = p.z + (q.z - p.z) * s;
}

void Slerp(const std::vector<ModelQuatKey>& keys, double ticks, double out[4]) {
    size_t a, b;
    double s;
    Around(keys, ticks, &a, &b, &s);
    const ModelQuat& p = keys[a].value;
    ModelQuat q = keys[b].value;
    double d = p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z;
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (d < 0) {
        d = -d;
        q = {-q.w, -q.x, -q.y, -q.z};
    }
    double ka = 1 - s, kb = s;
    // Nearly equal rotations keep the linear weights, because the sine in the divisor would
    // approach 0. For keys a quarter turn apart d is 0.7071 and the angle 45 degrees, so s = 0.5
    // gives both weights as 0.5412.
    if (d < 0.9995) {
        const double angle = std::acos(std::fmin(d, 1.0));
        const double sine = std::sin(angle);
        ka = std::sin((1 - s) * angle) / sine;
        kb = std::sin(s * angle) / sine;
    }
    out[0] = p.w * ka + q.w * kb;
    out[1] = p.x * ka + q.x * kb;
    out[2] = p.y * ka + q.y * kb;
    out[3] = p.z * ka + q.z * kb;
}

}  // namespace

std::vector<int> ChannelsOfNodes(const Model& model, const ModelAnimation& animation) {
    std::unordered_map<std::string, int> byName;
    // emplace keeps the first channel when several carry the same node name.
    for (size_t c = 0; c < animation.channels.size(); ++c) byName.emplace(animation.channels[c].node, static_cast<int>(c));
    // Nodes that find no channel stay at -1.
    std::vector<int> channels(model.nodes.size(), -1);
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        const auto found = byName.find(model.nodes[n].name);
        if (found != byName.end()) {
            channels[n] = found->second;
            byName.erase(found);  // one node per channel: the first of that name
        }
    }
    return channels;
}

ModelMatrix LocalAt(const ModelNode& node, const ModelChannel* channel, double ticks) {
    // An unanimated node gets its matrix back exactly, without the rounding of a split and
    // rebuild.
    if (!channel) return node.transform;
    Parts p = Decompose(node.transform);
    // A part without keys keeps the value from the node's own matrix, so a channel with only
    // rotations leaves the node's position and scale in place.
    if (!channel->positions.empty()) Blend(channel->positions, ticks, p.t);
    if (!channel->rotations.empty()) Slerp(channel->rotations, ticks, p.q);
    if (!channel->scalings.empty()) Blend(channel->scalings, ticks, p.s);
    return Compose(p);
}

}  // namespace SceneImport
