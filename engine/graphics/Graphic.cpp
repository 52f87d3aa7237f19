/*
 * Turns immediate-style drawing calls into device calls: a Graphic keeps a matrix stack, a colour
 * and blend state and a projection, and each draw picks a shader program, uploads the matrices and
 * hands over to the current DrawDevice. Vertices passed by pointer are first copied into transient
 * buffer slices. The vertex declaration, forced program and default program table are file-level
 * statics shared by all Graphic objects, so a declaration set through one is seen by the next draw
 * of another. Callers set the declaration and texture first, then the blend mode, then draw.
 */
#include "engine/graphics/Graphic.h"

#include <cmath>
#include <cstring>

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/core/threads/Thread.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/RenderStates.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/Texture.h"

namespace Kesto {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// The slot holds a different current Graphic for each thread; ensureCurrentKey creates the key on
// first use.
ThreadLocalKey s_currentKey;
bool s_currentKeyCreated = false;
GraphicFactory* s_factory = nullptr;

// Describes the vertices of the next draw, with kNoRenderState standing for none. It decides both
// the stride of the copied data and whether a vertex-colour program is chosen.
uint8_t s_vertexDeclaration = kNoRenderState;
ShaderProgram* s_forcedProgram = nullptr;
// Parallel to s_defaultPrograms: entry i of one belongs to entry i of the other, and only the
// first s_defaultProgramCount entries are in use, in no particular order.
uint32_t s_defaultProgramIds[Graphic::kDefaultProgramCapacity];
ShaderProgram* s_defaultPrograms[Graphic::kDefaultProgramCapacity];
int32_t s_defaultProgramCount = 0;
uint64_t s_drawCount = 0;

// Null means that the context device below is used; setDrawDevice replaces it.
DrawDevice* s_device = nullptr;

void ensureCurrentKey() {
    if (!s_currentKeyCreated) {
        createThreadLocalKey(&s_currentKey, nullptr);
        s_currentKeyCreated = true;
    }
}

int32_t findDefaultProgram(uint32_t id) {
    for (int32_t i = 0; i < s_defaultProgramCount; ++i)
        if (s_defaultProgramIds[i] == id) return i;
    return -1;
}

// Treats the matrix as row-major and the point as a column vector, so the translation sits in
// elements 3, 7 and 11. The result is not divided by w.
Vector4 transform4(const Matrix44& m, float x, float y, float z, float w) {
    return {m[0] * x + m[1] * y + m[2] * z + m[3] * w, m[4] * x + m[5] * y + m[6] * z + m[7] * w,
            m[8] * x + m[9] * y + m[10] * z + m[11] * w, m[12] * x + m[13] * y + m[14] * z + m[15] * w};
}

// Walks the elements up to the end entry or kMaxVertexElements. No declaration, or an id without
// elements, counts as having no colour.
bool declarationHasColor(uint8_t id) {
    if (id == kNoRenderState) return false;
    const VertexElement* e = getVertexElements(id);
    for (int i = 0; e && i < kMaxVertexElements && !e[i].isEnd(); ++i)
        if (e[i].semantic == kSemColor) return true;
    return false;
}

} // namespace

// ---- state stacks -------------------------------------------------------------------------

void checkStackPush(int32_t depth, int32_t capacity, const char* what) {
    // Expects the depth before the push: with a capacity of 8, depth 7 is the last one accepted.
    KESTO_ASSERT(depth < capacity, "%s: pushed past its capacity of %d saved states", what, capacity);
}

void checkStackPop(int32_t depth, const char* what) {
    KESTO_ASSERT(depth > 0, "%s: popped with no saved state", what);
}

// ---- the device --------------------------------------------------------------------------

namespace {

// Forwards to the frame's graphic context; without one nothing is bound or drawn.
class ContextDrawDevice final : public DrawDevice {
public:
    // The context is looked up again on every call and not kept, so the device follows whichever
    // context is current at that moment.
    bool isRecording() override { return getCurrentGraphicContext() != nullptr; }
    void bindTexture(uint32_t stage, uint32_t slot, Texture* texture, int32_t sampler) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->bindTexture(stage, slot, texture, sampler);
    }
    Texture* getTexture(uint32_t stage, uint32_t slot) override {
        GraphicContext* c = getCurrentGraphicContext();
        return c ? c->getTexture(stage, slot) : nullptr;
    }
    void setVertexSlice(const BufferSlice& slice) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->setVertexSlice(slice);
    }
    void setIndexSlice(const BufferSlice& slice) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->setIndexSlice(slice);
    }
    // Whole buffers take the same path as transient slices: the buffer is first described as a
    // slice, and only slices reach the context.
    void bindVertexBuffer(VertexBuffer* buffer) override { setVertexSlice(vertexBufferSlice(buffer)); }
    void bindIndexBuffer(IndexBuffer* buffer) override { setIndexSlice(indexBufferSlice(buffer)); }
    void setBlendStateId(uint8_t id) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->setBlendStateId(id);
    }
    uint8_t getBlendStateId() override {
        GraphicContext* c = getCurrentGraphicContext();
        return c ? c->getBlendStateId() : kNoRenderState;
    }
    void setDepthStateId(uint8_t id) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->setDepthStateId(id);
    }
    void setStencilStateId(uint8_t id) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->setStencilStateId(id);
    }
    void setRasterizerStateId(uint8_t id) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->setRasterizerStateId(id);
    }
    void setViewport(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->setViewport(x, y, width, height);
    }
    void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->setScissor(x, y, width, height);
    }
    void clear(uint32_t flags, uint32_t stencilValue, float r, float g, float b, float a, float depthValue) override {
        if (GraphicContext* c = getCurrentGraphicContext()) c->clear(flags, stencilValue, r, g, b, a, depthValue);
    }
    void draw(ShaderProgram* program, int32_t kind, uint32_t instanceCount) override {
        if (GraphicContext* c = getCurrentGraphicContext())
            c->draw(program, static_cast<uint8_t>(kind), instanceCount);
    }
};

