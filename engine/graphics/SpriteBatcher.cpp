/*
 * Turns quads and triangle strips into sprites with finished corners and colours, gathers them in
 * one array and draws them in runs. drawQuad and drawVertices build a sprite with makeSprite and
 * pass it to addSprite, which flushes when the sprite does not fit the open batch or the array is
 * full. Sprites must be drawn between beginPaint, which gives the wrapped graphic an identity
 * matrix, and endPaint, which flushes the rest. Other draws go through drawOnWrapped, which
 * flushes first to keep the drawing order; drawBoundWithOwnMatrix does not.
 */
#include "engine/graphics/SpriteBatcher.h"

#include <cmath>

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/RenderStates.h"
#include "engine/graphics/Texture.h"

namespace Kesto {

namespace {

// Rows of four with the translation in elements 3, 7 and 11. The bottom row is not read, so the
// matrix is taken as affine and there is no division by w.
Vector3 transformCorner(const Matrix44& m, float x, float y, float z) {
    return {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
            m[8] * x + m[9] * y + m[10] * z + m[11]};
}

} // namespace

// A capacity below 1 becomes 1, so one sprite fits in any case. Room is reserved for the larger,
// textured layout: 3000 sprites take 3000 * 6 * 9 = 162000 floats.
VertexBufferSpritesGraphic::VertexBufferSpritesGraphic(Graphic* wrapped, int32_t capacity)
    : GraphicWrapper(wrapped), m_capacity(capacity > 0 ? capacity : 1),
      m_vertices(new float[static_cast<size_t>(m_capacity) * kVerticesPerSprite * kFloatsPerVertex]) {
    closeBatch();
}

VertexBufferSpritesGraphic::~VertexBufferSpritesGraphic() { delete[] m_vertices; }

// Drops the collected sprites without drawing them. The layout, write position and batch flags
// keep their old values until openBatch sets them again.
void VertexBufferSpritesGraphic::closeBatch() {
    m_count = 0;
    m_open = 0;
    m_batchTexture = nullptr;
    m_batchProgram = nullptr;
    m_batchBlendMode = kBlendModeNormal;
}

void VertexBufferSpritesGraphic::beginPaint() {
    closeBatch();
    m_depth = 0;
    // The batcher takes over the wrapped graphic's matrix and colour, which must be read before
    // the identity is loaded below. With the matrix left in place there, corners would be
    // transformed twice.
    m_own.matrix = m_wrapped->getMatrix();
    const Color4 color = m_wrapped->getColor();
    m_own.red = color.r;
    m_own.green = color.g;
    m_own.blue = color.b;
    m_own.alpha = m_wrapped->getAlpha();
    m_wrapped->pushState();
    m_wrapped->loadMatrix(Matrix44());
}

void VertexBufferSpritesGraphic::endPaint() {
    // Must come before popState, which takes away the identity matrix the batch is drawn with.
    flush();
    m_wrapped->popState();
}

void VertexBufferSpritesGraphic::multiplyColor(float r, float g, float b) {
    m_own.red *= r;
    m_own.green *= g;
    m_own.blue *= b;
}

void VertexBufferSpritesGraphic::setColor(float r, float g, float b) {
    m_own.red = r;
    m_own.green = g;
    m_own.blue = b;
}

// Saves only the batcher's own state and needs no flush, because collected sprites already carry
// their corners, colour and blend mode.
void VertexBufferSpritesGraphic::pushState() {
    checkStackPush(m_depth, kSavedStateCapacity, "VertexBufferSpritesGraphic::pushState");
    m_saved[m_depth++] = m_own;
}

void VertexBufferSpritesGraphic::popState() {
    checkStackPop(m_depth, "VertexBufferSpritesGraphic::popState");
    m_own = m_saved[--m_depth];
}

void VertexBufferSpritesGraphic::translate(float x, float y, float z) { translateMatrix(m_own.matrix, x, y, z); }
void VertexBufferSpritesGraphic::scale(float x, float y, float z) { scaleMatrix(m_own.matrix, x, y, z); }

// The batcher turns about X the other way round from a plain Graphic.
void VertexBufferSpritesGraphic::rotateX(float degrees) { rotateMatrixColumns(m_own.matrix, 1, 2, -degrees, 3); }
void VertexBufferSpritesGraphic::rotateY(float degrees) { rotateMatrixColumns(m_own.matrix, 0, 2, degrees, 3); }
void VertexBufferSpritesGraphic::rotateZ(float degrees) { rotateMatrixColumns(m_own.matrix, 0, 1, degrees, 3); }
void VertexBufferSpritesGraphic::multMatrix(const Matrix44& m) { m_own.matrix = m_own.matrix * m; }

// Forces the bottom row to 0, 0, 0, 1, matching transformCorner, which ignores it.
Matrix44 VertexBufferSpritesGraphic::getMatrix() {
    Matrix44 m = m_own.matrix;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return m;
}

bool VertexBufferSpritesGraphic::hitTest(float x, float y, float left, float top, float right, float bottom) {
    const Vector3 s = getMatrix().getScale();
    // A zero scale on any axis leaves the matrix without an inverse, so nothing can be hit.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return false;
    const Matrix44 inverse = getMatrix().inverse();
    // Takes the point back into local space at z = 0 and compares it there, edges included. With a
    // scale of 2 and a translation of 10, x = 30 becomes 30 / 2 - 5 = 10.
    const float px = inverse[0] * x + inverse[1] * y + inverse[3];
    const float py = inverse[4] * x + inverse[5] * y + inverse[7];
    const float pw = inverse[12] * x + inverse[13] * y + inverse[15];
    return left <= px / pw && px / pw <= right && top <= py / pw && py / pw <= bottom;
}

// The z argument is ignored: the point is taken at z = 0 and returned with z 0 and w 1.
Vector4 VertexBufferSpritesGraphic::projectPoint(float x, float y, float) {
    const Matrix44& m = m_own.matrix;
    return {m[0] * x + m[1] * y + m[3], m[4] * x + m[5] * y + m[7], 0.0f, 1.0f};
}

void VertexBufferSpritesGraphic::setScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Sprites collected so far belong to the old rectangle and have to be drawn before it changes.
    flush();
    m_wrapped->setScissor(x, y, width, height);
}

