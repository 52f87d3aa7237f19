/*
 * Scrolls a fixed list of styled lines up the screen and paints those near the band. On a frame,
 * update() advances the clock and the scroll position, then paint() walks the list from the top,
 * summing spacings into a running y, and passes visible lines to a CreditsLinePainter.
 * CreditsStyleViews is such a painter: it turns a style index and a text into cached views and
 * needs setGraphic() beforehand, as it draws nothing without a graphic. The scroller keeps
 * pointers to the caller's style and line arrays, so these must outlive it.
 */
#include "game/meta/CreditsScroller.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextView.h"
#include "game/presentation/Scene3DHost.h"

#include <cstring>

using namespace Kesto;

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr uint32_t kCentred = AlignCentreX | AlignMiddleY;
constexpr float kFarBox = 1000000.0f;
constexpr float kCameraFovDegrees = 45.0f;
constexpr float kCameraEyeHeight = 1.5f;

size_t utf8Length(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

} // namespace

// Encodes one code point at a time, with the lead byte holding the top bits and each following
// byte six more. U+20AC takes three bytes: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C, giving E2 82 AC.
// Null text gives an empty string, while a null buffer or size 0 returns 0 without writing
// anything.
size_t creditsUtf32ToUtf8(const char32_t* text, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    size_t n = 0;
    for (const char32_t* p = text; p && *p; ++p) {
        char32_t c = *p;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        const size_t length = utf8Length(c);
        // Stops rather than skips, so a shorter code point further on can't slip in after a gap,
        // and no sequence is ever cut in half. With size 4 and two bytes already written, a
        // three-byte code point needs 2 + 3 + 1 = 6 and ends the text.
        if (n + length + 1 > size) break; // the terminator must still fit
        switch (length) {
        case 1: buffer[n++] = char(c); break;
        case 2:
            buffer[n++] = char(0xC0 | (c >> 6));
            buffer[n++] = char(0x80 | (c & 0x3F));
            break;
        case 3:
            buffer[n++] = char(0xE0 | (c >> 12));
            buffer[n++] = char(0x80 | ((c >> 6) & 0x3F));
            buffer[n++] = char(0x80 | (c & 0x3F));
            break;
        default:
            buffer[n++] = char(0xF0 | (c >> 18));
            buffer[n++] = char(0x80 | ((c >> 12) & 0x3F));
            buffer[n++] = char(0x80 | ((c >> 6) & 0x3F));
            buffer[n++] = char(0x80 | (c & 0x3F));
            break;
        }
    }
    buffer[n] = 0;
    return n;
}

// --- The scroller ---

CreditsScroller::CreditsScroller(const CreditsScrollerParams& params, const CreditsLineStyle* styles,
                                 int32_t styleCount, const CreditsLine* lines, int32_t lineCount)
    : m_params(params), m_styles(styles), m_styleCount(styleCount), m_lines(lines), m_lineCount(lineCount) {}

// The result is negative and paint() starts its running y at the negated scroll, so the list
// begins at half the screen height. For a height of 1081 the integer variant gives -540 and the
// other -540.5.
float CreditsScroller::startPosition(float screenHeight) const {
    if (m_params.halveIntegerHeight) return -float(int32_t(screenHeight) / 2);
    return -screenHeight * 0.5f;
}

void CreditsScroller::reset(float screenHeight) {
    m_scroll = startPosition(screenHeight);
    m_elapsedMs = 0;
    m_startMs = m_params.startDelayMs;
}

// Fast-forward scales the clock as well as the movement, so it also shortens the start delay. A
// step of 16 ms at factor 15 adds 240 ms and, at 0.25 units per ms, 60 units of scroll.
void CreditsScroller::update(int64_t dt, bool fastForward) {
    const float k = fastForward ? kFastForwardFactor : 1.0f;
    m_elapsedMs += int64_t(k * float(dt));
    // The clock has already been advanced here, so the step that reaches the start time scrolls by
    // its full length: from 490 ms, a 16 ms step with a start time of 500 moves the list by all 16
    // ms.
    if (m_elapsedMs >= m_startMs) m_scroll += float(dt) * m_params.speedPerMs * k;
}

// For a height of 1080 and a band of 850 the edges are 115 and 965. A line at y 1015 gets (965 +
// 100 - 1015) / 100 = 0.5, one at 40 gets (40 - 15) / 100 = 0.25. Exactly on the outer limit the
// result is 0, which paint() still draws; only the negative value makes it skip a line.
float CreditsScroller::alphaAt(float y, float screenHeight) const {
    const float top = bandTop(screenHeight), bottom = bandBottom(screenHeight);
    if (y < top - kFadeUnits || y > bottom + kFadeUnits) return -1.0f;
    if (y > bottom) return (bottom + kFadeUnits - y) / kFadeUnits;
    if (y < top) return (y - (top - kFadeUnits)) / kFadeUnits;
    return 1.0f;
}