ContextDrawDevice s_contextDevice;

} // namespace

// Never returns null, so callers use the result without a check.
DrawDevice* getDrawDevice() { return s_device ? s_device : &s_contextDevice; }

// Returns the device that was in effect, which is the context device if none had been set. Passing
// the result back later restores the earlier behaviour.
DrawDevice* setDrawDevice(DrawDevice* device) {
    DrawDevice* previous = getDrawDevice();
    s_device = device;
    return previous;
}

// ---- construction ------------------------------------------------------------------------

Graphic::Graphic() {
    // The stack must hold at least one matrix, since the matrix methods work on back() without
    // checking. The reserve only avoids early regrowth; it does not limit the depth.
    m_modelView.reserve(kSavedStateCapacity);
    m_modelView.emplace_back();
    if (DeviceMgr::getSingleton()) m_projection = screenProjection(-1000.0f, 1000.0f);
}

Graphic::~Graphic() = default;

// Maps the logical screen size, 0 to w across and h to 0 vertically, so that y grows downwards
// from the top edge. Without a device manager it falls back to a default matrix.
Matrix44 Graphic::screenProjection(float nearZ, float farZ) {
    DeviceMgr* device = DeviceMgr::getSingleton();
    if (!device) return Matrix44();
    const float w = static_cast<float>(device->getLogicalWidth());
    const float h = static_cast<float>(device->getLogicalHeight());
    return Matrix44::makeOrtho(0.0f, w, h, 0.0f, nearZ, farZ);
}

// Null on a thread that has not called setCurrent yet.
Graphic* Graphic::getCurrent() {
    ensureCurrentKey();
    return static_cast<Graphic*>(getThreadLocal(s_currentKey));
}

void Graphic::setCurrent(Graphic* graphic) {
    ensureCurrentKey();
    setThreadLocal(s_currentKey, graphic);
}

// ---- simple state ------------------------------------------------------------------------

void Graphic::setClearOnBeginPaint(bool clear) { m_clearOnBeginPaint = clear ? 1 : 0; }
void Graphic::setUserFlagA(bool flag) { m_userFlagA = flag ? 1 : 0; }
bool Graphic::getUserFlagB() { return m_userFlagB != 0; }
void Graphic::setUserFlagB(bool flag) { m_userFlagB = flag ? 1 : 0; }

// Adds bit 2 for depth and bit 4 for stencil to the caller's flags: beginPaint passes 1 with both
// set, which gives 7. Depth is cleared to 1 and stencil to 0.
void Graphic::clear(const Color4& color, uint32_t flags, bool depth, bool stencil) {
    getDrawDevice()->clear(flags | (depth ? 2u : 0u) | (stencil ? 4u : 0u), 0, color.r, color.g, color.b, color.a, 1.0f);
}

// Resets only the top matrix, not the depth of the stack, so pushes left open by an earlier paint
// stay in place. The depth range here is ten times that of the constructor.
void Graphic::beginPaint() {
    m_inverse = Matrix44();
    m_inverseRotation = Matrix44();
    loadMatrix(Matrix44());
    setProjection(screenProjection(-10000.0f, 10000.0f));
    if (m_clearOnBeginPaint) clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
}

// A null painter still goes through beginPaint and endPaint, so the clear happens even with
// nothing to paint.
void Graphic::paint(Painter* painter) {
    beginPaint();
    if (painter) painter->paint(this);
    endPaint();
}

float Graphic::getRed() { return m_state.red; }
float Graphic::getBlue() { return m_state.blue; }
float Graphic::getGreen() { return m_state.green; }
float Graphic::getAlpha() { return m_state.alpha; }
// The last component is m_state.fourth, which is stored apart from alpha: setAlpha and
// multiplyAlpha do not change what is returned here.
Color4 Graphic::getColor() { return {m_state.red, m_state.green, m_state.blue, m_state.fourth}; }
void Graphic::setUserPointer(void* pointer) { m_state.userPointer = pointer; }
void* Graphic::getUserPointer() { return m_state.userPointer; }
int32_t Graphic::getUserValue() { return m_state.userValue; }
void Graphic::setUserValue(int32_t value) { m_state.userValue = value; }
void Graphic::multiplyAlpha(float factor) { m_state.alpha *= factor; }
void Graphic::setAlpha(float alpha) { m_state.alpha = alpha; }

