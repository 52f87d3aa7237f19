/*
 * Colour, saved states, the model-view matrix and the projection set through the wrapper land in
 * the wrapped object and are read back from there; the inherited members of the same meaning are
 * not changed by those calls. An operation without an override runs Graphic's body on this object,
 * and any virtual call that body makes comes back through the overrides here. Graphic's
 * non-virtual getters, such as getBlendMode and getStateDepth, cannot be redirected and read the
 * wrapper's own members, so call them on getWrapped() to see forwarded state.
 */
#pragma once
// A Graphic that forwards its operations to another Graphic (not owned). Its own Graphic part
// serves the operations it keeps: the texture matrix, the scissor, blend-state application and
// 32-bit indexed drawing. The base of the sprite batcher.

#include "engine/graphics/Graphic.h"

namespace Kesto {

class GraphicWrapper : public Graphic {
public:
    // The pointer must not be null and must outlive the wrapper, since the forwarding calls use it
    // unchecked. It may point to another wrapper: the calls are virtual and pass down the chain.
    explicit GraphicWrapper(Graphic* wrapped) : m_wrapped(wrapped) {}

    Graphic* getWrapped() const { return m_wrapped; }

    void setClearOnBeginPaint(bool clear) override { m_wrapped->setClearOnBeginPaint(clear); }
    void setUserFlagA(bool flag) override { m_wrapped->setUserFlagA(flag); }
    void clear(const Color4& color, uint32_t flags, bool depth, bool stencil) override {
        m_wrapped->clear(color, flags, depth, stencil);
    }
    void extensionHookA() override { m_wrapped->extensionHookA(); }
    void extensionHookB() override { m_wrapped->extensionHookB(); }
    void beginPaint() override { m_wrapped->beginPaint(); }
    void endPaint() override { m_wrapped->endPaint(); }
    bool getUserFlagB() override { return m_wrapped->getUserFlagB(); }
    void setUserFlagB(bool flag) override { m_wrapped->setUserFlagB(flag); }
    void emptyHookB(void* a, void* b, void* c) override { m_wrapped->emptyHookB(a, b, c); }
    float getRed() override { return m_wrapped->getRed(); }
    float getBlue() override { return m_wrapped->getBlue(); }
    float getGreen() override { return m_wrapped->getGreen(); }
    float getAlpha() override { return m_wrapped->getAlpha(); }
    Color4 getColor() override { return m_wrapped->getColor(); }
    void setUserPointer(void* pointer) override { m_wrapped->setUserPointer(pointer); }
    void* getUserPointer() override { return m_wrapped->getUserPointer(); }
    int32_t getUserValue() override { return m_wrapped->getUserValue(); }
    void setUserValue(int32_t value) override { m_wrapped->setUserValue(value); }
    void multiplyAlpha(float factor) override { m_wrapped->multiplyAlpha(factor); }
    // The setter and getter are forwarded as a pair; with only one of them redirected, a time set
    // through the wrapper would not be the time read back.
    void setPaintTime(int64_t time) override { m_wrapped->setPaintTime(time); }
    int64_t getPaintTime() override { return m_wrapped->getPaintTime(); }
    void setAlpha(float alpha) override { m_wrapped->setAlpha(alpha); }
    void multiplyColor(float r, float g, float b) override { m_wrapped->multiplyColor(r, g, b); }
    void multiplyRGB(float r, float g, float b) override { m_wrapped->multiplyRGB(r, g, b); }
    void setColor(float r, float g, float b) override { m_wrapped->setColor(r, g, b); }
    void setAdditive(bool additive) override { m_wrapped->setAdditive(additive); }
    // Afterwards getBlendMode on the wrapper still gives the wrapper's own mode, because it is not
    // virtual. That is why isAdditive asks the wrapped graphic.
    void setBlendMode(int32_t mode) override { m_wrapped->setBlendMode(mode); }
    void pushState() override { m_wrapped->pushState(); }
    void popState() override { m_wrapped->popState(); }
    // Both overloads are overridden, here and for scale, because declaring just one would hide the
    // other from callers that hold a GraphicWrapper. pushMatrix and popMatrix are not virtual and
    // work on this object's own stack, so bracket forwarded transforms with getWrapped()'s
    // versions.
    void translate(float x, float y, float z) override { m_wrapped->translate(x, y, z); }
    void translate(const Vector3& v) override { m_wrapped->translate(v); }
    void scale(float x, float y, float z) override { m_wrapped->scale(x, y, z); }
    void scale(const Vector3& v) override { m_wrapped->scale(v); }
    void rotateX(float degrees) override { m_wrapped->rotateX(degrees); }
    void rotateY(float degrees) override { m_wrapped->rotateY(degrees); }
    void rotateZ(float degrees) override { m_wrapped->rotateZ(degrees); }
    void multMatrix(const Matrix44& m) override { m_wrapped->multMatrix(m); }
    void loadMatrix(const Matrix44& m) override { m_wrapped->loadMatrix(m); }
    void setProjection(const Matrix44& m) override { m_wrapped->setProjection(m); }
    Matrix44 getMatrix() override { return m_wrapped->getMatrix(); }
    Matrix44 getProjection() override { return m_wrapped->getProjection(); }
    Matrix44 getInverseMatrix() override { return m_wrapped->getInverseMatrix(); }
    Matrix44 getInverseRotation() override { return m_wrapped->getInverseRotation(); }
    void updateInverseMatrices() override { m_wrapped->updateInverseMatrices(); }
    void removeRotation() override { m_wrapped->removeRotation(); }
    void rotate(const Vector3& degrees) override { m_wrapped->rotate(degrees); }
    void drawQuad(Texture* texture, float x, float y, float w, float h, float tu0, float tv0, float tu1, float tv1,
                  float z) override {
        m_wrapped->drawQuad(texture, x, y, w, h, tu0, tv0, tu1, tv1, z);
    }
    void drawVertices(int32_t kind, const void* vertices, uint32_t count) override {
        m_wrapped->drawVertices(kind, vertices, count);
    }
    void drawBound(int32_t kind) override { m_wrapped->drawBound(kind); }
    void drawIndexed(int32_t kind, const void* vertices, uint32_t vertexCount, const uint16_t* indices,
                     int32_t indexCount) override {
        m_wrapped->drawIndexed(kind, vertices, vertexCount, indices, indexCount);
    }
    void drawBoundIndexed(int32_t kind) override { m_wrapped->drawBoundIndexed(kind); }
    // Must run on the wrapped graphic, whose matrix holds the forwarded transforms. For example,
    // after translate(10, 0, 0) on an identity matrix, the point (12, 5) goes back to (2, 5) and
    // lies inside a rectangle from (0, 0) to (4, 8).
    bool hitTest(float x, float y, float left, float top, float right, float bottom) override {
        return m_wrapped->hitTest(x, y, left, top, right, bottom);
    }
    void drawImage(Texture* texture, float x, float y, float w, float h, float u, float v, float z) override {
        m_wrapped->drawImage(texture, x, y, w, h, u, v, z);
    }
    // fillRect is not virtual but calls drawRect, so it reaches the wrapped graphic through this
    // override.
    void drawRect(float x, float y, float w, float h, float z) override { m_wrapped->drawRect(x, y, w, h, z); }
    Vector4 projectPoint(float x, float y, float z) override { return m_wrapped->projectPoint(x, y, z); }

    // Whether the wrapped graphic blends additively.
    virtual bool isAdditive() { return m_wrapped->getBlendMode() == kBlendModeAdditive; }

protected:
    // Open to derived classes so that they can draw on the target directly, without passing
    // through their own overrides.
    Graphic* m_wrapped;
};

} // namespace Kesto
