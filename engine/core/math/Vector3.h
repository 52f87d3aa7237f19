#pragma once
// 3D vector of floats.

#include <cmath>

namespace Kesto {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float px, float py, float pz) : x(px), y(py), z(pz) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vector3 cross(const Vector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float length() const { return std::sqrt(x * x + y * y + z * z); }

    // Divides by the length; a zero vector stays as it is.
    void normalize() {
        const float len = length();
        if (len != 0.0f) {
            x /= len;
            y /= len;
            z /= len;
        }
    }
    Vector3 normalized() const {
        Vector3 r = *this;
        r.normalize();
        return r;
    }

    // A vector perpendicular to v: (z, 0, -x) in general. For v along the y axis that formula
    // gives zero, so (1, 0, 0) is returned; for v along the x axis, (0, 0, -x).
    static constexpr Vector3 anyPerpendicular(const Vector3& v) {
        if (v.x == 0.0f && v.z == 0.0f) return {1.0f, 0.0f, 0.0f};
        return {v.z, 0.0f, -v.x};
    }
};

inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

} // namespace Kesto