void Graphic::multiplyColor(float r, float g, float b) {
    m_state.red *= r;
    m_state.green *= g;
    m_state.blue *= b;
}

void Graphic::multiplyRGB(float r, float g, float b) { multiplyColor(r, g, b); }

void Graphic::setColor(float r, float g, float b) {
    m_state.red = r;
    m_state.green = g;
    m_state.blue = b;
}

void Graphic::setRGB(float r, float g, float b) { setColor(r, g, b); }
// Passing false selects the normal mode whatever mode was set before.
void Graphic::setAdditive(bool additive) { m_state.blendMode = additive ? kBlendModeAdditive : kBlendModeNormal; }

// Unlike setAdditive, false leaves the current mode untouched.
void Graphic::enableAdditive(bool additive) {
    if (additive) setAdditive(true);
}

void Graphic::setBlendMode(int32_t mode) { m_state.blendMode = mode; }

// ---- blending ----------------------------------------------------------------------------

bool Graphic::isPremultiplied(const Texture* texture) {
    // A null texture counts as not premultiplied, so untextured drawing uses the plain blend
    // factors.
    return texture && (texture->getFlags() & kTexturePremultipliedFlag) != 0;
}

// Maps a mode to a render state id. Premultiplied texels already contain their alpha, so the
// source factor becomes one: a white texel at alpha 0.5 is stored as 0.5 and must not be halved
// again. The last two modes use the same factors for both kinds of texture.
uint8_t Graphic::blendStateForMode(int32_t mode, bool premultiplied) {
    // Registered once on first use: normal, additive (each plain and premultiplied), 4 and 5.
    static uint8_t cache[6] = {kNoRenderState, kNoRenderState, kNoRenderState,
                               kNoRenderState, kNoRenderState, kNoRenderState};
    // Kept apart from the cached ids so that a slot is registered once, even if the id that came
    // back equals kNoRenderState.
    static bool registered[6] = {};
    int slot;
    BlendState state;
    switch (mode) {
    case 1:
    case kBlendModeNormal:
        slot = premultiplied ? 1 : 0;
        state = premultiplied ? BlendState{kBlendOne, kBlendInvSrcAlpha, kBlendOne, kBlendInvSrcAlpha, kBlendOpAdd, 0x0F}
                              : BlendState{kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOne, kBlendInvSrcAlpha, kBlendOpAdd, 0x0F};
        break;
    case kBlendModeAdditive:
        slot = premultiplied ? 3 : 2;
        state = premultiplied ? BlendState{kBlendOne, kBlendOne, kBlendOne, kBlendOne, kBlendOpAdd, 0x0F}
                              : BlendState{kBlendSrcAlpha, kBlendOne, kBlendOne, kBlendOne, kBlendOpAdd, 0x0F};
        break;
    case kBlendModeInvert:
        slot = 4;
        state = BlendState{kBlendInvDstColor, kBlendOne, kBlendDstAlpha, kBlendZero, kBlendOpAdd, 0x0F};
        break;
    case kBlendModeMultiply:
        slot = 5;
        state = BlendState{kBlendDstColor, kBlendZero, kBlendDstAlpha, kBlendZero, kBlendOpAdd, 0x0F};
        break;
    default:
        // An unknown mode returns before the cache is touched, because slot has no value on this
        // path.
        return kNoRenderState;
    }
    // The slot alone identifies the state, so a new mode needs a slot of its own and larger
    // arrays; sharing one would return the state that was registered first.
    if (!registered[slot]) {
        cache[slot] = registerBlendState(state);
        registered[slot] = true;
    }
    return cache[slot];
}

void Graphic::applyBlendMode() {
    const int32_t mode = m_state.blendMode;
    // Looks at the texture currently bound to fragment slot 0, so the texture has to be bound
    // before this is called. Modes outside 1 to 5 skip the lookup.
    const bool premultiplied = mode >= 1 && mode <= 5 && isPremultiplied(getTexture(kFragmentStage, 0));
    getDrawDevice()->setBlendStateId(blendStateForMode(mode, premultiplied));
}

// ---- saved states ------------------------------------------------------------------------

void Graphic::pushState() {
    // Saves the drawing state and the matrix as a pair. The depth is checked before the write
    // because m_savedStates has a fixed size.
    checkStackPush(m_stateDepth, kSavedStateCapacity, "Graphic::pushState");
    m_savedStates[m_stateDepth++] = m_state;
    pushMatrix();
}

void Graphic::popState() {
    checkStackPop(m_stateDepth, "Graphic::popState");
    // Removes just one matrix, so pushMatrix and popMatrix must balance between pushState and
    // popState. One extra pushMatrix would make this drop that copy and leave the inner matrix on
    // top.
    popMatrix();
    m_state = m_savedStates[--m_stateDepth];
}

// Duplicates the top matrix. A standard vector handles an argument that refers to its own element,
// even when the push makes it grow.
void Graphic::pushMatrix() { m_modelView.push_back(m_modelView.back()); }

void Graphic::popMatrix() {
    // The bottom matrix is never removed; a surplus pop is ignored.
    if (m_modelView.size() >= 2) m_modelView.pop_back();
}

// ---- matrices ----------------------------------------------------------------------------

