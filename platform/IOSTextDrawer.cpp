/*
 * Turns a string into a texture once, in setText, and draws that texture scaled down by m_factor
 * on each draw. Rasterising and measuring both use pointSize(), which includes the factor, so the
 * sizes reported to callers are divided by it again. The size in force when setText runs fixes the
 * texture: after a later setSize the text has to be set again to be drawn at the new size.
 */
#include "platform/IOSTextDrawer.h"

#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/TextureData.h"
#include "platform/SystemText.h"

#include <cstring>

namespace Kesto {

IOSTextDrawer::IOSTextDrawer(float red, float green, float blue, float alpha)
    : m_drawColour{red, green, blue, alpha} {}

IOSTextDrawer::~IOSTextDrawer() { destroyTexture(m_texture); }

Vector2 IOSTextDrawer::measureSystemText(const char* text, float pointSize) {
    const SystemTextLayout layout = layoutSystemText(text, pointSize);
    return {layout.width, layout.height};
}

IOSTextDrawer::Bitmap IOSTextDrawer::rasterizeText(const char* text, float pointSize) {
    SystemTextRaster raster = rasterizeSystemText(text, pointSize);
    Bitmap bitmap;
    bitmap.pixels = std::move(raster.pixels);
    bitmap.width = raster.width;
    bitmap.height = raster.height;
    return bitmap;
}

void IOSTextDrawer::setText(const char* text) {
    // The old texture goes first, so each early return below leaves the drawer without one and
    // draw does nothing.
    destroyTexture(m_texture);
    m_texture = nullptr;
    m_textureWidth = m_textureHeight = 0;
    if (!text) {
        m_text.clear();
        return;
    }
    m_text = text;
    if (m_text.empty() || m_text == " ") return;
    const Bitmap bitmap = rasterizeText(text, pointSize());
    if (bitmap.pixels.empty()) return;
    TextureData data;
    data.width = uint16_t(bitmap.width);
    data.height = uint16_t(bitmap.height);
    data.depth = 1;
    data.format = 6;
    // White coverage in every channel: marked so that its edges blend as premultiplied.
    data.premultiplied = 1;
    // The texture data points into bitmap, which therefore has to stay alive through
    // createTextureFromData.
    data.layer(0).data[0] = bitmap.pixels.data();
    data.layer(0).size[0] = uint32_t(bitmap.pixels.size());
    m_texture = createTextureFromData(data, 0);
    if (!m_texture) return;
    m_textureWidth = bitmap.width;
    m_textureHeight = bitmap.height;
}

void IOSTextDrawer::setDisplayText(const char* displayText, const char* sourceText) {
    (void)displayText;
    setText(sourceText);
}

Vector2 IOSTextDrawer::measureText(const char* text) {
    const Vector2 size = measureSystemText(text, pointSize());
    // With the default size 10 and factor 4 the point size is 30; a measured width of 200 is
    // returned as 50.
    return {size.x / float(m_factor), size.y / float(m_factor)};
}

const char* IOSTextDrawer::measureLine(const char* text, float& width) {
    width = measureSystemText(text, pointSize()).x / float(m_factor);
    // The end of the string tells the caller that no text remains for another line.
    return text ? text + std::strlen(text) : text;
}

float IOSTextDrawer::getLineAdvance() { return measureSystemText("one line", pointSize()).y / float(m_factor); }

void IOSTextDrawer::draw(Graphic& graphic) {
    if (!m_texture) return;
    const float width = float(m_textureWidth) / float(m_factor);
    const float height = float(m_textureHeight) / float(m_factor);
    float x = 0.0f, y = 0.0f;
    // Offsets are cut to whole units toward zero: a width of 50.75 gives -50 when right-aligned
    // and -25 when centred. The right flag wins if both are set.
    if (m_flags & AlignRight)
        x = float(int32_t(-width));
    else if (m_flags & AlignCentreX)
        x = float(int32_t(width * -0.5f));
    if (m_flags & AlignBottom)
        y = float(int32_t(-height));
    else if (m_flags & AlignMiddleY)
        y = float(int32_t(height * -0.5f));
    graphic.pushState();
    graphic.multiplyColor(m_drawColour[0], m_drawColour[1], m_drawColour[2]);
    // The target is in screen units and the source in texture pixels: a 200 x 60 texture covers 50
    // x 15 units.
    graphic.drawQuad(m_texture, x, y, width, height, 0.0f, 0.0f, float(m_textureWidth), float(m_textureHeight), 0.0f);
    graphic.popState();
}

} // namespace Kesto
