#pragma once
// The drawing interface every painter draws through. A Graphic holds the drawing state (colour,
// alpha, blend mode, the model-view matrix stack, projection and texture matrices, the scissor and
// a stack of saved states) and turns draw calls into GPU work through the frame's graphic
// context: vertices and indices go to per-frame transient memory, a default shader program is
// chosen when none is forced, the matrix uniforms are set and the draw is issued.
//
// Coordinates with the default projection: x grows right from 0 to the logical screen width, y
// grows down from 0 to its height, z runs from -10000 to 10000 while painting. Angles are degrees.
// The calling thread has one current Graphic.

#include <cstdint>
#include <vector>

#include "engine/core/math/Matrix44.h"
#include "engine/core/math/Vector2.h"
#include "engine/graphics/Painter.h"
#include "engine/graphics/TransientBuffers.h"

namespace Kesto {

class IndexBuffer;
class ShaderProgram;
class Texture;
class VertexBuffer;
class VertexBufferSpritesGraphic;

struct Color4 {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// Primitive kinds of the draw operations.
enum PrimitiveKind : int32_t {
    kTriangleList = 0,
    kTriangleStrip = 1,
    kLineList = 2,
    kLineStrip = 3,
    kPointList = 4,
};

// Blend modes of the drawing state.
enum BlendMode : int32_t {
    kBlendModeOff = 0,
    kBlendModeNormal = 2,
    kBlendModeAdditive = 3,
    kBlendModeInvert = 4,
    kBlendModeMultiply = 5,
};

// Bits of the default shader program ids.
namespace DefaultProgram {
constexpr uint32_t kVertexColor = 1;
constexpr uint32_t kUniformColor = 2;
constexpr uint32_t kTexture = 4;
constexpr uint32_t kPremultiplied = 8;
// With kUniformColor: a variant that multiplies by the alpha of "uColor" only, for colours whose
// red, green and blue are 1 (the same picture for less work per pixel).
constexpr uint32_t kAlphaOnly = 16;
} // namespace DefaultProgram

// Legacy vertex-format flags used by the drawing interface.
namespace LegacyVertex {
constexpr uint32_t kPosition = 0x01;
constexpr uint32_t kTexcoord0 = 0x02;
constexpr uint32_t kFloatColor = 0x08;
} // namespace LegacyVertex

constexpr uint32_t kFragmentStage = 1;
constexpr uint32_t kTexturePremultipliedFlag = 0x2000;

// The uniform values a draw hands to its program, in the form the shaders read: the matrices are
// column-major (transposed) except the inverse model-view, which goes up as stored so that the
// shader sees its transpose.
struct DrawUniforms {
    Matrix44 modelViewProjection;
    Matrix44 projection;
    Matrix44 modelView;
    Matrix44 modelViewIT;
    Matrix44 textureMatrix;
};

// What the drawing interface asks of the frame it draws into. The default device forwards to the
// current graphic context and does nothing when no frame is being recorded; tools and tests may
// install their own (for example to count draws).
class DrawDevice {
public:
    virtual ~DrawDevice() = default;

    virtual bool isRecording() = 0;
    virtual void bindTexture(uint32_t stage, uint32_t slot, Texture* texture, int32_t sampler) = 0;
    virtual Texture* getTexture(uint32_t stage, uint32_t slot) = 0;
    virtual void setVertexSlice(const BufferSlice& slice) = 0;
    virtual void setIndexSlice(const BufferSlice& slice) = 0;
    virtual void bindVertexBuffer(VertexBuffer* buffer) = 0;
    virtual void bindIndexBuffer(IndexBuffer* buffer) = 0;
    virtual void setBlendStateId(uint8_t id) = 0;
    virtual uint8_t getBlendStateId() = 0;
    virtual void setDepthStateId(uint8_t id) = 0;
    virtual void setStencilStateId(uint8_t id) = 0;
    virtual void setRasterizerStateId(uint8_t id) = 0;
    virtual void setViewport(uint16_t x, uint16_t y, uint16_t width, uint16_t height) = 0;
    virtual void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height) = 0;
    virtual void clear(uint32_t flags, uint32_t stencilValue, float red, float green, float blue, float alpha,
                       float depthValue) = 0;
    virtual void draw(ShaderProgram* program, int32_t kind, uint32_t instanceCount) = 0;
};

// The device the drawing interface uses (the default one unless another was installed).
DrawDevice* getDrawDevice();
// Null restores the default device. Returns the previous one.
DrawDevice* setDrawDevice(DrawDevice* device);

class Graphic {
public:
    static constexpr int32_t kSavedStateCapacity = 50;
    static constexpr int32_t kDefaultProgramCapacity = 16;