void translateMatrix(Matrix44& m, float x, float y, float z) {
    // Same as multiplying by a translation on the right, but only the last column changes. The
    // offset is measured in the matrix's own axes: with a scale of 2 in x, translating by 5 adds
    // 10. The bottom row is left alone, which assumes an affine matrix.
    for (int i = 0; i < 3; ++i) {
        if (x != 0.0f) m.at(i, 3) += m.at(i, 0) * x;
        if (y != 0.0f) m.at(i, 3) += m.at(i, 1) * y;
        if (z != 0.0f) m.at(i, 3) += m.at(i, 2) * z;
    }
}

// Scales the three axis columns and leaves the translation as it is. After a translate by 10 and a
// scale by 2, a local x of 3 lands at 10 + 2 * 3 = 16.
void scaleMatrix(Matrix44& m, float x, float y, float z) {
    for (int i = 0; i < 3; ++i) {
        if (x != 1.0f) m.at(i, 0) *= x;
        if (y != 1.0f) m.at(i, 1) *= y;
        if (z != 1.0f) m.at(i, 2) *= z;
    }
}

void Graphic::translate(float x, float y, float z) { translateMatrix(m_modelView.back(), x, y, z); }
void Graphic::translate(const Vector3& v) { translate(v.x, v.y, v.z); }

void Graphic::scale(float x, float y, float z) { scaleMatrix(m_modelView.back(), x, y, z); }

void Graphic::scale(const Vector3& v) { scale(v.x, v.y, v.z); }

// Multiplies by a rotation on the right, which mixes only columns a and b, over the first rows
// rows. For an identity matrix, a = 0, b = 1 and 90 degrees, column 0 becomes (0, 1), so the x
// axis turns towards y.
void rotateMatrixColumns(Matrix44& m, int a, int b, float degrees, int rows) {
    if (degrees == 0.0f) return;
    const float c = std::cos(degrees * kDegreesToRadians);
    const float s = std::sin(degrees * kDegreesToRadians);
    for (int i = 0; i < rows; ++i) {
        // Both old values are read first, since the first assignment overwrites one that the
        // second still needs.
        const float va = m.at(i, a), vb = m.at(i, b);
        m.at(i, a) = c * va + s * vb;
        m.at(i, b) = c * vb - s * va;
    }
}

void Graphic::rotateX(float degrees) { rotateMatrixColumns(m_modelView.back(), 1, 2, degrees, 4); }
// The order of the columns sets the direction: with 0 and 2, a turn of 90 degrees takes +x to +z.
// Swapping them would reverse it.
void Graphic::rotateY(float degrees) { rotateMatrixColumns(m_modelView.back(), 0, 2, degrees, 4); }
void Graphic::rotateZ(float degrees) { rotateMatrixColumns(m_modelView.back(), 0, 1, degrees, 4); }
// The new matrix goes on the right, so it acts on points before the transforms already in place.
void Graphic::multMatrix(const Matrix44& m) { m_modelView.back() = m_modelView.back() * m; }
void Graphic::loadMatrix(const Matrix44& m) { m_modelView.back() = m; }
void Graphic::setProjection(const Matrix44& m) { m_projection = m; }
void Graphic::setTextureMatrix(const Matrix44& m) { m_textureMatrix = m; }
Matrix44 Graphic::getMatrix() { return m_modelView.back(); }
Matrix44 Graphic::getProjection() { return m_projection; }
Matrix44 Graphic::getTextureMatrix() { return m_textureMatrix; }
Matrix44 Graphic::getInverseMatrix() { return m_inverse; }
Matrix44 Graphic::getInverseRotation() { return m_inverseRotation; }

// The stored inverses do not follow the matrix by themselves. After a translate, rotate or load,
// the two getters keep returning the old values until this runs or beginPaint resets them.
void Graphic::updateInverseMatrices() {
    m_inverse = m_modelView.back().inverse();
    m_inverseRotation = m_inverse;
    // Clears the translation part. What remains is the inverse of the upper 3x3 block, including
    // any scale.
    m_inverseRotation[3] = m_inverseRotation[7] = m_inverseRotation[11] = 0.0f;
}

// Rebuilds the top matrix from its translation and axis scale alone. The reference m points at the
// matrix being replaced, so loadMatrix has to come after the last read from it.
void Graphic::removeRotation() {
    const Matrix44& m = m_modelView.back();
    Matrix44 r;
    r.setTranslation(m[3], m[7], m[11]);
    const Vector3 s = m.getScale();
    const float lengths[3] = {s.x, s.y, s.z};
    for (int column = 0; column < 3; ++column)
        if (lengths[column] != 1.0f)
            for (int row = 0; row < 3; ++row) r.at(row, column) *= lengths[column];
    loadMatrix(r);
}

// Each step multiplies on the right, so a point is turned about z first, then x, then y. Another
// call order gives another orientation.
void Graphic::rotate(const Vector3& degrees) {
    rotateY(degrees.y);
    rotateX(degrees.x);
    rotateZ(degrees.z);
}

