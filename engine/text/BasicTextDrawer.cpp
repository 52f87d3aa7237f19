/*
 * Measures and draws UTF-8 text line by line, and picks a drawer per text when several are held.
 * Drawing and measuring walk the text the same way: decode a code point together with its
 * successor, add a kerned and scaled advance, stop after a newline. The scale is settled lazily,
 * since each metric goes through getScale, which first tries to apply a size still waiting for the
 * font. The drawer that picks does no layout itself: setting a text changes its current drawer,
 * while measuring chooses one for that call only.
 */
#include "engine/text/BasicTextDrawer.h"

#include "engine/core/strings/TextHelpers.h"
#include "engine/graphics/Graphic.h"
#include "engine/text/FontResource.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace Kesto {

namespace {

// The code point at index (advancing it), and the one right after it without advancing (0 at the
// end).
int32_t decodeWithNext(const char* text, size_t& index, size_t length, int32_t& next) {
    const int32_t c = int32_t(utf8DecodeAt(text, index, length));
    // Decoding moves its index argument, so the look-ahead works on a copy and the caller still
    // visits the next code point.
    size_t peek = index;
    next = peek < length ? int32_t(utf8DecodeAt(text, peek, length)) : 0;
    return c;
}

} // namespace

BasicTextDrawer::BasicTextDrawer(const char* fontPath) {
    m_font = FontResourceMgr::getInstance()->useAndLoad(fontPath);
}

BasicTextDrawer::~BasicTextDrawer() {
    if (m_font) {
        // Gives back the load and then the use that the constructor took.
        Resource::release(m_font);
        Resource::unuse(m_font);
    }
}

void BasicTextDrawer::setText(const char* text) { m_text = text ? text : ""; }

void BasicTextDrawer::applyPendingSize() {
    // A font size of 0 keeps the request pending and avoids a division by zero. Once applied, the
    // request is cleared: 48 pixels over a design size of 32 gives a scale of 1.5. A request of
    // zero or less leaves the scale as it was.
    if (m_pendingSize > 0.0f && m_font && m_font->getSize() != 0.0f) {
        m_scale = m_pendingSize / m_font->getSize();
        m_pendingSize = 0.0f;
    }
}

float BasicTextDrawer::getScale() {
    applyPendingSize();
    return m_scale;
}

void BasicTextDrawer::setSize(float pixels) {
    m_pendingSize = pixels;
    applyPendingSize();
}

float BasicTextDrawer::getLineHeight() { return m_font ? getScale() * m_font->getSize() : 0.0f; }

float BasicTextDrawer::getLineAdvance() {
    // Spacing is in font units, so it is added before scaling: (40 + 2) * 1.5 gives 63.
    return m_font ? getScale() * (m_font->getLineHeight() + lineSpacing) : 0.0f;
}

float BasicTextDrawer::getGlyphAdvance(int32_t c, int32_t next) {
    return m_font ? (m_font->findGlyph(c).getAdvance(next) + letterSpacing) * getScale() : 0.0f;
}

bool BasicTextDrawer::getKernedAdvance(int32_t c, int32_t next, float& advance) {
    advance = 0.0f;
    // The exact type is compared, so a derived object gets false and an advance of 0 unless it
    // overrides this.
    if (typeid(*this) != typeid(BasicTextDrawer)) return false;
    advance = getGlyphAdvance(c, next);
    return true;
}

const char* BasicTextDrawer::measureLine(const char* text, float& width) {
    const size_t length = std::strlen(text);
    size_t i = 0;
    float w = 0.0f;
    while (i < length) {
        int32_t next = 0;
        const int32_t c = decodeWithNext(text, i, length, next);
        if (c == '\n') break;
        w += getGlyphAdvance(c, next);
    }
    width = w;
    // The newline is already consumed but not counted in the width, so the result points at the
    // next line, or at the terminator after the last one.
    return text + i;
}

Vector2 BasicTextDrawer::measureText(const char* text) {
    // Null or empty text still takes up one line in height, with no width.
    if (!text || !*text) return Vector2(0.0f, getLineAdvance());
    float widest = 0.0f;
    int lines = 0;
    while (*text) {
        float width = 0.0f;
        text = measureLine(text, width);
        widest = std::max(widest, width);
        // A trailing newline opens no further line: "a\n" counts as one line, "a\n\nb" as three.
        ++lines;
    }
    return Vector2(widest, getLineAdvance() * float(lines));
}

bool BasicTextDrawer::canRender(const char* text) {
    if (!text) return true;
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length) {
        const int32_t c = int32_t(utf8DecodeAt(text, i, length));
        // Control characters, newline included, need no glyph. Without a font, the first other
        // character makes the answer false.
        if (c < 32) continue;
        if (!m_font || !m_font->hasGlyph(c)) return false;
    }
    return true;
}

