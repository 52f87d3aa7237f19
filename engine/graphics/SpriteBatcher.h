#pragma once
// The sprite batcher: a Graphic that collects textured, coloured quads into one CPU vertex array
// and draws each run of compatible sprites (same texture, blend mode, no forced program) with one
// triangle-strip draw on the Graphic it wraps. It keeps its own colour, alpha, blend mode and
// model-view matrix and transforms every corner on the CPU, so the wrapped Graphic draws a batch
// with the identity matrix. Anything that is not a sprite flushes the batch and goes to the
// wrapped Graphic. A batch whose quads all put their texels 1:1 onto whole pixels of the screen's
// viewport is sampled with nearest filtering, and a batch whose quads all have one colour is drawn
// with the default program that takes that colour as a parameter instead of interpolating it per
// pixel: the same picture for less work.

#include "engine/graphics/GraphicWrapper.h"

namespace Kesto {

// One sprite with its corners already transformed.
class FloatSpriteRectangle {
public:
    virtual ~FloatSpriteRectangle() = default;

    Texture* texture = nullptr;
    ShaderProgram* program = nullptr;
    float corners[4][3] = {};
    float texcoords[4][2] = {};
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
    int32_t blendMode = kBlendModeNormal;
};

class VertexBufferSpritesGraphic : public GraphicWrapper {
public:
    static constexpr int32_t kDefaultCapacity = 3000;
    static constexpr int32_t kSavedStateCapacity = 30;
    // Six 36-byte vertices per sprite.
    static constexpr int32_t kFloatsPerVertex = 9;
    static constexpr int32_t kVerticesPerSprite = 6;

    VertexBufferSpritesGraphic(Graphic* wrapped, int32_t capacity);
    ~VertexBufferSpritesGraphic() override;