// Brings the point back into local space instead of transforming the rectangle, so the test also
// holds under rotation and scale. The edges are inclusive: with a translation of 100, x = 150
// becomes 50 and still hits a right edge of 50.
bool Graphic::hitTest(float x, float y, float left, float top, float right, float bottom) {
    const Vector4 p = transform4(m_modelView.back().inverse(), x, y, 0.0f, 1.0f);
    const float px = p.x / p.w, py = p.y / p.w;
    return left <= px && px <= right && top <= py && py <= bottom;
}

// Applies only the model-view matrix, not the projection. The fourth component returns w itself,
// undivided.
Vector4 Graphic::projectPoint(float x, float y, float z) {
    const Vector4 p = transform4(m_modelView.back(), x, y, z, 1.0f);
    return {p.x / p.w, p.y / p.w, p.z / p.w, p.w};
}

void Graphic::setScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The device takes 16-bit values, so the arguments must lie within 0 to 65535: -1 would arrive
    // as 65535. The stored copy keeps the full integers for getScissor.
    getDrawDevice()->setScissor(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(width),
                                static_cast<uint16_t>(height));
    m_scissor[0] = x;
    m_scissor[1] = y;
    m_scissor[2] = width;
    m_scissor[3] = height;
}

void Graphic::getScissor(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    // A null pointer skips that value, so callers can ask for just the parts they need.
    if (x) *x = m_scissor[0];
    if (y) *y = m_scissor[1];
    if (width) *width = m_scissor[2];
    if (height) *height = m_scissor[3];
}

// ---- programs ----------------------------------------------------------------------------

void Graphic::setDefaultShaderProgram(uint32_t id, ShaderProgram* program) {
    // Adds, replaces or removes the program stored for an id; a null program means removal.
    const int32_t index = findDefaultProgram(id);
    if (program) {
        // Only a program with an owner is added to the resource manager and loaded here; one
        // without is stored as it is. This runs before the old entry is released, so setting the
        // same program again does not give it up first.
        if (program->getOwner()) {
            ResourceMgr::addIfManaged(ShaderProgResMgrHandle::getResourceMgr(), program);
            Resource::loadIfManaged(program);
        }
        if (index >= 0) {
            Resource::releaseIfManaged(s_defaultPrograms[index]);
            Resource::unuseIfManaged(s_defaultPrograms[index]);
            s_defaultPrograms[index] = program;
            return;
        }
        // Reached only for a new id, so replacing an existing program still works when the table
        // is full.
        KESTO_ASSERT(s_defaultProgramCount < kDefaultProgramCapacity, "Graphic: more than %d default shader programs",
                     kDefaultProgramCapacity);
        s_defaultProgramIds[s_defaultProgramCount] = id;
        s_defaultPrograms[s_defaultProgramCount] = program;
        ++s_defaultProgramCount;
        return;
    }
    // Removing an id that was never set does nothing.
    if (index < 0) return;
    Resource::releaseIfManaged(s_defaultPrograms[index]);
    Resource::unuseIfManaged(s_defaultPrograms[index]);
    // Fills the gap with the last entry. Removing entry 0 of three moves entry 2 there and leaves
    // two, so an index is not stable across removals.
    --s_defaultProgramCount;
    s_defaultProgramIds[index] = s_defaultProgramIds[s_defaultProgramCount];
    s_defaultPrograms[index] = s_defaultPrograms[s_defaultProgramCount];
}

ShaderProgram* Graphic::getDefaultShaderProgram(uint32_t id) {
    const int32_t index = findDefaultProgram(id);
    return index >= 0 ? s_defaultPrograms[index] : nullptr;
}

uint32_t Graphic::getDefaultShaderProgramIdByIndex(int32_t index) {
    // Indices 4 and 7 share id 6. An index outside 0 to 7 gives 0, the same id as index 5, so the
    // result cannot tell the two cases apart.
    static const uint32_t table[8] = {5, 1, 4, 13, 6, 0, 2, 6};
    return index >= 0 && index < 8 ? table[index] : 0;
}

ShaderProgram* Graphic::getDefaultShaderProgramByIndex(int32_t index) {
    return getDefaultShaderProgram(getDefaultShaderProgramIdByIndex(index));
}

void Graphic::setForcedShaderProgram(ShaderProgram* program) { s_forcedProgram = program; }
ShaderProgram* Graphic::getForcedShaderProgram() { return s_forcedProgram; }

// Picks the program id from what is bound and set at this moment. Colour in the vertices takes
// precedence, and the colour of the Graphic is then not looked at. The premultiplied variant needs
// both a premultiplied texture and an active blend state.
uint32_t Graphic::chooseDefaultProgramId(Graphic* graphic) {
    using namespace DefaultProgram;
    Texture* t = getTexture(kFragmentStage, 0);
    if (declarationHasColor(s_vertexDeclaration)) {
        if (isPremultiplied(t) && getBlendState() != kNoRenderState) return kPremultiplied | kTexture | kVertexColor;
        return t ? kTexture | kVertexColor : kVertexColor;
    }
    // Compared exactly, so even an alpha of 0.999 selects a uniform-colour program. A colour of
    // all ones needs no tint and uses the plain textured or untextured program.
    const bool coloured = graphic->getAlpha() != 1.0f || graphic->getRed() != 1.0f || graphic->getGreen() != 1.0f ||
                          graphic->getBlue() != 1.0f;
    if (coloured) return t ? kTexture | kUniformColor : kUniformColor;
    return t ? kTexture : 0;
}