void BasicTextDrawer::draw(Graphic& graphic) {
    graphic.pushState();
    graphic.multiplyColor(m_colour[0], m_colour[1], m_colour[2]);
    graphic.multiplyAlpha(m_colour[3]);
    const Vector2 size = measureCurrentText();
    float x = 0.0f;
    float y = 0.0f;
    // The whole block is shifted up once, before the first line; horizontal alignment is left to
    // drawLine, since it depends on each line's width.
    if (m_flags & AlignMiddleY) y = -size.y / 2.0f;
    else if (m_flags & AlignBottom) y = -size.y;
    const char* text = m_text.c_str();
    while (*text) text = drawLine(graphic, text, x, y);
    graphic.popState();
}

const char* BasicTextDrawer::drawLine(Graphic& graphic, const char* text, float& x, float& y) {
    const float startX = x;
    float lineWidth = 0.0f;
    measureLine(text, lineWidth);
    if (m_flags & AlignCentreX) x -= lineWidth / 2.0f;
    else if (m_flags & AlignRight) x -= lineWidth;
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length) {
        int32_t next = 0;
        const int32_t c = decodeWithNext(text, i, length, next);
        if (c == '\n') break;
        drawGlyph(graphic, c, next, x, y);
    }
    // Undoes the alignment shift, so the next line aligns from the same origin.
    x = startX;
    y += getLineAdvance();
    return text + i;
}

void BasicTextDrawer::drawGlyph(Graphic& graphic, int32_t c, int32_t next, float& x, float& y) {
    if (!m_font) return;
    const float scale = getScale();
    const FontGlyph& g = m_font->findGlyph(c);
    // A glyph on a page without texture is not drawn; the pen still moves on.
    if (Texture* page = m_font->getPage(g.page)) {
        // offsetX and offsetY are added unscaled, unlike the glyph's own offsets. The source
        // rectangle stays in the page's units.
        graphic.drawQuad(page, offsetX + scale * float(g.xoffset) + x, offsetY + scale * float(g.yoffset) + y,
                         scale * float(g.width), scale * float(g.height), float(g.x), float(g.y),
                         float(g.x + g.width), float(g.y + g.height), 0.0f);
    }
    // Must stay the same sum as getGlyphAdvance, or drawn lines would no longer match their
    // measured and aligned width.
    x += (g.getAdvance(next) + letterSpacing) * scale;
}

// ---------------------------------------------------------------------------------------------

SmartTextDrawer::SmartTextDrawer(TextDrawer* first) {
    addDrawer(first);
    m_current = m_drawers.empty() ? nullptr : m_drawers.front();
}

SmartTextDrawer::~SmartTextDrawer() {
    for (TextDrawer* d : m_drawers) delete d;
}

void SmartTextDrawer::addDrawer(TextDrawer* drawer) {
    if (!drawer) return;
    // Flags and colour set earlier are handed on here; a size is not kept, so setSize reaches only
    // the drawers already added.
    drawer->setFlags(m_flags);
    drawer->setColor(m_colour);
    m_drawers.push_back(drawer);
}

void SmartTextDrawer::setColor(const float* colour) {
    TextDrawer::setColor(colour);
    for (TextDrawer* d : m_drawers) d->setColor(colour);
}

void SmartTextDrawer::setFlags(uint32_t flags) {
    TextDrawer::setFlags(flags);
    for (TextDrawer* d : m_drawers) d->setFlags(flags);
}

void SmartTextDrawer::setSize(float pixels) {
    for (TextDrawer* d : m_drawers) d->setSize(pixels);
}

TextDrawer* SmartTextDrawer::chooseFor(const char* text) const {
    // Order of adding is priority. One character without a glyph rules a drawer out for the whole
    // text, so a text is never split between drawers.
    for (TextDrawer* d : m_drawers) {
        if (d->canRender(text)) return d;
    }
    return nullptr;
}

void SmartTextDrawer::setText(const char* text) {
    TextDrawer* chosen = chooseFor(text);
    // When no drawer covers the text, the last one added takes it.
    m_current = chosen ? chosen : m_drawers.back();
    m_current->setText(text);
}

void SmartTextDrawer::setDisplayText(const char* displayText, const char* sourceText) {
    TextDrawer* chosen = chooseFor(displayText);
    m_current = chosen ? chosen : m_drawers.back();
    m_current->setDisplayText(displayText, sourceText);
}

const char* SmartTextDrawer::measureLine(const char* text, float& width) {
    TextDrawer* chosen = chooseFor(text);
    // Measuring leaves the current drawer alone and falls back to it, not to the last one. The
    // choice considers everything from text to its terminator, not just the first line.
    return (chosen ? chosen : m_current)->measureLine(text, width);
}

Vector2 SmartTextDrawer::measureText(const char* text) {
    TextDrawer* chosen = chooseFor(text);
    return (chosen ? chosen : m_current)->measureText(text);
}

} // namespace Kesto
