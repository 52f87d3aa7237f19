/*
 * Gives callers one way to read and change a placement without knowing how it is stored. The same
 * state is reachable by axis, as a 2D pair, as a vector or as a whole matrix, so an implementation
 * has to keep these views in agreement. The set calls replace a value, while the move and
 * translate calls add to the current position and return the result, except move2D, which returns
 * nothing.
 */
#pragma once
// The interface of anything placed, turned and scaled in 3D and moved through one common set of
// virtual operations.

#include "engine/core/math/Matrix44.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace Kesto {

// A forward declaration is enough because the type appears here only as a reference.
class TRSTransform;

class Located {
public:
    virtual ~Located() = default;

    // The getters are not const, which lets an implementation bring a cached form up to date on
    // read.
    virtual const Matrix44& getMatrix() = 0;
    virtual void setMatrix(const Matrix44& m) = 0;
    virtual void setTransform(const TRSTransform& transform) = 0;

    virtual float getX() = 0;
    virtual float getY() = 0;
    virtual float getZ() = 0;
    virtual Vector3 getPosition() = 0;
    virtual Vector2 getPosition2D() = 0;

    virtual void setX(float x) = 0;
    virtual void setY(float y) = 0;
    virtual void setZ(float z) = 0;
    virtual void setPosition2D(float x, float y) = 0;
    virtual void setPosition2D(const Vector2& p) = 0;
    // A derived class that overrides just one of these overloads hides the other by name.
    virtual void setPosition(float x, float y, float z) = 0;
    virtual void setPosition(const Vector3& p) = 0;

    virtual float moveX(float distance) = 0;
    virtual float moveY(float distance) = 0;
    virtual float moveZ(float distance) = 0;
    virtual void move2D(float dx, float dy) = 0;
    virtual Vector3 translateLocal(float x, float y, float z) = 0;
    virtual Vector3 translateLocal(const Vector3& v) = 0;

    virtual float getRotationX() = 0;
    virtual float getRotationY() = 0;
    virtual float getRotationZ() = 0;
    virtual Vector3 getRotation() = 0;
    virtual void setRotationX(float degrees) = 0;
    virtual void setRotationY(float degrees) = 0;
    virtual void setRotationZ(float degrees) = 0;
    virtual void setRotation(float x, float y, float z) = 0;
    virtual void setRotation(const Vector3& degrees) = 0;

    virtual float getScaleX() = 0;
    virtual float getScaleY() = 0;
    virtual float getScaleZ() = 0;
    virtual Vector3 getScale() = 0;
    virtual void setScaleX(float s) = 0;
    virtual void setScaleY(float s) = 0;
    virtual void setScaleZ(float s) = 0;
    virtual void setScale2D(float x, float y) = 0;
    virtual void setScale(float x, float y, float z) = 0;
    virtual void setScale(const Vector3& s) = 0;
    virtual void setScale(float uniform) = 0;
};

} // namespace Kesto