ShaderProgram* Graphic::chooseDefaultProgram(Graphic* graphic) {
    const uint32_t id = chooseDefaultProgramId(graphic);
    // A uniform-colour program also needs its colour written before the draw, so it takes a
    // different path from a plain table lookup.
    if (id & DefaultProgram::kUniformColor)
        return chooseUniformColorProgram({graphic->getRed(), graphic->getGreen(), graphic->getBlue(), graphic->getAlpha()});
    return getDefaultShaderProgram(id);
}

ShaderProgram* Graphic::chooseUniformColorProgram(const Color4& color) {
    using namespace DefaultProgram;
    Texture* texture = getTexture(kFragmentStage, 0);
    const uint32_t id = texture ? kTexture | kUniformColor : kUniformColor;
    ShaderProgram* program = getDefaultShaderProgram(id);
    if (!program) return nullptr;
    Color4 value = color;
    // Scales the colour by its alpha to match the texels: red 0.8 at alpha 0.5 becomes 0.4. White
    // at alpha 0.5 becomes 0.5 in all three and therefore no longer qualifies for the alpha-only
    // program below.
    if (isPremultiplied(texture) && getBlendState() != kNoRenderState) {
        value.r *= value.a;
        value.g *= value.a;
        value.b *= value.a;
    }
    // Multiplying by 1 changes no bit: such a colour needs only its alpha applied.
    if (value.r == 1.0f && value.g == 1.0f && value.b == 1.0f)
        if (ShaderProgram* alphaOnly = getDefaultShaderProgram(id | kAlphaOnly)) program = alphaOnly;
    // A "uColor" of a larger kind than four floats would read past the colour: it is left alone.
    ShaderParam* param = program->getParam("uColor");
    if (param && param->getElementSize() <= sizeof(Color4)) param->setValues(&value, 1);
    return program;
}

DrawUniforms Graphic::computeUniforms(Graphic* graphic) {
    DrawUniforms u;
    const Matrix44 modelView = graphic->getMatrix();
    const Matrix44 projection = graphic->getProjection();
    // Matrices are row-major here and are transposed for the shader. The projection stands on the
    // left because points are column vectors.
    u.modelViewProjection = (projection * modelView).transposed();
    u.projection = projection.transposed();
    u.modelView = modelView.transposed();
    // Not transposed like the others: the shader is meant to get the inverse transpose, and
    // transposing that once more for upload gives back the plain inverse.
    u.modelViewIT = modelView.inverse();
    // The last row of the inverse is already 0, 0, 0, 1 for an affine matrix; writing it enforces
    // that for any other matrix as well.
    u.modelViewIT[12] = u.modelViewIT[13] = u.modelViewIT[14] = 0.0f;
    u.modelViewIT[15] = 1.0f;
    u.textureMatrix = graphic->getTextureMatrix().transposed();
    return u;
}

void Graphic::setMatrixUniforms(Graphic* graphic, ShaderProgram* program) {
    if (!program) return;
    const DrawUniforms u = computeUniforms(graphic);
    // The position in this array is the index of the built-in parameter, so the order must match
    // the one the shader programs use.
    const Matrix44* values[5] = {&u.modelView, &u.projection, &u.modelViewProjection, &u.modelViewIT, &u.textureMatrix};
    for (int32_t i = 0; i < 5; ++i)
        // Only 4x4 matrices take the 64 bytes; a built-in name declared with another kind is left alone.
        if (ShaderParam* param = program->getParam(i))
            if (param->getKind() == ShaderParamKind::kMat4 || param->getKind() == ShaderParamKind::kMat4Array)
                param->setMatrix(values[i]->m);
}

// A forced program skips the default choice entirely, including the step that writes the colour to
// "uColor".
ShaderProgram* Graphic::resolveProgram() { return s_forcedProgram ? s_forcedProgram : chooseDefaultProgram(this); }

// The last step shared by the draw paths. The matrices are written just before the draw so that
// they reflect the current stack. The count goes up even if the device has no context to record
// into.
void Graphic::issueDraw(ShaderProgram* program, int32_t kind) {
    setMatrixUniforms(this, program);
    ++s_drawCount;
    getDrawDevice()->draw(program, kind, 1);
}

uint64_t Graphic::getDrawCount() { return s_drawCount; }

// ---- drawing -----------------------------------------------------------------------------

uint32_t Graphic::vertexCountForPrimitives(int32_t kind, uint32_t n) {
    // Two triangles take 6 vertices as a list but 4 as a strip. Strips keep their fixed extra even
    // for n = 0, giving 2 and 1 vertices, while an unknown kind gives 0.
    switch (kind) {
    case kTriangleList: return 3 * n;
    case kTriangleStrip: return n + 2;
    case kLineList: return 2 * n;
    case kLineStrip: return n + 1;
    case kPointList: return n;
    default: return 0;
    }
}

void Graphic::drawPrimitives(int32_t kind, uint32_t primitiveCount, const void* vertices) {
    drawVertices(kind, vertices, vertexCountForPrimitives(kind, primitiveCount));
}