int32_t CreditsScroller::paint(float screenWidth, float screenHeight, CreditsLinePainter& painter) {
    const float top = bandTop(screenHeight);
    const float left = (screenWidth - m_params.columnWidth) * 0.5f;
    char buffer[kCreditsLineBufferSize];
    float y = -m_scroll;
    bool allPassed = true;
    int32_t drawn = 0;
    for (int32_t i = 0; i < m_lineCount; ++i) {
        const CreditsLine& line = m_lines[i];
        // A line with an unknown style adds no spacing and doesn't hold back the restart below.
        if (line.style < 0 || line.style >= m_styleCount) continue;
        const CreditsLineStyle& style = m_styles[line.style];
        y += style.spaceBefore;
        // The test uses the y where the line is placed, before spaceAfter is added. A single line
        // that hasn't passed keeps the list going; with the band top at 115, a line has passed
        // once its y is below -85.
        if (!(y < top - kPassedUnits)) allPassed = false;
        const float alpha = alphaAt(y, screenHeight);
        if (alpha >= 0.0f) {
            float x = left + style.offsetX;
            // A 650 wide column on a 1920 wide screen has its left edge at 635, so alignment 4
            // gives x = 960 and alignment 1 gives 1285, each plus the style's offsetX.
            if (style.alignment == 4) x += m_params.columnWidth * 0.5f;
            else if (style.alignment == 1) x += m_params.columnWidth;
            const char* text = line.utf8;
            // Code points take precedence when a line has both texts. The buffer is reused by the
            // next such line and ends with this call, so a painter must not keep the pointer. The
            // text stays null when the line has neither.
            if (line.wide) {
                creditsUtf32ToUtf8(line.wide, buffer, sizeof buffer);
                text = buffer;
            }
            painter.paintLine(style, line.style, text, x, y, alpha);
            ++drawn;
        }
        y += style.spaceAfter;
    }
    // The new position takes effect at the next paint, since this frame's lines are already drawn.
    // The clock isn't reset, so the delay is counted from now: at 60000 ms with a delay of 500 the
    // list moves again at 60500. A list without a usable line counts as passed on every paint and
    // so keeps restarting.
    if (allPassed) {
        m_scroll = startPosition(screenHeight);
        m_startMs = m_elapsedMs + m_params.startDelayMs;
    }
    return drawn;
}

// --- The painter ---

CreditsStyleViews::CreditsStyleViews(const CreditsLineStyle* styles, int32_t styleCount)
    : m_styleCount(styleCount < kMaxStyles ? styleCount : kMaxStyles) {
    // The box is symmetric about the origin, so centred text has its middle at (0, 0), the point
    // that paintLine() translates to the line's position. Styles past kMaxStyles get no views, and
    // the index checks below then treat them as unknown.
    const AARectangle box(-kFarBox, -kFarBox, kFarBox, kFarBox);
    for (int32_t i = 0; i < m_styleCount; ++i) {
        const CreditsLineStyle& style = styles[i];
        // A style without a font keeps a null text view, which lineView() later takes as the sign
        // to draw no text.
        if (style.fontId != 0) {
            m_textViews[i] = new TextView(style.fontId, nullptr, kCentred, Block, -1, box);
            m_textViews[i]->setVisible(true);
        }
        if (style.drawableHash != 0) {
            m_drawableViews[i] = createDrawableView(style.drawableHash, nullptr);
            if (!m_drawableViews[i]) {
                const char* name = lookupHashedName(style.drawableHash);
                printText("Credits: no drawable \"%s\" for line style %d; its lines stay empty\n", name ? name : "?", int(i));
            }
        }
    }
}

// The style views are raw pointers owned here, and deleting the null entries does nothing. The
// line views free themselves through their unique_ptr.
CreditsStyleViews::~CreditsStyleViews() {
    for (int32_t i = 0; i < m_styleCount; ++i) {
        delete m_textViews[i];
        delete m_drawableViews[i];
    }
}

void CreditsStyleViews::load() {
    // Remembered because line views are made lazily: one created after this call is loaded by
    // lineView() itself. start() keeps its flag for the same reason.
    m_loaded = true;
    for (int32_t i = 0; i < m_styleCount; ++i) {
        if (m_drawableViews[i]) m_drawableViews[i]->load();
        if (m_textViews[i]) m_textViews[i]->load();
        for (auto& view : m_lineViews[i]) view->load();
    }
}