    void setClearOnBeginPaint(bool clear) override { Graphic::setClearOnBeginPaint(clear); }
    void emptyHookA() override {}
    void beginPaint() override;
    void endPaint() override;
    void paint(Painter* painter) override { Graphic::paint(painter); }
    void emptyHookB(void*, void*, void*) override {}
    float getRed() override { return m_own.red; }
    float getBlue() override { return m_own.blue; }
    float getGreen() override { return m_own.green; }
    float getAlpha() override { return m_own.alpha; }
    Color4 getColor() override { return {m_own.red, m_own.green, m_own.blue, 1.0f}; }
    void setUserPointer(void* pointer) override { m_own.userPointer = pointer; }
    void* getUserPointer() override { return m_own.userPointer; }
    void multiplyAlpha(float factor) override { m_own.alpha *= factor; }
    void setAlpha(float alpha) override { m_own.alpha = alpha; }
    void multiplyColor(float r, float g, float b) override;
    void multiplyRGB(float r, float g, float b) override { multiplyColor(r, g, b); }
    void setColor(float r, float g, float b) override;
    void setRGB(float r, float g, float b) override { setColor(r, g, b); }
    void setAdditive(bool additive) override { m_own.blendMode = additive ? kBlendModeAdditive : kBlendModeNormal; }
    void pushState() override;
    void popState() override;
    void translate(float x, float y, float z) override;
    void translate(const Vector3& v) override { translate(v.x, v.y, v.z); }
    void scale(float x, float y, float z) override;
    void scale(const Vector3& v) override { scale(v.x, v.y, v.z); }
    void rotateX(float degrees) override;
    void rotateY(float degrees) override;
    void rotateZ(float degrees) override;
    void multMatrix(const Matrix44& m) override;
    void loadMatrix(const Matrix44& m) override { m_own.matrix = m; }
    void setTextureMatrix(const Matrix44& m) override { Graphic::setTextureMatrix(m); }
    Matrix44 getTextureMatrix() override { return Graphic::getTextureMatrix(); }
    Matrix44 getMatrix() override;
    void drawQuad(Texture* texture, float x, float y, float w, float h, float tu0, float tv0, float tu1, float tv1,
                  float z) override;
    void drawVertices(int32_t kind, const void* vertices, uint32_t count) override;
    void drawBound(int32_t kind) override;
    void drawIndexed(int32_t kind, const void* vertices, uint32_t vertexCount, const uint16_t* indices,
                     int32_t indexCount) override;
    void drawBoundIndexed(int32_t kind) override;
    bool hitTest(float x, float y, float left, float top, float right, float bottom) override;
    void drawImage(Texture* texture, float x, float y, float w, float h, float u, float v, float z) override {
        Graphic::drawImage(texture, x, y, w, h, u, v, z);
    }
    void drawRect(float x, float y, float w, float h, float z) override { Graphic::drawRect(x, y, w, h, z); }
    Vector4 projectPoint(float x, float y, float z) override;
    void emptyHookC() override {}
    void setScissor(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void getScissor(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override {
        m_wrapped->getScissor(x, y, width, height);
    }

    // Draws the bound buffers on the wrapped graphic under the batcher's matrix, without flushing.
    virtual void drawBoundWithOwnMatrix(int32_t kind);
    virtual void emptyHookD() {}
    virtual void emptyHookE() {}
    virtual bool canBatch() { return true; }
    virtual void emptyHookF() {}

    // Draws and empties the batch.
    void flush();
    void addSprite(const FloatSpriteRectangle& sprite);

    int32_t getCapacity() const { return m_capacity; }
    int32_t getSpriteCount() const { return m_count; }
    bool isBatchOpen() const { return m_open != 0; }
    // Flushes that drew something, since construction (statistics).
    uint64_t getFlushCount() const { return m_flushCount; }
    int32_t getOwnBlendMode() const { return m_own.blendMode; }
    int32_t getOwnStateDepth() const { return m_depth; }
    // Whether the open batch is drawn with nearest filtering (every quad 1:1 on whole pixels).
    bool isBatchPixelExact() const { return m_open && m_batchPixelExact; }
    // Whether a quad with these corners (logical units, after the matrix) shows the texel
    // rectangle of that width and height 1:1 on whole pixels of the current screen's viewport.
    static bool isPixelExact(const Vector3 corners[4], float texelWidth, float texelHeight);
    // Whether every quad of the open batch has the same colour and alpha.
    bool isBatchOneColor() const { return m_open && m_batchOneColor; }

private:
    struct OwnState {
        void* userPointer = nullptr;
        float alpha = 1.0f, red = 1.0f, green = 1.0f, blue = 1.0f;
        int32_t blendMode = kBlendModeNormal;
        Matrix44 matrix;
    };

    void closeBatch();
    void openBatch(const FloatSpriteRectangle& sprite);
    void appendSprite(const FloatSpriteRectangle& sprite);
    // The second way of drawVertices and the bound draws: flush, then the wrapped call under the
    // batcher's matrix and colour.
    template <typename Draw>
    void drawOnWrapped(Draw&& draw);
    FloatSpriteRectangle makeSprite(Texture* texture, const Vector3 corners[4], const float uv[4][2]) const;

    int32_t m_capacity;
    float* m_vertices;
    int32_t m_count = 0;
    uint8_t m_open = 0;
    Texture* m_batchTexture = nullptr;
    ShaderProgram* m_batchProgram = nullptr;
    int32_t m_batchBlendMode = kBlendModeNormal;
    int32_t m_colorOffset = 3;
    int32_t m_stride = 7;
    // Float index in the array of the next vertex (its position; texture coordinates 3 floats in,
    // the colour at the colour offset).
    size_t m_writeVertex = 0;
    OwnState m_own;
    OwnState m_saved[kSavedStateCapacity];
    int32_t m_depth = 0;
    uint64_t m_flushCount = 0;
    uint8_t m_batchPixelExact = 1;
    uint8_t m_batchOneColor = 1;
    // The colour of the batch's first quad (red, green, blue, alpha).
    Color4 m_batchColor;
    // Set by drawQuad for the sprite it adds; sprites handed to addSprite directly do not count.
    uint8_t m_nextPixelExact = 0;
};

} // namespace Kesto
