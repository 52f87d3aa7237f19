#pragma once
// 2D vector of floats, used by sprites, UI, input and the 2D math helpers.

#include <cmath>

#include "engine/core/math/MathConstants.h"

namespace Kesto {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float px, float py) : x(px), y(py) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vector2&) const = default;

    constexpr float dot(const Vector2& o) const { return x * o.x + y * o.y; }
    float length() const { return std::sqrt(x * x + y * y); }

    // Divides by the length; a zero vector stays as it is.
    void normalize() {
        const float len = length();
        if (len != 0.0f) {
            x /= len;
            y /= len;
        }
    }

    // Counter-clockwise rotation by the given degrees.
    Vector2 rotated(float degrees) const {
        const float a = degrees * kDegToRad;
        const float c = std::cos(a), s = std::sin(a);
        return {c * x - s * y, s * x + c * y};
    }
};

inline constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

} // namespace Kesto
