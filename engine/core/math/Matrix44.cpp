/*
 * Implements 4x4 matrix algebra, transform builders and the global record of the world's axis
 * basis. The builders start from the identity or zero and fill in the elements that differ;
 * makeTRS composes several of them into one matrix that scales, rotates, then translates. inverse
 * and determinant share the cofactor helpers and assume nothing about the bottom row, whereas
 * transformPoint and transposed3x3 ignore it. The shared state is the world basis and its mirrored
 * flag, which setWorldAxes replaces together.
 */
#include "engine/core/math/Matrix44.h"

#include <cmath>
#include <cstring>

#include "engine/core/math/MathConstants.h"

namespace Kesto {

Matrix44 Matrix44::zero() {
    Matrix44 r;
    for (float& v : r.m) v = 0.0f;
    return r;
}

Matrix44 Matrix44::operator*(const Matrix44& o) const {
    // The products accumulate into r, so it has to start at zero; a default Matrix44 would add the
    // identity to the result.
    Matrix44 r = zero();
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k) {
            const float a = m[4 * row + k];
            for (int col = 0; col < 4; ++col) r.m[4 * row + col] += a * o.m[4 * k + col];
        }
    return r;
}

// Compares exactly, without tolerance: -0 equals 0, and a matrix holding NaN does not even equal
// itself.
bool Matrix44::operator==(const Matrix44& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

Vector3 Matrix44::transformPoint(const Vector3& p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

Vector3 Matrix44::transformPointProjective(const Vector3& p) const {
    const Vector3 r = transformPoint(p);
    const float w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    // For an affine matrix w is 1 and the division changes nothing; w = 0 gives infinities or NaN.
    return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix44::transformDirection(const Vector3& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

Matrix44 Matrix44::makeTranslation(const Vector3& v) {
    Matrix44 r;
    r.setTranslation(v.x, v.y, v.z);
    return r;
}

Matrix44 Matrix44::makeScale(const Vector3& v) { return makeScaleXYZ(v.x, v.y, v.z); }

Matrix44 Matrix44::makeScaleXYZ(float x, float y, float z) {
    Matrix44 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Matrix44 Matrix44::makeRotationX(float degrees) {
    const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    Matrix44 r;
    r.m[5] = c;
    r.m[6] = -s;
    r.m[9] = s;
    r.m[10] = c;
    return r;
}

Matrix44 Matrix44::makeRotationY(float degrees) {
    const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    Matrix44 r;
    r.m[0] = c;
    r.m[2] = s;
    r.m[8] = -s;
    r.m[10] = c;
    return r;
}

Matrix44 Matrix44::makeRotationZ(float degrees) {
    const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    Matrix44 r;
    r.m[0] = c;
    r.m[1] = -s;
    r.m[4] = s;
    r.m[5] = c;
    return r;
}

Matrix44 Matrix44::makeFromAxes(const Vector3& a, const Vector3& b, const Vector3& c) {
    Matrix44 r;
    const Vector3* cols[3] = {&a, &b, &c};
    for (int col = 0; col < 3; ++col) {
        r.m[col] = cols[col]->x;
        r.m[4 + col] = cols[col]->y;
        r.m[8 + col] = cols[col]->z;
    }
    return r;
}

// With left = 0 and right = 800, m[0] is 0.0025 and m[3] is -1, so x = 0 maps to -1 and x = 800 to
// 1. Depth is negated: z = -nearZ maps to -1 and z = -farZ to 1. The two bounds of each pair must
// differ, since their difference is a divisor.
Matrix44 Matrix44::makeOrtho(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Matrix44 r = zero();
    r.m[0] = 2.0f / (right - left);
    r.m[3] = -(right + left) / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[7] = -(top + bottom) / (top - bottom);
    r.m[10] = -2.0f / (farZ - nearZ);
    r.m[11] = -(farZ + nearZ) / (farZ - nearZ);
    r.m[15] = 1.0f;
    return r;
}

Matrix44 Matrix44::makeTRS(const Vector3& translation, const Vector3& rotationDegrees, const Vector3& scale,
                           bool xyzOrder) {
    const Matrix44 rx = makeRotationX(rotationDegrees.x);
    const Matrix44 ry = makeRotationY(rotationDegrees.y);
    const Matrix44 rz = makeRotationZ(rotationDegrees.z);
    // The rightmost factor reaches a point first: z, y, x when xyzOrder is true and x, y, z
    // otherwise.
    Matrix44 r = xyzOrder ? rx * ry * rz : rz * ry * rx;
    // R * S scales the columns.
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[4 * row + col] *= s[col];
    r.setTranslation(translation.x, translation.y, translation.z);
    return r;
}

void Matrix44::setTranslation(float x, float y, float z) {
    m[3] = x;
    m[7] = y;
    m[11] = z;
}

// Copies bits rather than converting values: 0x3f800000 becomes 1.0f. Unsigned arguments select
// this overload, so a numeric coordinate held in a uint32_t needs a cast to float first.
void Matrix44::setTranslation(uint32_t x, uint32_t y, uint32_t z) {
    std::memcpy(&m[3], &x, 4);
    std::memcpy(&m[7], &y, 4);
    std::memcpy(&m[11], &z, 4);
}

// Lengths are never negative, so the sign of a mirrored matrix is lost here; decompose restores it
// from the determinant.
Vector3 Matrix44::getScale() const {
    return {Vector3(m[0], m[4], m[8]).length(), Vector3(m[1], m[5], m[9]).length(),
            Vector3(m[2], m[6], m[10]).length()};
}

Matrix44 Matrix44::transposed() const {
    Matrix44 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.m[4 * row + col] = m[4 * col + row];
    return r;
}

Matrix44 Matrix44::transposed3x3() const {
    Matrix44 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[4 * row + col] = m[4 * col + row];
    // Undoing p' = R p + t gives p = R^T p' - R^T t, hence the rotated and negated offset. Scale
    // in the 3x3 part breaks this, because the transpose is then no longer the inverse.
    const Vector3 t = r.transformDirection(getTranslation());
    r.setTranslation(-t.x, -t.y, -t.z);
    return r;
}

namespace {

// Determinant of the 3x3 matrix left when row r and column c are removed.
float minor3(const float* m, int r, int c) {
    float s[9];
    int n = 0;
    for (int row = 0; row < 4; ++row) {
        if (row == r) continue;
        for (int col = 0; col < 4; ++col)
            if (col != c) s[n++] = m[4 * row + col];
    }
    return s[0] * (s[4] * s[8] - s[5] * s[7]) - s[1] * (s[3] * s[8] - s[5] * s[6]) +
           s[2] * (s[3] * s[7] - s[4] * s[6]);
}

// Signs alternate like a chessboard, with element (0, 0) positive.
float cofactor(const float* m, int r, int c) {
    const float v = minor3(m, r, c);
    return ((r + c) & 1) ? -v : v;
}

} // namespace

float Matrix44::determinant() const {
    float det = 0.0f;
    for (int col = 0; col < 4; ++col) det += m[col] * cofactor(m, 0, col);
    return det;
}

Matrix44 Matrix44::inverse() const {
    const float invDet = 1.0f / determinant();
    Matrix44 r;
    // The inverse is the transposed cofactor matrix over the determinant.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.m[4 * col + row] = cofactor(m, row, col) * invDet;
    return r;
}

namespace {

Matrix44 g_worldAxes;
bool g_worldMirrored = false;

Vector3 axisFromCode(int code) {
    switch (code) {
    case 0: return {1, 0, 0};
    case 1: return {-1, 0, 0};
    case 2: return {0, 1, 0};
    case 3: return {0, -1, 0};
    case 4: return {0, 0, 1};
    case 5: return {0, 0, -1};
    default: return {0, 0, 0};
    }
}

} // namespace

const Matrix44& getWorldAxes() { return g_worldAxes; }
bool isWorldMirrored() { return g_worldMirrored; }

// Codes 0, 2, 4 give the identity. Codes 0, 2, 5 give determinant -1, so the basis counts as
// mirrored. A repeated axis or an unknown code gives determinant 0, which also sets the flag
// because the test is <= 0.
void setWorldAxes(int i, int j, int k) {
    g_worldAxes = Matrix44::makeFromAxes(axisFromCode(i), axisFromCode(j), axisFromCode(k));
    g_worldMirrored = g_worldAxes.determinant() <= 0.0f;
}

} // namespace Kesto
