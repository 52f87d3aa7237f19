#pragma once
// The scroller of the credits and the agreement screens: a fixed list of lines moves upwards
// through a horizontal band in the middle of the screen. A line is fully opaque inside the band,
// fades out linearly over the 100 units beyond either edge and is not drawn further out. The list
// stands still until the start time, then moves at a steady speed (sped up while fast-forwarding);
// once every line lies 200 units above the band the list starts again from below after the
// start delay.
//
// Each line has a style (spacing, alignment, scale, a font and a picture). The screen's line
// painter draws one line at a time; the scroller itself makes nothing per line, and a frame hands
// the painter exactly the lines it draws. Texts are UTF-8; the credits keep theirs as code points
// and convert each drawn line into a fixed buffer (cut at a code point that does not fit, invalid
// code points replaced by U+FFFD).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {
class GameElement;
class Graphic;
class TextView;
} // namespace Kesto

// One style of lines.
struct CreditsLineStyle {
    float spaceBefore = 0.0f; // added to the running y before the line is placed
    float spaceAfter = 0.0f;  // added after it
    int32_t alignment = 0;    // 4: centre of the column, 1: its right edge, else its left edge
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scale = 1.0f;
    uint32_t fontId = 0;       // hashed font name; 0: no text
    uint32_t drawableHash = 0; // hashed drawable name shown before the text; 0: none
};

// A line: its style's index and its text (code points for the credits, UTF-8 for the agreement;
// null or empty for none).
struct CreditsLine {
    int32_t style = 0;
    const char32_t* wide = nullptr;
    const char* utf8 = nullptr;
};

// What differs between the screens using the scroller.
struct CreditsScrollerParams {
    float bandHeight = 850.0f;
    float columnWidth = 650.0f;
    float speedPerMs = 0.25f;
    int64_t startDelayMs = 500;
    // The start position is minus half the screen height; halved on the integer height when set.
    bool halveIntegerHeight = false;
};

// Draws one line; x and y are screen units from the top left corner, alpha in [0, 1].
class CreditsLinePainter {
public:
    virtual ~CreditsLinePainter() = default;
    virtual void paintLine(const CreditsLineStyle& style, int32_t styleIndex, const char* text, float x, float y,
                           float alpha) = 0;
};

// A drawn line's converted text: room for every line of the lists, terminator included.
inline constexpr size_t kCreditsLineBufferSize = 200;

// Writes the code points as UTF-8 into the buffer (size > 0), always zero-terminated. A code point
// whose bytes would not fit ends the text there; code points above U+10FFFF or in the surrogate
// range become U+FFFD. Answers the bytes written, terminator not counted.
size_t creditsUtf32ToUtf8(const char32_t* text, char* buffer, size_t size);

class CreditsScroller {
public:
    static constexpr float kFadeUnits = 100.0f;
    static constexpr float kPassedUnits = 200.0f;
    static constexpr float kFastForwardFactor = 15.0f;

    CreditsScroller(const CreditsScrollerParams& params, const CreditsLineStyle* styles, int32_t styleCount,
                    const CreditsLine* lines, int32_t lineCount);

    // Scroll position at minus half the screen height, elapsed time 0, start time the delay.
    void reset(float screenHeight);
    // The elapsed time grows by the step (times the fast-forward factor); once it has reached the
    // start time the list moves by the step times the speed (and the factor).
    void update(int64_t dt, bool fastForward);
    // Walks the lines for a screen of that size, handing the painter those within the fade
    // margins of the band, then starts again when every line has passed. Answers the lines drawn.
    int32_t paint(float screenWidth, float screenHeight, CreditsLinePainter& painter);

    // Band top and bottom for that screen height.
    float bandTop(float screenHeight) const { return (screenHeight - m_params.bandHeight) * 0.5f; }
    float bandBottom(float screenHeight) const { return (screenHeight + m_params.bandHeight) * 0.5f; }
    // Opacity of a line at y: 1 inside the band, falling linearly to 0 over the fade margins;
    // negative outside them (the line is not drawn).
    float alphaAt(float y, float screenHeight) const;

    float getScrollPosition() const { return m_scroll; }
    int64_t getElapsedMs() const { return m_elapsedMs; }
    int64_t getStartMs() const { return m_startMs; }
    const CreditsScrollerParams& getParams() const { return m_params; }
    int32_t getLineCount() const { return m_lineCount; }
    const CreditsLine* getLines() const { return m_lines; }

private:
    float startPosition(float screenHeight) const;

    CreditsScrollerParams m_params;
    const CreditsLineStyle* m_styles;
    int32_t m_styleCount;
    const CreditsLine* m_lines;
    int32_t m_lineCount;
    float m_scroll = 0.0f;
    int64_t m_elapsedMs = 0;
    int64_t m_startMs = 0;
};

// The painter of the screens: per style one shared text view (font, centred on the line) and the
// view of the style's drawable. A drawable the repository lacks leaves its lines without a
// picture, logged once per style.
class CreditsStyleViews final : public CreditsLinePainter {
public:
    static constexpr int32_t kMaxStyles = 8;

    CreditsStyleViews(const CreditsLineStyle* styles, int32_t styleCount);
    ~CreditsStyleViews() override;
    CreditsStyleViews(const CreditsStyleViews&) = delete;
    CreditsStyleViews& operator=(const CreditsStyleViews&) = delete;

    void load();
    void unload();
    void start();
    void stop();
    // The graphic the lines are drawn with until the next paint.
    void setGraphic(Kesto::Graphic* graphic) { m_graphic = graphic; }

    void paintLine(const CreditsLineStyle& style, int32_t styleIndex, const char* text, float x, float y,
                   float alpha) override;

    // The style's text view: the look every line of the style is drawn with.
    Kesto::TextView* getTextView(int32_t style) const;
    Kesto::GameElement* getDrawableView(int32_t style) const;
    // The text view of the style's lines of that text; null until such a line is first drawn.
    Kesto::TextView* getLineView(int32_t style, const char* text) const;
    // The line views made so far.
    int32_t getLineViewCount() const;

private:
    // Each text of a style keeps a view of its own, laid out once on its first drawing: a frame then
    // only paints, and allocates nothing for its lines.
    Kesto::TextView* lineView(int32_t style, const char* text);

    int32_t m_styleCount;
    Kesto::TextView* m_textViews[kMaxStyles] = {};
    Kesto::GameElement* m_drawableViews[kMaxStyles] = {};
    std::vector<std::unique_ptr<Kesto::TextView>> m_lineViews[kMaxStyles];
    Kesto::Graphic* m_graphic = nullptr;
    bool m_loaded = false;
    bool m_started = false;
};

// The flat menu camera of the information screens (45 degrees, eye 1.5 units up, looking down at
// the origin with the menus' up), set on the running scene host; nothing without one.
void setUpInformationScreenCamera();
// The logical screen size the information screens scroll their lines in (0 without a device).
float informationScreenWidth();
float informationScreenHeight();
