#pragma once
// The transformer-target operations of an element whose state is one matrix (a particle's state,
// a bone's state): moves, turns and scales along the matrix's own axes, and the angle and scales
// read back from it. Angles are in degrees.

#include "engine/core/math/Matrix44.h"
#include "engine/core/math/TRSTransform.h"

#include <cmath>

namespace Kesto {
namespace MatrixTarget {

constexpr float kDegreesToRadians = 0.017453292f;

inline TransformComponents decomposed(const Matrix44& m) {
    TransformComponents c;
    decompose(c, m, true, false);
    return c;
}

inline float columnLength(const Matrix44& m, int column) {
    return std::sqrt(m[column] * m[column] + m[4 + column] * m[4 + column] + m[8 + column] * m[8 + column]);
}

inline void scaleColumn(Matrix44& m, int column, float factor) {
    if (factor == 1.0f) return;
    m[column] *= factor;
    m[4 + column] *= factor;
    m[8 + column] *= factor;
}

// Moves by (x, y, z) along the matrix's own axes.
inline void translate(Matrix44& m, float x, float y, float z) {
    const float d[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0f) continue;
        m[3] += d[axis] * m[axis];
        m[7] += d[axis] * m[4 + axis];
        m[11] += d[axis] * m[8 + axis];
    }
}

// Turns about the matrix's own z axis.
inline void rotateZ(Matrix44& m, float angle) {
    if (angle == 0.0f) return;
    const float c = std::cos(angle * kDegreesToRadians), s = std::sin(angle * kDegreesToRadians);
    for (int row = 0; row < 3; ++row) {
        const float a = m[4 * row], b = m[4 * row + 1];
        m[4 * row] = c * a + s * b;
        m[4 * row + 1] = -s * a + c * b;
    }
}

inline void cancelRotations(Matrix44& m) {
    TransformComponents c = decomposed(m);
    c.rotation = Vector3();
    m = c.toMatrix();
}

inline void setAngleZ(Matrix44& m, float angle) {
    TransformComponents c = decomposed(m);
    c.rotation.z = angle;
    m = c.toMatrix();
}

inline float angleZ(const Matrix44& m) { return decomposed(m).rotation.z; }

// The axis column scaled to the given length (a zero-length column stays as it is).
inline void setColumnLength(Matrix44& m, int column, float length) {
    const float current = columnLength(m, column);
    if (current != 0.0f) scaleColumn(m, column, length / current);
}

} // namespace MatrixTarget
} // namespace Kesto