// ---- sprites -----------------------------------------------------------------------------

FloatSpriteRectangle VertexBufferSpritesGraphic::makeSprite(Texture* texture, const Vector3 corners[4],
                                                            const float uv[4][2]) const {
    FloatSpriteRectangle sprite;
    sprite.texture = texture;
    // The forced program is recorded when the sprite is made, as are colour and blend mode below,
    // so later state changes do not reach sprites already collected.
    sprite.program = getForcedShaderProgram();
    for (int i = 0; i < 4; ++i) {
        sprite.corners[i][0] = corners[i].x;
        sprite.corners[i][1] = corners[i].y;
        sprite.corners[i][2] = corners[i].z;
        sprite.texcoords[i][0] = uv[i][0];
        sprite.texcoords[i][1] = uv[i][1];
    }
    sprite.red = m_own.red;
    sprite.green = m_own.green;
    sprite.blue = m_own.blue;
    sprite.alpha = m_own.alpha;
    sprite.blendMode = m_own.blendMode;
    return sprite;
}

void VertexBufferSpritesGraphic::drawQuad(Texture* texture, float x, float y, float w, float h, float tu0, float tv0,
                                          float tu1, float tv1, float z) {
    const Matrix44& m = m_own.matrix;
    const Vector3 corners[4] = {transformCorner(m, x, y, z), transformCorner(m, x + w, y, z),
                                transformCorner(m, x, y + h, z), transformCorner(m, x + w, y + h, z)};
    float uv[4][2] = {};
    if (texture) {
        const Vector2 texels = textureTexelSize(texture);
        // Texel positions become texture coordinates: texel 64 of a 256 wide texture gives 0.25.
        // Corners and coordinates share the order (x, y), (x + w, y), (x, y + h), (x + w, y + h).
        const float u0 = tu0 / texels.x, u1 = tu1 / texels.x, v0 = tv0 / texels.y, v1 = tv1 / texels.y;
        const float values[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
        for (int i = 0; i < 4; ++i) {
            uv[i][0] = values[i][0];
            uv[i][1] = values[i][1];
        }
    }
    // Has to be set just before addSprite, which reads the flag for this one sprite and clears it.
    m_nextPixelExact = texture && isPixelExact(corners, tu1 - tu0, tv1 - tv0);
    addSprite(makeSprite(texture, corners, uv));
}

bool VertexBufferSpritesGraphic::isPixelExact(const Vector3 corners[4], float texelWidth, float texelHeight) {
    DeviceMgr* device = DeviceMgr::getSingleton();
    if (!device) return false;
    const ScreenInfo& screen = device->getCurrentScreen();
    if (screen.logicalWidth <= 0 || screen.logicalHeight <= 0) return false;
    // Screen pixels per logical unit. With a viewport 1920 wide over 960 logical units sx is 2, so
    // a quad 32 units wide covers 64 pixels and is exact only with 64 texels across.
    const float sx = static_cast<float>(screen.viewportWidth) / static_cast<float>(screen.logicalWidth);
    const float sy = static_cast<float>(screen.viewportHeight) / static_cast<float>(screen.logicalHeight);
    // Small enough to reject real scaling or offsets, while rounding errors from the matrix still
    // pass.
    constexpr float kTolerance = 1.0f / 256.0f;
    auto near = [](float a, float b) { return std::fabs(a - b) <= kTolerance; };
    auto whole = [&](float v) { return near(v, std::round(v)); };
    // Axis-aligned, unturned and unmirrored...
    if (!near(corners[0].y, corners[1].y) || !near(corners[0].x, corners[2].x) ||
        !near(corners[3].x, corners[1].x) || !near(corners[3].y, corners[2].y))
        return false;
    // ...one pixel per texel, starting on a pixel corner.
    const float x0 = static_cast<float>(screen.viewportX) + corners[0].x * sx;
    const float y0 = static_cast<float>(screen.viewportY) + corners[0].y * sy;
    return near((corners[1].x - corners[0].x) * sx, texelWidth) && near((corners[2].y - corners[0].y) * sy, texelHeight) &&
           whole(x0) && whole(y0);
}

void VertexBufferSpritesGraphic::openBatch(const FloatSpriteRectangle& sprite) {
    m_open = 1;
    m_count = 0;
    m_batchTexture = sprite.texture;
    m_batchProgram = sprite.program;
    m_batchBlendMode = sprite.blendMode;
    m_batchPixelExact = 1;
    m_batchOneColor = 1;
    m_batchColor = {sprite.red, sprite.green, sprite.blue, sprite.alpha};
    // Position takes 3 floats, texture coordinates 2 and colour 4, so the stride is 9 floats with
    // a texture and 7 without. The texture is the same for the whole batch, so the layout cannot
    // change within it.
    m_colorOffset = sprite.texture ? 5 : 3;
    m_stride = sprite.texture ? 9 : 7;
    m_writeVertex = 0;
}

void VertexBufferSpritesGraphic::appendSprite(const FloatSpriteRectangle& s) {
    // Corner 0 and corner 3 are repeated so that the triangles between sprites are degenerate.
    static constexpr int kOrder[kVerticesPerSprite] = {0, 0, 2, 1, 3, 3};
    // Corners go out as 0, 0, 2, 1, 3, 3. Triangles (0, 2, 1) and (2, 1, 3) form the quad; those
    // spanning the joint to the next sprite, such as (1, 3, 3) and (3, 3, 0), have no area.
    for (int v = 0; v < kVerticesPerSprite; ++v) {
        const int corner = kOrder[v];
        float* position = m_vertices + m_writeVertex;
        float* color = position + m_colorOffset;
        position[0] = s.corners[corner][0];
        position[1] = s.corners[corner][1];
        position[2] = s.corners[corner][2];
        if (m_batchTexture) {
            position[3] = s.texcoords[corner][0];
            position[4] = s.texcoords[corner][1];
        }
        color[0] = s.red;
        color[1] = s.green;
        color[2] = s.blue;
        // The first and last vertex belong only to triangles without area, so their alpha of 1
        // reaches no pixel.
        color[3] = (v == 0 || v == kVerticesPerSprite - 1) ? 1.0f : s.alpha;
        m_writeVertex += static_cast<size_t>(m_stride);
    }
}

void VertexBufferSpritesGraphic::addSprite(const FloatSpriteRectangle& sprite) {
    // Only neighbouring sprites are merged, which keeps the drawing order that blending depends
    // on. A sprite with a forced program never matches, not even one with the same program, so it
    // gets a batch of its own.
    const bool compatible = m_open && sprite.blendMode == m_batchBlendMode && sprite.texture == m_batchTexture &&
                            sprite.program == m_batchProgram && sprite.program == nullptr;
    if (!compatible) {
        flush();
        openBatch(sprite);
    }
    appendSprite(sprite);
    // Compared exactly with the first sprite's colour; a single difference sends the whole batch
    // back to per-vertex colours.
    if (sprite.red != m_batchColor.r || sprite.green != m_batchColor.g || sprite.blue != m_batchColor.b ||
        sprite.alpha != m_batchColor.a)
        m_batchOneColor = 0;
    // One sprite that is not pixel exact turns nearest filtering off for the whole batch. Sprites
    // from drawVertices count as such, since only drawQuad sets the flag.
    if (!m_nextPixelExact) m_batchPixelExact = 0;
    m_nextPixelExact = 0;
    // Flushing as soon as the array is full means appendSprite finds room for the next sprite.
    if (++m_count >= m_capacity) flush();
}

void VertexBufferSpritesGraphic::flush() {
    if (m_count < 1) {
        closeBatch();
        return;
    }
    // The draw below changes the program, vertex declaration, texture and blend state, so all four
    // are kept and put back afterwards.
    ShaderProgram* savedProgram = getForcedShaderProgram();
    const uint8_t savedDeclaration = getVertexDeclaration();
    Texture* savedTexture = getTexture(kFragmentStage, 0);
    const uint8_t savedBlendState = getBlendState();

    setVertexFormat(m_batchTexture ? (LegacyVertex::kPosition | LegacyVertex::kTexcoord0 | LegacyVertex::kFloatColor)
                                   : (LegacyVertex::kPosition | LegacyVertex::kFloatColor));
    if (m_batchTexture && m_batchPixelExact) {
        // The texture's addressing with nearest minification, magnification and mip selection.
        constexpr uint32_t kFilterBits = 0x1F00, kNearest = 0x100 | 0x400 | 0x1000;
        // Only the filter bits are replaced: flags 0x0A04 become 0x0004, then 0x1504 with the
        // nearest bits added.
        const uint32_t flags = (m_batchTexture->getFlags() & ~kFilterBits) | kNearest;
        getDrawDevice()->bindTexture(kFragmentStage, 0, m_batchTexture, static_cast<int32_t>(flags & 0x1FFC));
    } else {
        setTexture(kFragmentStage, 0, m_batchTexture);
    }
    m_wrapped->setBlendMode(m_batchBlendMode);
    m_wrapped->applyBlendMode();
    // One colour for the whole batch: given once to a program that does not interpolate it (the
    // vertices keep their colours; a program without a colour input does not read them). Without
    // such a program the default one for the vertex colours draws the batch.
    ShaderProgram* program = m_batchProgram;
    if (!program && m_batchOneColor) program = chooseUniformColorProgram(m_batchColor);
    setForcedShaderProgram(program);
    // The count is in triangles, two fewer than the strip's vertices: one sprite has 6 vertices
    // and 4 triangles, two sprites have 12 and 10.
    m_wrapped->drawPrimitives(kTriangleStrip, static_cast<uint32_t>(m_count * kVerticesPerSprite - 2), m_vertices);
    ++m_flushCount;

    setBlendState(savedBlendState);
    setTexture(kFragmentStage, 0, savedTexture);
    setVertexDeclaration(savedDeclaration);
    setForcedShaderProgram(savedProgram);
    closeBatch();
}

// ---- other draws -------------------------------------------------------------------------

template <typename Draw>
void VertexBufferSpritesGraphic::drawOnWrapped(Draw&& draw) {
    // Earlier sprites must appear beneath this draw, and they need the identity matrix that is
    // replaced below until popState brings it back.
    flush();
    m_wrapped->pushState();
    m_wrapped->loadMatrix(getMatrix());
    m_wrapped->setColor(m_own.red, m_own.green, m_own.blue);
    m_wrapped->setAlpha(m_own.alpha);
    draw();
    m_wrapped->popState();
}

void VertexBufferSpritesGraphic::drawVertices(int32_t kind, const void* vertices, uint32_t count) {
    // Only strips drawn without a forced program are split into sprites; everything else reaches
    // the wrapped graphic with its vertices unchanged.
    if (kind != kTriangleStrip || getForcedShaderProgram()) {
        drawOnWrapped([&] { m_wrapped->drawVertices(kind, vertices, count); });
        return;
    }
    // Strip vertices of five floats (x, y, z, u, v) become sprites: each quad of the strip one,
    // a remaining odd triangle one whose last corner repeats its third.
    const float* data = static_cast<const float*>(vertices);
    Texture* texture = getTexture(kFragmentStage, 0);
    const Matrix44& m = m_own.matrix;
    auto vertex = [&](uint32_t i, Vector3* corner, float* uv) {
        const float* v = data + static_cast<size_t>(i) * 5;
        *corner = transformCorner(m, v[0], v[1], v[2]);
        uv[0] = v[3];
        uv[1] = v[4];
    };
    uint32_t q = 0;
    // Each quad uses four vertices and shares two with the next. A count of 7 gives quads from 0
    // to 3 and 2 to 5, leaving 4, 5, 6 for the triangle below; a count under 3 draws nothing.
    for (; 2 * q + 3 < count; ++q) {
        const uint32_t s = 2 * q;
        Vector3 corners[4];
        float uv[4][2];
        vertex(s, &corners[0], uv[0]);
        // Strip vertices 1 and 2 swap places because appendSprite writes corner 2 before corner 1,
        // which restores the strip's original order and winding.
        vertex(s + 2, &corners[1], uv[1]);
        vertex(s + 1, &corners[2], uv[2]);
        vertex(s + 3, &corners[3], uv[3]);
        addSprite(makeSprite(texture, corners, uv));
    }
    const uint32_t s = 2 * q;
    if (s + 2 < count) {
        Vector3 corners[4];
        float uv[4][2];
        vertex(s, &corners[0], uv[0]);
        vertex(s + 2, &corners[1], uv[1]);
        vertex(s + 1, &corners[2], uv[2]);
        // With corner 3 equal to corner 2 the sprite's second triangle (2, 1, 3) collapses,
        // leaving just the one triangle.
        corners[3] = corners[2];
        uv[3][0] = uv[2][0];
        uv[3][1] = uv[2][1];
        addSprite(makeSprite(texture, corners, uv));
    }
}

void VertexBufferSpritesGraphic::drawBound(int32_t kind) {
    drawOnWrapped([&] { m_wrapped->drawBound(kind); });
}

void VertexBufferSpritesGraphic::drawIndexed(int32_t kind, const void* vertices, uint32_t vertexCount,
                                             const uint16_t* indices, int32_t indexCount) {
    drawOnWrapped([&] { m_wrapped->drawIndexed(kind, vertices, vertexCount, indices, indexCount); });
}

void VertexBufferSpritesGraphic::drawBoundIndexed(int32_t kind) {
    drawOnWrapped([&] { m_wrapped->drawBoundIndexed(kind); });
}

// Sprites still waiting in the batch are drawn after this call, so a caller that needs them
// beneath it has to flush first. The batcher's colour and alpha are not passed on, unlike in
// drawOnWrapped.
void VertexBufferSpritesGraphic::drawBoundWithOwnMatrix(int32_t kind) {
    m_wrapped->pushState();
    m_wrapped->loadMatrix(getMatrix());
    m_wrapped->drawBound(kind);
    m_wrapped->popState();
}

} // namespace Kesto
