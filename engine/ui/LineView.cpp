/*
 * Turns a segment and a sub-image into one triangle strip and draws it. load() does the geometry:
 * it settles the thickness, picks texture corners for the orientation, offsets the segment to both
 * sides along its normal and hands the offsets to the stretched or the tiled builder. paint()
 * reads what load() left in m_vertices and m_primitiveCount, so a change of segment, orientation,
 * alignment or thickness shows after the next load(). unload() drops the vertices but keeps the
 * image pointer, which lets load() run again.
 */
#include "engine/ui/LineView.h"

#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/ShaderProgram.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/Texture.h"
#include "engine/sprites/SubImage.h"

#include <cmath>

namespace Kesto {

namespace {
// The default program that multiplies the texture by one colour.
constexpr int32_t kColouredTextureProgram = 7;

// Cuts towards zero, and turns NaN or infinity into 0 so that callers can treat a bad size like an
// empty one.
float integerPart(float value) { return std::isfinite(value) ? std::trunc(value) : 0.0f; }

// The size texture coordinates in texels are divided by: the texture's size times its scale (1 x 1
// without a texture, or for a size that comes to nothing).
Vector2 texelSize(const Texture* texture) {
    // Falling back to 1 keeps the later divisions defined. A texture 256 wide with scale 0.5 gives
    // 128, so a corner at texel 64 becomes u = 0.5.
    if (!texture) return {1.0f, 1.0f};
    const float w = integerPart(static_cast<float>(texture->getWidth()) * texture->getScale());
    const float h = integerPart(static_cast<float>(texture->getHeight()) * texture->getScale());
    return {w > 0.0f ? w : 1.0f, h > 0.0f ? h : 1.0f};
}

Vector2 lerp(const Vector2& from, const Vector2& to, float f) { return from + (to - from) * f; }
} // namespace

LineView::~LineView() { setImage(nullptr); }

void LineView::setImage(SubImage* image) {
    // Setting the same image again must not take a second use, since one use is given back per
    // change. This also makes the destructor's call do nothing when no image is set.
    if (image == m_image) return;
    // The new image's use is taken before the old one's is given back, and m_image has already
    // moved on by then, so it does not point at an image whose use is gone.
    useRegisteredDrawable(image);
    SubImage* previous = m_image;
    m_image = image;
    Resource::unuseIfManaged(previous);
}

// Orientations 4 and 8 run the image's horizontal axis along the line, 1 and 2 its vertical axis.
// With 8, A to B is (l, t) to (r, t), so u grows from start to end and v from the inner to the
// outer side; 4 is the same turned by half a turn.
bool LineView::cornersFor(int32_t orientation, float l, float t, float r, float b, Corners& c) {
    switch (orientation) {
    case kOrientation1: c = {{r, t}, {r, b}, {l, t}, {l, b}}; return true;
    case kOrientation2: c = {{l, b}, {l, t}, {r, b}, {r, t}}; return true;
    case kOrientation4: c = {{r, b}, {l, b}, {r, t}, {l, t}}; return true;
    case kOrientation8: c = {{l, t}, {r, t}, {l, b}, {r, b}}; return true;
    default: return false;
    }
}

void LineView::load() {
    if (!m_image) return;
    Resource::loadIfManaged(m_image);
    const float l = static_cast<float>(m_image->getClipX()), t = static_cast<float>(m_image->getClipY());
    const float r = static_cast<float>(m_image->getClipRight()), b = static_cast<float>(m_image->getClipBottom());
    // The derived value replaces the negative one, so later loads keep it until a negative
    // thickness is set again. The side used is the one lying across the line: with orientation 1,
    // a clip 16 wide, scale 0.5 and factor 2, the size is 8 and the thickness 16.
    if (m_thickness < 0.0f) {
        const bool across = m_orientation == kOrientation1 || m_orientation == kOrientation2;
        const bool along = m_orientation == kOrientation4 || m_orientation == kOrientation8;
        const float size = across ? integerPart(m_image->getScaleX() * (r - l))
                                  : (along ? integerPart(m_image->getScaleY() * (b - t)) : 0.0f);
        m_thickness = m_thicknessFactor * size;
    }
    cornersFor(m_orientation, l, t, r, b, m_corners);

    float length = 0.0f;
    // The two offsets shift the segment sideways to form the strip's edges. A centred thickness of
    // 10 puts the inner edge at -5 and the outer one at +5 along the normal.
    const Vector2 normal = m_segment.normal(&length);
    const float w = m_thickness;
    Vector2 inner, outer;
    switch (m_alignment) {
    case kAlignOuter: outer = normal * w; break;
    case kAlignCentred:
        inner = normal * (-w * 0.5f);
        outer = normal * (w * 0.5f);
        break;
    case kAlignInner: inner = normal * -w; break;
    default: break;
    }
    const Vector2 texels = texelSize(m_image->getTexture());
    // Cleared before building because buildTiled can return early; paint() then finds no vertices
    // and draws nothing instead of the old strip.
    m_vertices.clear();
    m_primitiveCount = 0;
    if (m_stretched) buildStretched(inner, outer, texels);
    else buildTiled(inner, outer, texels);
}

void LineView::unload() {
    m_vertices.clear();
    m_vertices.shrink_to_fit();
    m_primitiveCount = 0;
    Resource::releaseIfManaged(m_image);
}

// Vertices alternate between inner and outer side, start before end (A, C, B, D), which is the
// zigzag a strip of two triangles needs.
void LineView::buildStretched(const Vector2& inner, const Vector2& outer, const Vector2& texels) {
    const Vector2 p1 = m_segment.start(), p2 = m_segment.end();
    auto vertex = [&](const Vector2& at, const Vector2& texel) {
        m_vertices.push_back({at.x, at.y, 0.0f, texel.x / texels.x, texel.y / texels.y});
    };
    vertex(p1 + inner, m_corners.a);
    vertex(p1 + outer, m_corners.c);
    vertex(p2 + inner, m_corners.b);
    vertex(p2 + outer, m_corners.d);
    m_primitiveCount = 2;
}

void LineView::buildTiled(const Vector2& inner, const Vector2& outer, const Vector2& texels) {
    const float l = static_cast<float>(m_image->getClipX()), t = static_cast<float>(m_image->getClipY());
    const float r = static_cast<float>(m_image->getClipRight()), b = static_cast<float>(m_image->getClipBottom());
    // The image's size along the line.
    float tile = 0.0f;
    if (m_orientation == kOrientation1 || m_orientation == kOrientation2)
        tile = m_thicknessFactor * integerPart(m_image->getScaleY() * (b - t));
    else if (m_orientation == kOrientation4 || m_orientation == kOrientation8)
        tile = m_thicknessFactor * integerPart(m_image->getScaleX() * (r - l));
    float length = 0.0f;
    // The conditions are written as negated comparisons so that NaN fails them too, and an unknown
    // orientation, which leaves the tile at 0, ends here.
    const Vector2 direction = m_segment.direction(&length);
    // No tile of some length fits: nothing to build.
    if (!(tile > 0.0f) || !(length > 0.0f) || !std::isfinite(length)) return;
    // The count stays a double until it has passed the limit, because converting a huge value to
    // int32_t first would be undefined.
    const double tiles = std::ceil(static_cast<double>(length) / tile);
    if (tiles > static_cast<double>(kMaxTiles)) {
        printText("LineView: %.0f tiles of %g along %g units are too many; nothing is drawn\n", tiles, tile, length);
        return;
    }
    const int32_t n = static_cast<int32_t>(tiles);
    const Vector2 step = direction * tile;
    // The share of the last tile that fits, above 0 and up to 1 apart from rounding. A length of
    // 25 with tiles of 10 gives n = 3 and f = (25 - 20) / 10 = 0.5, so the last tile shows half of
    // the image.
    const float f = (length - tile * static_cast<float>(n - 1)) / tile;
    const Vector2 p1 = m_segment.start(), p2 = m_segment.end();
    auto vertex = [&](const Vector2& at, const Vector2& texel) {
        m_vertices.push_back({at.x, at.y, 0.0f, texel.x / texels.x, texel.y / texels.y});
    };
    // Each tile has 4 vertices and each of the n - 1 joints adds 2, hence 4n + 2(n - 1) = 6n - 2.
    // A strip has two triangles fewer than vertices, which gives the 6n - 4 below; three tiles
    // make 16 vertices and 14 triangles.
    m_vertices.reserve(static_cast<size_t>(6 * n - 2));
    for (int32_t k = 0; k < n; ++k) {
        const bool last = k == n - 1;
        const Vector2 from = p1 + step * static_cast<float>(k);
        // The last tile ends on the segment's own end point, so neither rounding nor a whole
        // tile's step can carry the strip past it.
        const Vector2 to = last ? p2 : from + step;
        const Vector2 farInner = last ? lerp(m_corners.a, m_corners.b, f) : m_corners.b;
        const Vector2 farOuter = last ? lerp(m_corners.c, m_corners.d, f) : m_corners.d;
        // Tiles after the first start with a repeated vertex: one strip joined by degenerate triangles.
        if (k > 0) vertex(from + inner, m_corners.a);
        vertex(from + inner, m_corners.a);
        vertex(from + outer, m_corners.c);
        vertex(to + inner, farInner);
        vertex(to + outer, farOuter);
        if (!last) m_vertices.push_back(m_vertices.back());
    }
    m_primitiveCount = 6 * n - 4;
}

void LineView::paint(Graphic* graphic) {
    if (!isVisible() || !graphic || !m_image || m_vertices.empty() || m_primitiveCount <= 0) return;
    // A batch waiting in a sprite batcher is drawn first: it may set the same program's colour.
    if (auto* batcher = dynamic_cast<VertexBufferSpritesGraphic*>(graphic)) batcher->flush();
    graphic->pushState();
    Graphic::setTexture(kFragmentStage, 0, m_image->getTexture());
    graphic->applyBlendMode();
    Graphic::setVertexFormat(LegacyVertex::kPosition | LegacyVertex::kTexcoord0);
    ShaderProgram* program = Graphic::getDefaultShaderProgramByIndex(kColouredTextureProgram);
    ShaderParam* colour = program ? program->getParam("uColor") : nullptr;
    // One Color4 is handed over, so a parameter with larger elements is not set from it; the strip
    // is then drawn without forcing the program.
    if (colour && colour->getElementSize() <= sizeof(Color4)) {
        const Color4 value{graphic->getRed(), graphic->getGreen(), graphic->getBlue(), graphic->getAlpha()};
        colour->setValues(&value, 1);
        // The forced program is shared state outside this view, so the previous one is put back
        // right after the draw.
        ShaderProgram* saved = Graphic::getForcedShaderProgram();
        Graphic::setForcedShaderProgram(program);
        graphic->drawPrimitives(kTriangleStrip, static_cast<uint32_t>(m_primitiveCount), m_vertices.data());
        Graphic::setForcedShaderProgram(saved);
    } else {
        graphic->drawPrimitives(kTriangleStrip, static_cast<uint32_t>(m_primitiveCount), m_vertices.data());
    }
    Graphic::setVertexFormat(0);
    Graphic::setTexture(kFragmentStage, 0, nullptr);
    graphic->popState();
}

} // namespace Kesto
