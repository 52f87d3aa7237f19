/*
 * Fits a stored text into a box and paints it through the drawer of its font. A layout derives the
 * scale from the wanted size and the font's line height, lets the layout mode wrap, cut or shrink
 * the text, and last turns the flags into an offset and the drawer's own bits. Until load has
 * supplied a drawer, setters only store their values. If the line height is not yet known, execute
 * and paint repeat the layout once it is.
 */
#include "engine/text/TextView.h"

#include "engine/graphics/Graphic.h"
#include "engine/text/BidiText.h"
#include "engine/text/FontResource.h"
#include "engine/text/TextDrawer.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextWrap.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Kesto {

const char* const truncationMarker = "..";

namespace {

TextViewRegistry* g_registry = nullptr;
// The calling thread's suspension of the registry (views built meanwhile stay out of it).
thread_local bool t_registrySuspended = false;

// The text manager's direction: 1 for a right-to-left language.
int32_t currentDirection() {
    const TextMgr* texts = TextMgr::getSingleton();
    return texts && texts->isRightToLeft() ? 1 : 0;
}

// A width or height in pixels as the wrapping and truncation take it; values no int holds are
// clamped (NaN gives 0).
int32_t toPixels(float value) {
    if (std::isnan(value)) return 0;
    // float(INT32_MAX) rounds up to 2147483648, so equality must be caught too: that value does
    // not fit and converting it would be undefined.
    if (value >= float(INT32_MAX)) return INT32_MAX;
    if (value <= float(INT32_MIN)) return INT32_MIN;
    return int32_t(value);
}

// Runs the bidi steps of one sequence under the write side of the lock and gives the text read
// back.
template <typename Steps>
std::string underBidiLock(Steps steps) {
    // Setting, shaping, reordering and reading back work on one shared buffer, so the lock spans
    // them all and the result is copied out before it is released.
    bidiLock.lockWrite();
    steps();
    std::string result = bidiGetText();
    bidiLock.unlockWrite();
    return result;
}

std::string shaped(const char* text) {
    return underBidiLock([text] {
        bidiSetText(text);
        bidiShapeArabic();
    });
}

std::string reordered(const char* text, int32_t rtl) {
    return underBidiLock([text, rtl] {
        bidiSetText(text);
        bidiReorder(rtl);
    });
}

// Serves the modes that break no lines. Shaping comes first because a letter's joined form depends
// on its neighbours in logical order.
std::string prepared(const char* text, int32_t rtl) {
    return underBidiLock([text, rtl] {
        bidiSetText(text);
        bidiShapeArabic();
        bidiReorder(rtl);
    });
}

} // namespace

// ---- registry ----

TextViewRegistry::TextViewRegistry() { g_registry = this; }

TextViewRegistry::~TextViewRegistry() {
    // A registry created later may have taken over the pointer, and it must stay in use.
    if (g_registry == this) g_registry = nullptr;
}

TextViewRegistry* TextViewRegistry::getInstance() { return g_registry; }

void TextViewRegistry::remove(TextView* view) {
    const auto found = std::find(m_views.begin(), m_views.end(), view);
    if (found != m_views.end()) m_views.erase(found);
}

void TextViewRegistry::setSuspended(bool suspended) { t_registrySuspended = suspended; }

bool TextViewRegistry::isSuspended() const { return t_registrySuspended; }

ScopedTextViewSuspension::ScopedTextViewSuspension() : m_registry(g_registry) {
    if (!m_registry) return;
    m_wasSuspended = m_registry->isSuspended();
    m_registry->setSuspended(true);
}

ScopedTextViewSuspension::~ScopedTextViewSuspension() {
    // The registry may have been destroyed or replaced within the scope, so the pointer is
    // compared before it is used.
    if (m_registry && m_registry == g_registry) m_registry->setSuspended(m_wasSuspended);
}

// ---- construction ----

TextView::TextView() {
    if (g_registry && !g_registry->isSuspended()) g_registry->add(this);
}

TextView::TextView(uint32_t fontId, const char* text, uint32_t flags, int32_t layoutMode, int32_t size,
                   const AARectangle& box)
    : m_box(box.minX, box.minY, box.maxX, box.maxY), m_layoutMode(layoutMode), m_size(size),
      m_rtl(currentDirection()), m_flags(flags), m_fontId(fontId) {
    if (text) m_text = std::make_unique<std::string>(text);
    if (g_registry && !g_registry->isSuspended()) g_registry->add(this);
}

TextView::~TextView() {
    if (g_registry) g_registry->remove(this);
}

