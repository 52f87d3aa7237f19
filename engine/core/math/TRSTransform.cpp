/*
 * Keeps a transform in two forms, components and matrix, and converts between them lazily with
 * decompose and Matrix44::makeTRS. Two flags say which forms are current, and at least one is set
 * after every operation; the read paths depend on this. Translation writes update each current
 * form in place, whereas scale and rotation writes edit the components and drop the matrix. Both
 * conversions use the Rx * Ry * Rz order, so a rebuilt matrix matches the angles taken from the
 * old one.
 */
#include "engine/core/math/TRSTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/MathConstants.h"

namespace Kesto {

void decompose(TransformComponents& out, const Matrix44& m, bool firstSolution, bool xyzOrder) {
    out.translation = m.getTranslation();
    out.xyzOrder = xyzOrder;

    Vector3 scale = m.getScale();
    // Negating one column's scale is enough to leave a proper rotation after the divisions. Scale
    // (2, -3, 4) has determinant -24 and comes out as (-2, 3, 4) with a half turn about z.
    if (m.determinant() < 0.0f) scale.x = -scale.x;
    out.scale = scale;

    float r00 = m[0], r01 = m[1], r02 = m[2];
    float r10 = m[4], r11 = m[5], r12 = m[6];
    float r20 = m[8], r21 = m[9], r22 = m[10];
    // A zero scale leaves its column as it is, since dividing zero by zero would give NaN.
    if (scale.x != 0.0f) {
        r00 /= scale.x;
        r10 /= scale.x;
        r20 /= scale.x;
    }
    if (scale.y != 0.0f) {
        r01 /= scale.y;
        r11 /= scale.y;
        r21 /= scale.y;
    }
    if (scale.z != 0.0f) {
        r02 /= scale.z;
        r12 /= scale.z;
        r22 /= scale.z;
    }

    // Rounding can push a unit element past 1; asin would answer NaN there.
    const float sinB = std::clamp(xyzOrder ? r02 : -r20, -1.0f, 1.0f);
    float b = std::asin(sinB);
    // This makes cos(b) negative: 30 degrees becomes 150, and dividing by c below then shifts x
    // and z by half a turn to compensate.
    if (!firstSolution) b = kPi - b;
    const float c = std::cos(b);
    float x, z;
    if (std::fabs(c) < 1e-6f) {
        // Gimbal lock: x and z turn about the same axis; keep x at 0.
        x = 0.0f;
        z = xyzOrder ? std::atan2(r10, r11) : std::atan2(-r01, r11);
    } else if (xyzOrder) {
        z = std::atan2(-r01 / c, r00 / c);
        x = std::atan2(-r12 / c, r22 / c);
    } else {
        z = std::atan2(r10 / c, r00 / c);
        x = std::atan2(r21 / c, r22 / c);
    }
    out.rotation = Vector3(x * kRadToDeg, b * kRadToDeg, z * kRadToDeg);
}

void TRSTransform::assign(const TRSTransform& other) {
    m_components = other.m_components;
    m_componentsValid = true;
    m_matrixValid = false;
}

void TRSTransform::setMatrix(const Matrix44& m) {
    m_matrix = m;
    m_matrixValid = true;
    m_componentsValid = false;
}

const Matrix44& TRSTransform::getMatrix() {
    makeMatrixValid();
    return m_matrix;
}

void TRSTransform::makeComponentsValid() {
    if (m_componentsValid || !m_matrixValid) return;
    decompose(m_components, m_matrix, true, true);
    m_componentsValid = true;
}

void TRSTransform::makeMatrixValid() {
    if (m_matrixValid || !m_componentsValid) return;
    m_matrix = Matrix44::makeTRS(m_components.translation, m_components.rotation, m_components.scale, true);
    m_matrixValid = true;
}

void TRSTransform::setTranslation(float x, float y, float z) {
    if (m_componentsValid) m_components.translation = {x, y, z};
    // Patching the matrix in place keeps any shear that a rebuild from components would lose.
    if (m_matrixValid) m_matrix.setTranslation(x, y, z);
}

void TRSTransform::setX(float x) { setTranslation(x, getY(), getZ()); }
void TRSTransform::setY(float y) { setTranslation(getX(), y, getZ()); }
void TRSTransform::setZ(float z) { setTranslation(getX(), getY(), z); }

float TRSTransform::moveAxis(int axis, float distance) {
    // The scale is read straight from m_components below, so it has to be current first.
    makeComponentsValid();
    Vector3 t = getTranslation();
    const Vector3& s = m_components.scale;
    float* coords[3] = {&t.x, &t.y, &t.z};
    const float scales[3] = {s.x, s.y, s.z};
    *coords[axis] += scales[axis] * distance;
    setTranslation(t);
    return *coords[axis];
}

Vector3 TRSTransform::translateLocal(const Vector3& v) {
    makeMatrixValid();
    // Rotation and scale both act on v: with a 90 degree z rotation and scale 2, (1, 0, 0) moves
    // the position by about 2 along y.
    const Vector3 moved = getTranslation() + m_matrix.transformDirection(v);
    setTranslation(moved);
    return moved;
}

Vector3 TRSTransform::getScale() {
    makeComponentsValid();
    return m_components.scale;
}

Vector3 TRSTransform::getRotation() {
    makeComponentsValid();
    return m_components.rotation;
}

// The refresh has to come before the matrix flag is cleared. In the other order a stale component
// set would have no valid matrix to decompose, and the fields the caller does not write would keep
// outdated values.
TransformComponents& TRSTransform::editComponents() {
    makeComponentsValid();
    m_matrixValid = false;
    return m_components;
}

void TRSTransform::setScaleX(float v) { editComponents().scale.x = v; }
void TRSTransform::setScaleY(float v) { editComponents().scale.y = v; }
void TRSTransform::setScaleZ(float v) { editComponents().scale.z = v; }
void TRSTransform::setScale(float x, float y, float z) { editComponents().scale = {x, y, z}; }
void TRSTransform::setRotationX(float degrees) { editComponents().rotation.x = degrees; }
void TRSTransform::setRotationY(float degrees) { editComponents().rotation.y = degrees; }
void TRSTransform::setRotationZ(float degrees) { editComponents().rotation.z = degrees; }
void TRSTransform::setRotation(float x, float y, float z) { editComponents().rotation = {x, y, z}; }

} // namespace Kesto
