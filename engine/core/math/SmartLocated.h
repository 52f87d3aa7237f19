/*
 * Implements placement by forwarding to one owned TRSTransform, whose two cached forms are
 * refreshed when a read needs them. Reads and writes therefore share a single state: a matrix
 * stored by setMatrix is what later position, rotation and scale calls see. Calls between members
 * are virtual, so the function a composite goes through decides which overrides take effect.
 */
#pragma once
// A positioned element that keeps its place, rotation and scale in a TRSTransform and answers
// every operation of the interface through it. The composite operations (2D position, move2D,
// setScale2D, setPosition by coordinates) go through the single-axis ones, so an override of
// those is reached by them.

#include "engine/core/math/AbstractLocated.h"
#include "engine/core/math/TRSTransform.h"

namespace Kesto {

class SmartLocated : public AbstractLocated {
public:
    // The identity, then setPosition (0, 0, 0), setScale (1) and setRotation (0, 0, 0) through
    // this class's own operations.
    SmartLocated();

    // The reference points into m_transform. After a scale or rotation setter it shows the old
    // values until getMatrix is called again.
    const Matrix44& getMatrix() override { return m_transform.getMatrix(); }
    void setMatrix(const Matrix44& m) override { m_transform.setMatrix(m); }
    void setTransform(const TRSTransform& transform) override { m_transform.assign(transform); }

    float getX() override { return m_transform.getX(); }
    float getY() override { return m_transform.getY(); }
    float getZ() override { return m_transform.getZ(); }
    Vector3 getPosition() override { return m_transform.getTranslation(); }
    // Uses the virtual getters, so overridden getX and getY shape the 2D result, while getPosition
    // reads m_transform directly.
    Vector2 getPosition2D() override { return {getX(), getY()}; }

    void setX(float x) override { m_transform.setX(x); }
    void setY(float y) override { m_transform.setY(y); }
    void setZ(float z) override { m_transform.setZ(z); }
    void setPosition2D(float x, float y) override {
        setX(x);
        setY(y);
    }
    void setPosition2D(const Vector2& p) override { setPosition2D(p.x, p.y); }
    // Reaches the vector overload, which writes m_transform at once. setX, setY and setZ are not
    // called, so a subclass that reacts to position changes has to override the vector overload as
    // well.
    void setPosition(float x, float y, float z) override { setPosition(Vector3(x, y, z)); }
    void setPosition(const Vector3& p) override { m_transform.setTranslation(p); }

    // Steps are multiplied by that axis's scale and ignore rotation: at scale 2, moveX(3) from x =
    // 1 returns 7.
    float moveX(float distance) override { return m_transform.moveX(distance); }
    float moveY(float distance) override { return m_transform.moveY(distance); }
    float moveZ(float distance) override { return m_transform.moveZ(distance); }
    void move2D(float dx, float dy) override {
        moveX(dx);
        moveY(dy);
    }
    Vector3 translateLocal(float x, float y, float z) override { return m_transform.translateLocal(x, y, z); }
    Vector3 translateLocal(const Vector3& v) override { return m_transform.translateLocal(v); }

    // After setMatrix the angles come from a decomposition, so they can differ from those used to
    // build the matrix; y then falls between -90 and 90.
    float getRotationX() override { return m_transform.getRotationX(); }
    float getRotationY() override { return m_transform.getRotationY(); }
    float getRotationZ() override { return m_transform.getRotationZ(); }
    Vector3 getRotation() override { return m_transform.getRotation(); }
    void setRotationX(float degrees) override { m_transform.setRotationX(degrees); }
    void setRotationY(float degrees) override { m_transform.setRotationY(degrees); }
    void setRotationZ(float degrees) override { m_transform.setRotationZ(degrees); }
    void setRotation(float x, float y, float z) override { m_transform.setRotation(x, y, z); }
    void setRotation(const Vector3& degrees) override { m_transform.setRotation(degrees); }

    float getScaleX() override { return m_transform.getScaleX(); }
    float getScaleY() override { return m_transform.getScaleY(); }
    float getScaleZ() override { return m_transform.getScaleZ(); }
    Vector3 getScale() override { return m_transform.getScale(); }
    void setScaleX(float s) override { m_transform.setScaleX(s); }
    void setScaleY(float s) override { m_transform.setScaleY(s); }
    void setScaleZ(float s) override { m_transform.setScaleZ(s); }
    void setScale2D(float x, float y) override {
        setScaleX(x);
        setScaleY(y);
    }
    void setScale(float x, float y, float z) override { m_transform.setScale(x, y, z); }
    void setScale(const Vector3& s) override { m_transform.setScale(s); }
    void setScale(float uniform) override { m_transform.setScale(uniform); }

    // Changes made through this reference bypass the virtual setters, so overrides in derived
    // classes do not see them.
    TRSTransform& getTransform() { return m_transform; }

protected:
    TRSTransform m_transform;
};

} // namespace Kesto