// ---- life cycle ----

void TextView::load() {
    m_drawer.reset(getTextDrawer(m_fontId));
    // Both halves are called directly because layout would skip the flags of a view without a
    // text.
    layoutText();
    applyFlags();
    m_loaded = true;
}

void TextView::unload() {
    m_drawer.reset();
    m_waitingForLineHeight = false;
    m_loaded = false;
}

void TextView::start() {
    setActive(true);
    setVisible(true);
}

void TextView::stop() {
    setActive(false);
    setVisible(false);
}

void TextView::stopNow() {
    setActive(false);
    setVisible(false);
}

int32_t TextView::execute(int64_t) {
    relayoutWhenReady();
    return -1;
}

void TextView::paint(Graphic* graphic) {
    if (!isVisible() || !graphic || !m_drawer) return;
    relayoutWhenReady();
    graphic->pushState();
    graphic->multiplyColor(m_colour[0], m_colour[1], m_colour[2]);
    graphic->multiplyAlpha(m_colour[3]);
    graphic->translate(m_anchorX + m_offsetX, m_anchorY + m_offsetY, 0.0f);
    if (m_rotation != 0.0f) graphic->rotateZ(m_rotation);
    if (m_scaleX != 1.0f || m_scaleY != 1.0f) graphic->scale(m_scaleX, m_scaleY, 1.0f);
    m_drawer->draw(*graphic);
    graphic->popState();
}

void TextView::setColor(const float* rgba) {
    for (int i = 0; i < 4; ++i) m_colour[i] = rgba[i];
}

// ---- setters ----

void TextView::storeText(const char* text, int32_t rtl) {
    m_rtl = rtl;
    // The copy is made before the old string is freed, so a pointer obtained from getText may be
    // passed back in.
    if (text) m_text = std::make_unique<std::string>(text);
    else m_text.reset();
    if (m_loaded) layout();
}

void TextView::setText(const char* text) { storeText(text, currentDirection()); }