void CreditsStyleViews::unload() {
    m_loaded = false;
    for (int32_t i = 0; i < m_styleCount; ++i) {
        if (m_drawableViews[i]) m_drawableViews[i]->unload();
        if (m_textViews[i]) m_textViews[i]->unload();
        for (auto& view : m_lineViews[i]) view->unload();
    }
}

void CreditsStyleViews::start() {
    m_started = true;
    for (int32_t i = 0; i < m_styleCount; ++i) {
        if (m_drawableViews[i]) m_drawableViews[i]->start();
        if (m_textViews[i]) m_textViews[i]->start();
        for (auto& view : m_lineViews[i]) view->start();
    }
}

void CreditsStyleViews::stop() {
    m_started = false;
    for (int32_t i = 0; i < m_styleCount; ++i) {
        if (m_drawableViews[i]) m_drawableViews[i]->stop();
        if (m_textViews[i]) m_textViews[i]->stop();
        for (auto& view : m_lineViews[i]) view->stop();
    }
}

TextView* CreditsStyleViews::getTextView(int32_t style) const {
    return style >= 0 && style < m_styleCount ? m_textViews[style] : nullptr;
}

GameElement* CreditsStyleViews::getDrawableView(int32_t style) const {
    return style >= 0 && style < m_styleCount ? m_drawableViews[style] : nullptr;
}

TextView* CreditsStyleViews::getLineView(int32_t style, const char* text) const {
    if (style < 0 || style >= m_styleCount) return nullptr;
    const char* wanted = text ? text : "";
    // A linear search by content, not by pointer, because converted texts all arrive in the same
    // reused buffer. Null and empty text count as equal.
    for (const auto& view : m_lineViews[style]) {
        const char* held = view->getText();
        if (std::strcmp(held ? held : "", wanted) == 0) return view.get();
    }
    return nullptr;
}

int32_t CreditsStyleViews::getLineViewCount() const {
    size_t count = 0;
    for (int32_t i = 0; i < m_styleCount; ++i) count += m_lineViews[i].size();
    return static_cast<int32_t>(count);
}

// Looks for an existing view first and builds one only for a text new to the style. Views are kept
// until this object is destroyed, so their number grows with the distinct texts drawn.
TextView* CreditsStyleViews::lineView(int32_t style, const char* text) {
    TextView* look = getTextView(style);
    if (!look) return nullptr;
    if (TextView* view = getLineView(style, text)) return view;
    auto view = std::make_unique<TextView>(look->getFontId(), nullptr, kCentred, Block, -1,
                                           AARectangle(-kFarBox, -kFarBox, kFarBox, kFarBox));
    view->setVisible(true);
    view->setText(text ? text : "");
    // Brings the new view to the state its siblings already have, loading before starting.
    if (m_loaded) view->load();
    if (m_started) view->start();
    m_lineViews[style].push_back(std::move(view));
    // The raw pointer stays valid when the vector grows, since only the owning pointers move, not
    // the views.
    return m_lineViews[style].back().get();
}

void CreditsStyleViews::paintLine(const CreditsLineStyle& style, int32_t styleIndex, const char* text, float x,
                                  float y, float alpha) {
    if (!m_graphic) return;
    GameElement* picture = getDrawableView(styleIndex);
    TextView* view = styleIndex >= 0 && styleIndex < m_styleCount ? lineView(styleIndex, text) : nullptr;
    // Leaves before pushState(), so each push below has its matching pop.
    if (!picture && !view) return;
    m_graphic->pushState();
    // The scroller has already added offsetX to x, so only offsetY is applied here.
    m_graphic->translate(x, y + style.offsetY, 0.0f);
    m_graphic->scale(style.scale, style.scale, 0.0f);
    m_graphic->setAlpha(alpha);
    // The picture goes first so that the text is painted over it.
    if (picture) picture->paint(m_graphic);
    if (view) view->paint(m_graphic);
    m_graphic->popState();
}

void setUpInformationScreenCamera() {
    if (Scene3DHost* scene = Scene3DHost::getCurrent()) scene->resetMenuCamera(kCameraFovDegrees, kCameraEyeHeight);
}

float informationScreenWidth() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    return device ? float(device->getLogicalWidth()) : 0.0f;
}

float informationScreenHeight() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    return device ? float(device->getLogicalHeight()) : 0.0f;
}
