#pragma once
// 4x4 float matrix. Row-major storage (element 4 * row + column); points and directions are
// column vectors multiplied on the right (p' = M * p), so the translation sits in elements 3, 7
// and 11 and a product A * B applies B first. Rotations are right-handed, positive angles
// counter-clockwise, and every angle is given in degrees.

#include <cstdint>

#include "engine/core/math/Vector3.h"

namespace Kesto {

struct Matrix44 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr Matrix44() = default;

    static Matrix44 identity() { return Matrix44(); }
    static Matrix44 zero();

    float& at(int row, int column) { return m[4 * row + column]; }
    float at(int row, int column) const { return m[4 * row + column]; }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    Matrix44 operator*(const Matrix44& o) const;
    bool operator==(const Matrix44& o) const;

    // p' = M * (p, 1), ignoring the bottom row.
    Vector3 transformPoint(const Vector3& p) const;
    // p' = M * (p, 1) divided by its w.
    Vector3 transformPointProjective(const Vector3& p) const;
    // The 3x3 part times v.
    Vector3 transformDirection(const Vector3& v) const;

    static Matrix44 makeTranslation(const Vector3& v);
    static Matrix44 makeScale(const Vector3& v);
    static Matrix44 makeScaleXYZ(float x, float y, float z);
    static Matrix44 makeRotationX(float degrees);
    static Matrix44 makeRotationY(float degrees);
    static Matrix44 makeRotationZ(float degrees);
    // Columns 0, 1 and 2 are a, b and c; no translation.
    static Matrix44 makeFromAxes(const Vector3& a, const Vector3& b, const Vector3& c);
    // Orthographic projection mapping depth to -1..1.
    static Matrix44 makeOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);
    // T * R * S with R = Rz * Ry * Rx when xyzOrder is false and R = Rx * Ry * Rz when it is true.
    static Matrix44 makeTRS(const Vector3& translation, const Vector3& rotationDegrees, const Vector3& scale,
                            bool xyzOrder);

    void setTranslation(float x, float y, float z);
    // The same from raw 32-bit patterns, as read from binary data.
    void setTranslation(uint32_t x, uint32_t y, uint32_t z);
    Vector3 getTranslation() const { return {m[3], m[7], m[11]}; }
    // Lengths of columns 0, 1 and 2 (rows 0 to 2).
    Vector3 getScale() const;

    Matrix44 transposed() const;
    // Inverse of a rigid transform: the 3x3 part transposed, translation -(R^T t).
    Matrix44 transposed3x3() const;
    // General inverse by cofactors; a singular matrix gives infinities or NaN.
    Matrix44 inverse() const;
    float determinant() const;
};

// The world axes as seen by 3D code: columns 0 to 2 of a global matrix (identity until set) and
// whether that basis is mirrored.
const Matrix44& getWorldAxes();
bool isWorldMirrored();
// Axis codes: 0 = +x, 1 = -x, 2 = +y, 3 = -y, 4 = +z, 5 = -z; any other code is the zero vector.
void setWorldAxes(int i, int j, int k);

} // namespace Kesto
