/*
 * Redirects a graphic's painting and clearing into its own frame buffer. beginPaint remembers the
 * bound target in m_previous and binds its own, and endPaint binds the remembered one again, so
 * the two must be called in pairs and not nested on one object. Without a current graphic context
 * the binding steps are skipped.
 */
#include "engine/graphics/TextureGraphic.h"

#include "engine/graphics/FrameBuffer.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsBackend.h"

namespace Kesto {

namespace {
// Negates y. Applied twice it is the identity, so getProjection undoes the flip of setProjection
// with the same matrix.
const Matrix44 kMirror = Matrix44::makeScaleXYZ(1.0f, -1.0f, 1.0f);
} // namespace

TextureGraphic::TextureGraphic(FrameBuffer* target) : m_target(target) {}

TextureGraphic::~TextureGraphic() { destroyFrameBuffer(m_target); }

void TextureGraphic::clear(const Color4& color, uint32_t flags, bool depth, bool stencil) {
    GraphicContext* context = getCurrentGraphicContext();
    // Saving and rebinding lets clear be called outside beginPaint and endPaint without disturbing
    // the current target.
    FrameBuffer* previous = context ? context->getFrameBuffer() : nullptr;
    if (context) context->bindFrameBuffer(m_target);
    Graphic::clear(color, flags, depth, stencil);
    if (context) context->bindFrameBuffer(previous);
}

void TextureGraphic::beginPaint() {
    GraphicContext* context = getCurrentGraphicContext();
    m_previous = context ? context->getFrameBuffer() : nullptr;
    if (context) context->bindFrameBuffer(m_target);
    pushMatrix();
    loadMatrix(Matrix44());
    m_savedProjection = getProjection();
    const float width = m_target ? float(m_target->getWidth()) : 0.0f;
    const float height = m_target ? float(m_target->getHeight()) : 0.0f;
    // Goes through the override, so the matrix is stored mirrored. For a 256 x 128 target, x runs
    // from 0 to 256 and y from 0 at the top to 128 at the bottom.
    setProjection(Matrix44::makeOrtho(0.0f, width, height, 0.0f, -10000.0f, 10000.0f));
    if (getClearOnBeginPaint()) clear(Color4{0.0f, 0.0f, 0.0f, 0.0f}, 1, true, true);
}

void TextureGraphic::endPaint() {
    Graphic::setProjection(m_savedProjection);
    popMatrix();
    if (GraphicContext* context = getCurrentGraphicContext()) context->bindFrameBuffer(m_previous);
    m_previous = nullptr;
}

void TextureGraphic::setProjection(const Matrix44& m) { Graphic::setProjection(mirrors() ? kMirror * m : m); }

Matrix44 TextureGraphic::getProjection() {
    const Matrix44 stored = Graphic::getProjection();
    return mirrors() ? kMirror * stored : stored;
}

} // namespace Kesto