void Graphic::drawVertices(int32_t kind, const void* vertices, uint32_t count) {
    // The stride comes from the current declaration, so setVertexFormat or setVertexDeclaration
    // must come first and must match the layout of the data.
    const uint32_t stride = getVertexStride(s_vertexDeclaration);
    BufferSlice slice = allocTransientVertices(s_vertexDeclaration, count, 0);
    // Skipped if either pointer is null. The count is widened before the multiplication so that
    // the byte size is not cut to 32 bits.
    if (slice.data && vertices) std::memcpy(slice.data, vertices, static_cast<size_t>(count) * stride);
    bindVertexSlice(slice);
    drawBound(kind);
    // Unbinding also resets the declaration to none, so the format has to be set again before the
    // next drawVertices.
    bindVertexBuffer(nullptr);
}

void Graphic::drawBound(int32_t kind) {
    // An index buffer left over from an earlier draw would otherwise still be bound for this
    // non-indexed one.
    bindIndexBuffer(nullptr);
    ShaderProgram* program = resolveProgram();
    if (!program) return;
    issueDraw(program, kind);
}

void Graphic::drawIndexed(int32_t kind, const void* vertices, uint32_t vertexCount, const uint16_t* indices,
                          int32_t indexCount) {
    drawIndexedWith(kind, vertices, vertexCount, indices, indexCount, false);
}

void Graphic::drawIndexed32(int32_t kind, const void* vertices, uint32_t vertexCount, const uint32_t* indices,
                            int32_t indexCount) {
    drawIndexedWith(kind, vertices, vertexCount, indices, indexCount, true);
}

void Graphic::drawIndexedWith(int32_t kind, const void* vertices, uint32_t vertexCount, const void* indices,
                              int32_t indexCount, bool wide) {
    const uint32_t stride = getVertexStride(s_vertexDeclaration);
    // A negative index count is treated as zero instead of turning into a huge unsigned one.
    const uint32_t count = indexCount > 0 ? static_cast<uint32_t>(indexCount) : 0;
    BufferSlice vertexSlice = allocTransientVertices(s_vertexDeclaration, vertexCount, 0);
    if (vertexSlice.data && vertices) std::memcpy(vertexSlice.data, vertices, static_cast<size_t>(vertexCount) * stride);
    // 0x04 is BufferFlags::kIndex32. It has to agree with the 4 or 2 bytes per index copied below.
    BufferSlice indexSlice = allocTransientIndices(count, wide ? 0x04u : 0u);
    if (indexSlice.data && indices) std::memcpy(indexSlice.data, indices, static_cast<size_t>(count) * (wide ? 4 : 2));
    ShaderProgram* program = resolveProgram();
    // Nothing has been bound yet at this point, so this return has nothing to undo, and the
    // declaration set by the caller stays in force.
    if (!program) return;
    bindVertexSlice(vertexSlice);
    bindIndexSlice(indexSlice);
    issueDraw(program, kind);
    bindVertexBuffer(nullptr);
    bindIndexBuffer(nullptr);
}

// Uses the buffers the caller has bound and leaves them bound, along with the declaration, so
// several draws can share them.
void Graphic::drawBoundIndexed(int32_t kind) {
    ShaderProgram* program = resolveProgram();
    if (!program) return;
    issueDraw(program, kind);
}

Vector2 Graphic::textureTexelSize(const Texture* texture) {
    // A size of 1 by 1 lets drawQuad divide without a special case for untextured quads.
    if (!texture) return {1.0f, 1.0f};
    return {std::floor(static_cast<float>(texture->getWidth())), std::floor(static_cast<float>(texture->getHeight()))};
}

void Graphic::drawQuad(Texture* texture, float x, float y, float w, float h, float tu0, float tv0, float tu1, float tv1,
                       float z) {
    const DrawingState saved = m_state;
    // Four components at 1 add up to 4 and need no colour in the vertices. With alpha at 0.5 the
    // sum is 3.5, and each vertex carries the colour.
    const bool vertexColor = m_state.red + m_state.green + m_state.blue + m_state.alpha < 4.0f;
    // Nine floats is the largest vertex: 3 for position, 2 for texture coordinates and 4 for
    // colour. The stride below is counted in floats, not bytes.
    float vertices[4 * 9];
    const int stride = 3 + (texture ? 2 : 0) + (vertexColor ? 4 : 0);
    // Corners run top left, top right, bottom left, bottom right, the order in which a strip of
    // four covers the quad with two triangles.
    const float px[4] = {x, x + w, x, x + w};
    const float py[4] = {y, y, y + h, y + h};
    const Vector2 texels = textureTexelSize(texture);
    // Texture coordinates come in as texels: 32 on a texture 128 wide becomes 0.25.
    const float u[4] = {tu0 / texels.x, tu1 / texels.x, tu0 / texels.x, tu1 / texels.x};
    const float v[4] = {tv0 / texels.y, tv0 / texels.y, tv1 / texels.y, tv1 / texels.y};
    for (int i = 0; i < 4; ++i) {
        float* out = vertices + i * stride;
        *out++ = px[i];
        *out++ = py[i];
        *out++ = z;
        if (texture) {
            *out++ = u[i];
            *out++ = v[i];
        }
        if (vertexColor) {
            *out++ = m_state.red;
            *out++ = m_state.green;
            *out++ = m_state.blue;
            *out++ = m_state.alpha;
        }
    }
    // Must come before applyBlendMode, which reads this slot to tell whether the texture is
    // premultiplied.
    setTexture(kFragmentStage, 0, texture);
    applyBlendMode();
    // The flags have to name exactly the parts written by the loop above, since the copy in
    // drawVertices takes its stride from this format.
    setVertexFormat(LegacyVertex::kPosition | (texture ? LegacyVertex::kTexcoord0 : 0u) |
                    (vertexColor ? LegacyVertex::kFloatColor : 0u));
    // The tint is already in the vertices. With the state colour at 1, the default choice cannot
    // select a uniform-colour program and tint the quad through that as well.
    m_state.alpha = m_state.red = m_state.green = m_state.blue = m_state.fourth = 1.0f;
    drawVertices(kTriangleStrip, vertices, 4);
    setVertexFormat(0);
    setTexture(kFragmentStage, 0, nullptr);
    // Puts back just the five values changed above. The blend state stays as applied, and texture
    // slot 0 is left empty.
    m_state.alpha = saved.alpha;
    m_state.red = saved.red;
    m_state.green = saved.green;
    m_state.blue = saved.blue;
    m_state.fourth = saved.fourth;
}