    Graphic();
    virtual ~Graphic();
    Graphic(const Graphic&) = delete;
    Graphic& operator=(const Graphic&) = delete;

    virtual void setClearOnBeginPaint(bool clear);
    virtual void setUserFlagA(bool flag);
    // flags: 1 colour; depth adds 2, stencil adds 4. Depth is cleared to 1, stencil to 0.
    virtual void clear(const Color4& color, uint32_t flags, bool depth, bool stencil);
    virtual void emptyHookA() {}
    virtual void extensionHookA() {}
    virtual void extensionHookB() {}
    virtual void beginPaint();
    virtual void endPaint() {}
    virtual void paint(Painter* painter);
    virtual bool getUserFlagB();
    virtual void setUserFlagB(bool flag);
    virtual void emptyHookB(void*, void*, void*) {}
    virtual float getRed();
    virtual float getBlue();
    virtual float getGreen();
    virtual float getAlpha();
    // Red, green, blue and the fourth colour component (always 1).
    virtual Color4 getColor();
    virtual void setUserPointer(void* pointer);
    virtual void* getUserPointer();
    virtual int32_t getUserValue();
    virtual void setUserValue(int32_t value);
    virtual void multiplyAlpha(float factor);
    virtual void setAlpha(float alpha);
    virtual void multiplyColor(float r, float g, float b);
    virtual void multiplyRGB(float r, float g, float b);
    // Alpha is left as it is.
    virtual void setColor(float r, float g, float b);
    virtual void setRGB(float r, float g, float b);
    virtual void setAdditive(bool additive);
    virtual void enableAdditive(bool additive);
    virtual void setBlendMode(int32_t mode);
    // Sets the context's blend state from the blend mode (premultiplied forms when the texture
    // bound at fragment slot 0 is premultiplied).
    virtual void applyBlendMode();
    virtual void pushState();
    virtual void popState();
    virtual void translate(float x, float y, float z);
    virtual void translate(const Vector3& v);
    virtual void scale(float x, float y, float z);
    virtual void scale(const Vector3& v);
    virtual void rotateX(float degrees);
    virtual void rotateY(float degrees);
    virtual void rotateZ(float degrees);
    virtual void multMatrix(const Matrix44& m);
    virtual void loadMatrix(const Matrix44& m);
    virtual void setProjection(const Matrix44& m);
    virtual void setTextureMatrix(const Matrix44& m);
    virtual Matrix44 getMatrix();
    virtual Matrix44 getProjection();
    virtual Matrix44 getTextureMatrix();
    virtual Matrix44 getInverseMatrix();
    virtual Matrix44 getInverseRotation();
    virtual void updateInverseMatrices();
    // Keeps position and scale, facing the screen.
    virtual void removeRotation();
    // rotateY (y), rotateX (x), rotateZ (z).
    virtual void rotate(const Vector3& degrees);
    // Texture coordinates are given in texels.
    virtual void drawQuad(Texture* texture, float x, float y, float w, float h, float tu0, float tv0, float tu1,
                          float tv1, float z);
    virtual void drawVertices(int32_t kind, const void* vertices, uint32_t count);
    virtual void drawBound(int32_t kind);
    virtual void drawIndexed(int32_t kind, const void* vertices, uint32_t vertexCount, const uint16_t* indices,
                             int32_t indexCount);
    virtual void drawIndexed32(int32_t kind, const void* vertices, uint32_t vertexCount, const uint32_t* indices,
                               int32_t indexCount);
    virtual void drawBoundIndexed(int32_t kind);
    // Whether (x, y) taken back through the current matrix lies in the rectangle, edges included.
    virtual bool hitTest(float x, float y, float left, float top, float right, float bottom);
    virtual void drawImage(Texture* texture, float x, float y, float w, float h, float u, float v, float z);
    virtual void drawRect(float x, float y, float w, float h, float z);
    // An untextured rectangle in the current colour, x and y its smallest corner (the menus'
    // highlight fills).
    void fillRect(float x, float y, float w, float h) { drawRect(x, y, w, h, 0.0f); }
    virtual Vector4 projectPoint(float x, float y, float z);
    virtual void emptyHookC() {}
    virtual void setScissor(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void getScissor(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
    // A time in milliseconds the painter keeps on the graphic: drawables drawn without a view
    // (image animations) pick their frame from it.
    virtual void setPaintTime(int64_t time) { m_paintTime = time; }
    virtual int64_t getPaintTime() { return m_paintTime; }

    static Graphic* getCurrent();
    static void setCurrent(Graphic* graphic);

    // Default programs by id (bits: 1 vertex colour, 2 uniform colour, 4 texture, 8 premultiplied).
    static void setDefaultShaderProgram(uint32_t id, ShaderProgram* program);
    static ShaderProgram* getDefaultShaderProgram(uint32_t id);
    static ShaderProgram* getDefaultShaderProgramByIndex(int32_t index);
    static uint32_t getDefaultShaderProgramIdByIndex(int32_t index);
    static void setForcedShaderProgram(ShaderProgram* program);
    static ShaderProgram* getForcedShaderProgram();
    // The id of the default program for the graphic's colour, the bound texture and the current
    // vertex declaration.
    static uint32_t chooseDefaultProgramId(Graphic* graphic);
    // The default program of that id, with "uColor" set when the id uses it.
    static ShaderProgram* chooseDefaultProgram(Graphic* graphic);
    // The default program that multiplies by one colour (with or without the bound texture), its
    // "uColor" set to that colour, premultiplied as the bound texture and blending need; null when
    // none is installed. When the colour's red, green and blue come to 1 and the alpha-only variant
    // of that program is installed, the variant.
    static ShaderProgram* chooseUniformColorProgram(const Color4& color);
    static void setMatrixUniforms(Graphic* graphic, ShaderProgram* program);
    // The uniform values setMatrixUniforms hands to the program.
    static DrawUniforms computeUniforms(Graphic* graphic);

    void drawPrimitives(int32_t kind, uint32_t primitiveCount, const void* vertices);
    static uint32_t vertexCountForPrimitives(int32_t kind, uint32_t primitiveCount);
    void pushMatrix();
    void popMatrix();
    size_t getMatrixDepth() const { return m_modelView.size(); }
    int32_t getStateDepth() const { return m_stateDepth; }
    int32_t getBlendMode() const { return m_state.blendMode; }
    bool getClearOnBeginPaint() const { return m_clearOnBeginPaint != 0; }
    bool getUserFlagA() const { return m_userFlagA != 0; }
    static void setSpriteBatcher(Graphic* graphic, VertexBufferSpritesGraphic* batcher);
    VertexBufferSpritesGraphic* getSpriteBatcher() const { return m_spriteBatcher; }

    // Operations on the frame's graphic context.
    static void setTexture(uint32_t stage, uint32_t slot, Texture* texture);
    static Texture* getTexture(uint32_t stage, uint32_t slot);
    static uint8_t setVertexFormat(uint32_t legacyFlags);
    static uint8_t getVertexDeclaration();
    static void setVertexDeclaration(uint8_t id);
    static void bindVertexBuffer(VertexBuffer* buffer);
    static void bindIndexBuffer(IndexBuffer* buffer);
    static void bindVertexSlice(const BufferSlice& slice);
    static void bindIndexSlice(const BufferSlice& slice);
    static uint8_t getBlendState();
    static void setBlendState(uint8_t id);
    static void setDepthState(uint8_t id);
    static void setStencilState(uint8_t id);
    static void setRasterizerState(uint8_t id);
    static void setViewport(uint16_t x, uint16_t y, uint16_t width, uint16_t height);

    // The blend state id a blend mode selects (255 = blending off).
    static uint8_t blendStateForMode(int32_t mode, bool premultiplied);
    static bool isPremultiplied(const Texture* texture);
    // The size texture coordinates in texels are divided by (1 x 1 without a texture).
    static Vector2 textureTexelSize(const Texture* texture);
    // The orthographic projection of the current logical screen with the given depth range.
    static Matrix44 screenProjection(float nearZ, float farZ);
    // Draws issued since the start (statistics).
    static uint64_t getDrawCount();

protected:
    // The program a draw uses: the forced one, else the default one for the state.
    ShaderProgram* resolveProgram();
    void issueDraw(ShaderProgram* program, int32_t kind);
    void drawIndexedWith(int32_t kind, const void* vertices, uint32_t vertexCount, const void* indices,
                         int32_t indexCount, bool wide);

    struct DrawingState {
        int32_t userValue = 0;
        void* userPointer = nullptr;
        int32_t blendMode = kBlendModeNormal;
        float alpha = 1.0f, red = 1.0f, green = 1.0f, blue = 1.0f;
        float fourth = 1.0f;
    };

    VertexBufferSpritesGraphic* m_spriteBatcher = nullptr;
    Matrix44 m_inverse;
    Matrix44 m_inverseRotation;
    std::vector<Matrix44> m_modelView;
    Matrix44 m_projection;
    Matrix44 m_textureMatrix;
    uint8_t m_clearOnBeginPaint = 1;
    uint8_t m_userFlagA = 0;
    uint8_t m_userFlagB = 1;
    int32_t m_scissor[4] = {0, 0, 0, 0};
    DrawingState m_savedStates[kSavedStateCapacity];
    int32_t m_stateDepth = 0;
    DrawingState m_state;
    int64_t m_paintTime = 0;
};

// Creates the graphics backend's objects; one per process.
class GraphicFactory {
public:
    virtual ~GraphicFactory() = default;
    static GraphicFactory* create();
    static GraphicFactory* get(); // process-wide by nature: the graphics device

    virtual Graphic* createGraphic();
    // A sprite batcher over the given graphic, with room for 3000 sprites.
    virtual Graphic* createSpriteBatcher(Graphic* wrapped);
};

// Begins the graphics frame: the backend advances the transient pools, picks its frame slot and
// makes its context current.
void beginFrame();

// Rows 0 to 2 of m: the translation column gains x, y, z times the first three columns; scaling
// multiplies those columns (offsets of 0 and factors of 1 leave the matrix untouched).
void translateMatrix(Matrix44& m, float x, float y, float z);
void scaleMatrix(Matrix44& m, float x, float y, float z);

// Turns columns a and b of the first rows of m by degrees: (i, a) := c (i, a) + s (i, b) and
// (i, b) := c (i, b) - s (i, a), from the old values. Nothing happens for 0 degrees.
void rotateMatrixColumns(Matrix44& m, int a, int b, float degrees, int rows);

// Stops the program with a message when a state stack is pushed past its capacity or popped empty.
void checkStackPush(int32_t depth, int32_t capacity, const char* what);
void checkStackPop(int32_t depth, const char* what);

} // namespace Kesto