void TextView::setTextKey(const char* key) {
    if (!key) {
        storeText(nullptr, currentDirection());
        return;
    }
    char buffer[TextMgr::kStringBufferSize] = {};
    if (TextMgr* texts = TextMgr::getSingleton()) texts->getString(key, buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = 0;
    storeText(buffer, currentDirection());
}

void TextView::setTextString(const std::string& text) { storeText(text.c_str(), currentDirection()); }

void TextView::setTextWithDirection(const char* text, int32_t rtl) { storeText(text, rtl); }

void TextView::setFont(uint32_t fontId) {
    m_fontId = fontId;
    if (!m_loaded) return;
    m_drawer.reset();
    m_drawer.reset(getTextDrawer(fontId));
    layout();
}

void TextView::setFlags(uint32_t flags) {
    m_flags = flags;
    if (m_loaded) applyFlags();
}

void TextView::setLayout(int32_t layoutMode, int32_t size, const AARectangle& box) {
    m_layoutMode = layoutMode;
    m_size = size;
    setBoxFrom(box);
    if (m_loaded) layout();
}

void TextView::setLayoutCentered(int32_t layoutMode, int32_t size, const Vector2& extent) {
    setLayout(layoutMode, size, AARectangle(-extent.x / 2.0f, -extent.y / 2.0f, extent.x / 2.0f, extent.y / 2.0f));
}

void TextView::setBoxFrom(const AARectangle& box) { m_box = AARectangle(box.minX, box.minY, box.maxX, box.maxY); }

void TextView::setAnchor(float x, float y) {
    m_anchorX = x;
    m_anchorY = y;
}

void TextView::reloadAll(TextViewRegistry* registry) {
    if (!registry) return;
    FontResourceMgr* fonts = FontResourceMgr::getInstance();
    fonts->beginDeferRelease();
    // By index: the list is read afresh at every step.
    for (size_t i = 0; i < registry->getViews().size(); ++i) {
        TextView* view = registry->getViews()[i];
        if (!view->m_loaded) continue;
        // The pass rebuilds from the stored text and direction; a key given to setTextKey is not
        // kept, so it is not looked up again.
        view->unload();
        view->load();
    }
    fonts->endDeferRelease();
}

// ---- layout ----

const char* TextView::drawerText() const {
    const char* text = m_drawer->getText();
    return text ? text : "";
}

void TextView::layout() {
    if (layoutText()) applyFlags();
}

bool TextView::layoutText() {
    // Without a drawer for the font there is nothing to measure with: the text is kept for a
    // later font.
    if (!m_drawer) return false;
    TextDrawer& drawer = *m_drawer;
    if (!m_text) {
        drawer.setText(nullptr);
        return false;
    }
    m_waitingForLineHeight = false;
    // Size 48 with a line height of 32 gives scale 1.5. A size below 1 draws the font at its own
    // size.
    if (m_size >= 1) {
        const float lineHeight = drawer.getLineHeight();
        if (lineHeight > 0.0f) {
            m_scaleX = m_scaleY = float(m_size) / lineHeight;
        } else {
            // The font is still loading: drawn at scale 1 until it reports its line height.
            m_scaleX = m_scaleY = 1.0f;
            m_waitingForLineHeight = true;
        }
    } else {
        m_scaleX = m_scaleY = 1.0f;
    }
    const char* text = m_text->c_str();
    switch (m_layoutMode) {
    case Block:
        drawer.setDisplayText(prepared(text, m_rtl).c_str(), text);
        break;
    case WrappedPages:
        layoutWrapped(shaped(text), true, 1.0f);
        break;
    case FitBox: {
        drawer.setDisplayText(prepared(text, m_rtl).c_str(), text);
        const float w = drawer.getTextWidth(drawerText()) * m_scaleX;
        // A box side of 0 sets no limit. Text of 400 by 80 in a box of 200 by 50 is halved for its
        // width; the height, measured with the new scale, is then 40 and needs no second cut.
        if (w > boxWidth() && boxWidth() != 0.0f) {
            m_scaleX *= boxWidth() / w;
            m_scaleY *= boxWidth() / w;
        }
        const float h = drawer.getTextHeight(drawerText()) * m_scaleY;
        if (h > boxHeight() && boxHeight() != 0.0f) {
            m_scaleX *= boxHeight() / h;
            m_scaleY *= boxHeight() / h;
        }
        break;
    }
    case AutoBox: {
        drawer.setDisplayText(prepared(text, m_rtl).c_str(), text);
        const float w = drawer.getTextWidth(drawerText()) * m_scaleX;
        const float h = drawer.getTextHeight(drawerText()) * m_scaleY;
        // The box is placed around the anchor as the flags align the block: a width of 100 runs
        // from -50 to 50 centred, from -100 to 0 right-aligned, else from 0 to 100.
        const float minX = (m_flags & AlignCentreX) ? -w / 2.0f : (m_flags & AlignRight) ? -w
                                                                                         : 0.0f;
        const float minY = (m_flags & AlignMiddleY) ? -h / 2.0f : (m_flags & AlignBottom) ? -h
                                                                                          : 0.0f;
        m_box = AARectangle(minX, minY, minX + w, minY + h);
        break;
    }
    case SqueezeWidth: {
        drawer.setDisplayText(prepared(text, m_rtl).c_str(), text);
        const float w = drawer.getTextWidth(drawerText()) * m_scaleX;
        if (w > boxWidth()) m_scaleX *= boxWidth() / w;
        break;
    }
    case TruncateMiddle:
        layoutTruncated(true);
        break;
    case WrappedShrink: {
        const std::string shapedText = shaped(text);
        const float height = boxHeight();
        WrapResult pass = layoutWrapped(shapedText, false, 1.0f);
        // A smaller factor also widens the wrap limit, so the line count can drop and a plain
        // division could shrink more than needed. With height 100 and a block of 160 the search
        // starts between 0.625 and 1 and tries 0.8125 first.
        if (pass.blockHeight > height && height != 0.0f) {
            float lo = pass.fitScale, hi = 1.0f;
            for (int i = 0; i < 4; ++i) {
                pass = layoutWrapped(shapedText, false, (lo + hi) * 0.5f);
                // A trial that fits returns its own factor, which becomes the lower bound; a
                // taller one returns the factor at which its present lines would fit, which
                // becomes the upper bound.
                if (pass.blockHeight < height) lo = pass.fitScale;
                else hi = pass.fitScale;
            }
            pass = layoutWrapped(shapedText, false, (lo + hi) * 0.5f);
            const float factor = pass.blockHeight < height ? pass.fitScale : lo;
            // The last trial may have used another factor, so the text is wrapped again with the
            // chosen one. The scales change only afterwards, because layoutWrapped divides by
            // them.
            layoutWrapped(shapedText, false, factor);
            m_scaleX *= factor;
            m_scaleY *= factor;
        }
        break;
    }
    case WrappedAligned: {
        layoutWrapped(shaped(text), false, 1.0f);
        const float h = drawer.getTextHeight(drawerText()) * m_scaleY;
        m_box.minY = (m_flags & AlignMiddleY) ? -h / 2.0f : (m_flags & AlignBottom) ? -h
                                                                                    : 0.0f;
        m_box.maxY = m_box.minY + h;
        break;
    }
    case TruncateEnd:
        layoutTruncated(false);
        break;
    default:
        break;
    }
    return true;
}

TextView::WrapResult TextView::layoutWrapped(const std::string& shapedText, bool paged, float factor) {
    TextDrawer& drawer = *m_drawer;
    // The drawer measures unscaled text, so the limit is converted to its units: a box of 300 at
    // scale 1.5 and factor 0.5 wraps at 400.
    const int32_t maxWidth = toPixels(boxWidth() / m_scaleX / factor);
    // A negative height turns off cutting by height; a page sign in the text still starts a new
    // page.
    const int32_t maxHeight = paged ? toPixels(boxHeight() / m_scaleY / factor) : -1;
    wrapTextToPages(shapedText.c_str(), maxWidth, maxHeight, m_pages, drawer);
    // Only the first page is shown; the others stay in m_pages, shaped but in logical order.
    drawer.setDisplayText(reordered(m_pages[0].c_str(), m_rtl).c_str(), m_text->c_str());
    WrapResult result;
    result.blockHeight = drawer.getTextHeight(drawerText()) * m_scaleY * factor;
    // A block 160 high at factor 1 in a box of 100 gives 0.625. A block that fits returns the
    // factor unchanged, as does one of height 0, which cannot be a divisor.
    result.fitScale = result.blockHeight > 0.0f ? factor * std::min(boxHeight() / result.blockHeight, 1.0f) : factor;
    return result;
}

void TextView::layoutTruncated(bool middle) {
    TextDrawer& drawer = *m_drawer;
    const char* text = m_text->c_str();
    const std::string shapedText = shaped(text);
    // The truncating functions add the marker whether or not they cut, so text that fits must not
    // reach them.
    if (drawer.getTextWidth(shapedText.c_str()) > boxWidth() / m_scaleX) {
        const int32_t maxWidth = toPixels(boxWidth() / m_scaleX);
        const auto truncate = middle ? &truncateTextMiddle : &truncateTextEnd;
        truncate(shapedText.c_str(), maxWidth, m_pages, drawer, truncationMarker);
        LineList source;
        truncate(text, maxWidth, source, drawer, truncationMarker);
        drawer.setDisplayText(reordered(m_pages[0].c_str(), m_rtl).c_str(), source[0].c_str());
    } else {
        // The shaped text is set again rather than trusting the shared buffer to still hold it.
        drawer.setDisplayText(reordered(shapedText.c_str(), m_rtl).c_str(), text);
    }
}

void TextView::applyFlags() {
    m_offsetX = m_offsetY = 0.0f;
    if (!m_drawer) return;
    uint32_t flags = m_flags;
    if (flags & AlignKeepInside) {
        keepInside();
        // keepInside computes the shift for a block centred on the anchor, so the drawer must
        // centre it whatever other bits were set.
        flags = AlignCentreX | AlignMiddleY;
    } else if (flags & AlignNatural) {
        flags &= ~uint32_t(AlignRight | AlignCentreX | AlignNatural);
        if (m_rtl == 1) {
            // The drawer aligns to the anchor, so right-aligned text is moved one box width along
            // from it.
            m_offsetX = boxWidth();
            flags |= AlignRight;
        }
    }
    m_drawer->setFlags(flags);
}

void TextView::keepInside() {
    const float w = m_drawer->getTextWidth(drawerText()) * m_scaleX;
    const float h = m_drawer->getTextHeight(drawerText()) * m_scaleY;
    // The block spans half its size either side of the anchor. Size 60 in a box from -20 to 100
    // would start at -30, so it moves by 10; a block larger than the box goes to the box's middle.
    const auto fit = [](float size, float lo, float hi) {
        if (size > hi - lo) return (lo + hi) / 2.0f;
        if (-size / 2.0f < lo) return lo + size / 2.0f;
        if (size / 2.0f > hi) return hi - size / 2.0f;
        return 0.0f;
    };
    m_offsetX = fit(w, m_box.minX, m_box.maxX);
    m_offsetY = fit(h, m_box.minY, m_box.maxY);
}

void TextView::relayoutWhenReady() {
    // With a text present, this layout finds a positive line height and clears the waiting flag,
    // so it is not repeated at every frame.
    if (m_waitingForLineHeight && m_drawer && m_drawer->getLineHeight() > 0.0f) layout();
}

} // namespace Kesto