// The source area has the same size as the target, one texel per unit: u = 64 with w = 32 covers
// texels 64 to 96.
void Graphic::drawImage(Texture* texture, float x, float y, float w, float h, float u, float v, float z) {
    drawQuad(texture, x, y, w, h, u, v, u + w, v + h, z);
}

void Graphic::drawRect(float x, float y, float w, float h, float z) { drawQuad(nullptr, x, y, w, h, 0, 0, 0, 0, z); }

void Graphic::setSpriteBatcher(Graphic* graphic, VertexBufferSpritesGraphic* batcher) {
    if (graphic) graphic->m_spriteBatcher = batcher;
}

// ---- context operations ------------------------------------------------------------------

void Graphic::setTexture(uint32_t stage, uint32_t slot, Texture* texture) {
    getDrawDevice()->bindTexture(stage, slot, texture, -1);
}
Texture* Graphic::getTexture(uint32_t stage, uint32_t slot) { return getDrawDevice()->getTexture(stage, slot); }

uint8_t Graphic::setVertexFormat(uint32_t legacyFlags) {
    // One entry more than the maximum, so that a full set of elements still leaves room for the
    // end entry.
    VertexElement elements[kMaxVertexElements + 1];
    buildLegacyVertexFormat(legacyFlags, elements);
    s_vertexDeclaration = registerVertexDeclaration(elements);
    return s_vertexDeclaration;
}

uint8_t Graphic::getVertexDeclaration() { return s_vertexDeclaration; }
// Changes only the declaration used for later copies and program choice; no buffer is bound or
// unbound.
void Graphic::setVertexDeclaration(uint8_t id) { s_vertexDeclaration = id; }

void Graphic::bindVertexBuffer(VertexBuffer* buffer) {
    // The declaration follows the buffer, so the program choice matches what is bound; null clears
    // it.
    s_vertexDeclaration = buffer ? vertexBufferSlice(buffer).declarationId : kNoRenderState;
    getDrawDevice()->bindVertexBuffer(buffer);
}

void Graphic::bindIndexBuffer(IndexBuffer* buffer) { getDrawDevice()->bindIndexBuffer(buffer); }

void Graphic::bindVertexSlice(const BufferSlice& slice) {
    // A transient slice carries the declaration it was allocated with, which becomes the current
    // one again here.
    s_vertexDeclaration = slice.declarationId;
    getDrawDevice()->setVertexSlice(slice);
}

void Graphic::bindIndexSlice(const BufferSlice& slice) { getDrawDevice()->setIndexSlice(slice); }
uint8_t Graphic::getBlendState() { return getDrawDevice()->getBlendStateId(); }
void Graphic::setBlendState(uint8_t id) { getDrawDevice()->setBlendStateId(id); }
void Graphic::setDepthState(uint8_t id) { getDrawDevice()->setDepthStateId(id); }
void Graphic::setStencilState(uint8_t id) { getDrawDevice()->setStencilStateId(id); }
void Graphic::setRasterizerState(uint8_t id) { getDrawDevice()->setRasterizerStateId(id); }
void Graphic::setViewport(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    getDrawDevice()->setViewport(x, y, width, height);
}

// ---- factory and frame -------------------------------------------------------------------

GraphicFactory* GraphicFactory::create() {
    // Created once on the first call and then shared; get() returns null until that has happened.
    if (!s_factory) s_factory = new GraphicFactory();
    return s_factory;
}
GraphicFactory* GraphicFactory::get() { return s_factory; }

// Each call allocates a new object and keeps no record of it, so its lifetime is up to the caller.
Graphic* GraphicFactory::createGraphic() { return new Graphic(); }
Graphic* GraphicFactory::createSpriteBatcher(Graphic* wrapped) {
    return new VertexBufferSpritesGraphic(wrapped, VertexBufferSpritesGraphic::kDefaultCapacity);
}

void beginFrame() { getGraphicsBackend()->beginFrame(); }

} // namespace Kesto
