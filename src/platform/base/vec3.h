#pragma once
// The one 3-vector of every layer: three packed fields and nothing else, so that a vector is
// 12 bytes of float (or 24 of double) wherever files, caches and the model hand-off store them
// as plain bytes. Vec3 is the engine's float vector; Vec3d carries the model import's double
// precision. The operations are free functions on either.

#include <cmath>
#include <type_traits>

template <typename T>
struct Vec3T {
    T x = 0;
    T y = 0;
    T z = 0;
};

using Vec3 = Vec3T<float>;
using Vec3d = Vec3T<double>;

static_assert(sizeof(Vec3) == 3 * sizeof(float) && std::is_trivially_copyable_v<Vec3>,
              "stored vectors are three packed floats");
static_assert(sizeof(Vec3d) == 3 * sizeof(double) && std::is_trivially_copyable_v<Vec3d>);

// The scalar is not deduced, so that v * 0.5 scales a float vector too.
template <typename T>
constexpr Vec3T<T> operator+(const Vec3T<T>& a, const Vec3T<T>& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <typename T>
constexpr Vec3T<T> operator-(const Vec3T<T>& a, const Vec3T<T>& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <typename T>
constexpr Vec3T<T> operator*(const Vec3T<T>& a, std::type_identity_t<T> s) {
    return {a.x * s, a.y * s, a.z * s};
}

template <typename T>
constexpr T Dot(const Vec3T<T>& a, const Vec3T<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <typename T>
constexpr Vec3T<T> Cross(const Vec3T<T>& a, const Vec3T<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <typename T>
T Length(const Vec3T<T>& a) {
    return std::sqrt(Dot(a, a));
}

// a scaled to length 1 (by the reciprocal of its length, one division per vector); a itself
// when it has no length.
template <typename T>
Vec3T<T> Normalized(const Vec3T<T>& a) {
    const T length2 = Dot(a, a);
    if (length2 <= T(0)) return a;
    return a * (T(1) / std::sqrt(length2));
}

template <typename T>
bool IsFinite(const Vec3T<T>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
