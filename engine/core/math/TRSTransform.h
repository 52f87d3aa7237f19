#pragma once
// A 3D transform kept as components (translation, rotation in degrees, scale) and as a matrix at
// once; each form is rebuilt from the other only when it is stale.

#include "engine/core/math/Matrix44.h"

namespace Kesto {

struct TransformComponents {
    Vector3 translation;
    Vector3 rotation; // degrees
    Vector3 scale{1.0f, 1.0f, 1.0f};
    // true: rotation composed Rx * Ry * Rz; false: Rz * Ry * Rx.
    bool xyzOrder = true;

    Matrix44 toMatrix() const { return Matrix44::makeTRS(translation, rotation, scale, xyzOrder); }
};

// Splits m into translation, Euler angles and scale. A mirrored matrix puts the sign on the x scale.
// firstSolution false picks the other angle triple describing the same rotation (y' = 180 - y).
// At a pitch of +-90 degrees about y (gimbal lock) the x angle is set to 0 and the whole remaining
// rotation goes to z.
void decompose(TransformComponents& out, const Matrix44& m, bool firstSolution, bool xyzOrder);

class TRSTransform {
public:
    TRSTransform() = default;

    // Copies the other's components; the matrix becomes stale.
    void assign(const TRSTransform& other);
    // Stores m; the components become stale.
    void setMatrix(const Matrix44& m);
    const Matrix44& getMatrix();

    float getX() const { return m_componentsValid ? m_components.translation.x : m_matrix[3]; }
    float getY() const { return m_componentsValid ? m_components.translation.y : m_matrix[7]; }
    float getZ() const { return m_componentsValid ? m_components.translation.z : m_matrix[11]; }
    Vector3 getTranslation() const { return {getX(), getY(), getZ()}; }

    // Written into every valid form; no flag changes.
    void setX(float x);
    void setY(float y);
    void setZ(float z);
    void setTranslation(float x, float y, float z);
    void setTranslation(const Vector3& v) { setTranslation(v.x, v.y, v.z); }

    // Moves along one axis by scale on that axis times the distance; returns the new coordinate.
    float moveX(float distance) { return moveAxis(0, distance); }
    float moveY(float distance) { return moveAxis(1, distance); }
    float moveZ(float distance) { return moveAxis(2, distance); }
    // Moves by the matrix's 3x3 part times v; returns the new position.
    Vector3 translateLocal(const Vector3& v);
    Vector3 translateLocal(float x, float y, float z) { return translateLocal(Vector3(x, y, z)); }

    Vector3 getScale();
    float getScaleX() { return getScale().x; }
    float getScaleY() { return getScale().y; }
    float getScaleZ() { return getScale().z; }
    Vector3 getRotation();
    float getRotationX() { return getRotation().x; }
    float getRotationY() { return getRotation().y; }
    float getRotationZ() { return getRotation().z; }

    // The matrix becomes stale.
    void setScaleX(float v);
    void setScaleY(float v);
    void setScaleZ(float v);
    void setScale(float x, float y, float z);
    void setScale(const Vector3& v) { setScale(v.x, v.y, v.z); }
    void setScale(float uniform) { setScale(uniform, uniform, uniform); }
    void setRotationX(float degrees);
    void setRotationY(float degrees);
    void setRotationZ(float degrees);
    void setRotation(float x, float y, float z);
    void setRotation(const Vector3& v) { setRotation(v.x, v.y, v.z); }

    bool areComponentsValid() const { return m_componentsValid; }
    bool isMatrixValid() const { return m_matrixValid; }
    const TransformComponents& getComponents() {
        makeComponentsValid();
        return m_components;
    }

private:
    void makeComponentsValid();
    void makeMatrixValid();
    float moveAxis(int axis, float distance);
    // Write access to the components for scale and rotation setters.
    TransformComponents& editComponents();

    TransformComponents m_components;
    bool m_componentsValid = true;
    Matrix44 m_matrix;
    bool m_matrixValid = true;
};

} // namespace Kesto
