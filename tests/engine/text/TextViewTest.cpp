// Text views over a drawer of 10 px per character and 20 px per line that records what the view
// hands it, painted into a graphic that records its calls: the nine layout modes, the alignment
// flags, painting, the registry and the reload after a change of language.
#include "engine/text/TextView.h"

#include "engine/graphics/Graphic.h"
#include "engine/text/BasicTextDrawer.h"
#include "engine/text/BidiText.h"
#include "engine/text/FixedAdvanceDrawer.h"
#include "engine/text/FontFixture.h"
#include "engine/text/FontResource.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

constexpr uint32_t kRecordingFont = 0x7E57F001u;
// Never given a factory, so a view of this font loads without a drawer.
constexpr uint32_t kUnregisteredFont = 0x7E57F0FFu;
constexpr uint32_t kLanguageFont = 0x7E57F002u; // latin.fnt, arabic.fnt in Arabic
constexpr uint32_t kArabicFont = 0x7E57F003u;   // arabic.fnt in every language

const char kArabicWord[] = "\xD8\xA8\xD8\xAA\xD8\xA8\xD8\xAA\xD8\xA8\xD8\xAA"; // six letters, beh and teh

// Its overrides record each call as one line of text and forward nothing to the base class, so a
// whole paint can be compared as a list of strings.
class RecordingGraphic : public Graphic {
public:
    void pushState() override { ops.push_back("push"); }
    void popState() override { ops.push_back("pop"); }
    void multiplyColor(float r, float g, float b) override { ops.push_back("color " + str(r) + " " + str(g) + " " + str(b)); }
    void multiplyAlpha(float a) override { ops.push_back("alpha " + str(a)); }
    void translate(float x, float y, float z) override { ops.push_back("translate " + str(x) + " " + str(y) + " " + str(z)); }
    void rotateZ(float degrees) override { ops.push_back("rotateZ " + str(degrees)); }
    void scale(float x, float y, float z) override { ops.push_back("scale " + str(x) + " " + str(y) + " " + str(z)); }
    static std::string str(float v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", double(v));
        return buffer;
    }
    std::vector<std::string> ops;
};

// The fixture font: what the view hands the drawer is kept; its line height can be 0 (a font
// still loading).
class RecordingDrawer : public FixedAdvanceDrawer {
public:
    // Each call adds one entry, so the length of displays counts the layout passes that reached
    // the drawer. Null is stored as "(null)" because a std::string cannot be built from it. The
    // text then goes through setText below, which keeps textIsNull current.
    void setDisplayText(const char* display, const char* source) override {
        displays.push_back(display ? display : "(null)");
        sources.push_back(source ? source : "(null)");
        setText(display);
    }
    // Null and empty look alike once drawn, so the null is noted before the base class takes the
    // text.
    void setText(const char* text) override {
        textIsNull = text == nullptr;
        FixedAdvanceDrawer::setText(text);
    }
    void draw(Graphic& graphic) override {
        if (auto* recording = dynamic_cast<RecordingGraphic*>(&graphic)) recording->ops.push_back(std::string("draw ") + getText());
    }
    float getLineHeight() override { return lineHeight; }

    std::vector<std::string> displays, sources;
    bool textIsNull = false;
    float lineHeight = kLineHeight;
};

RecordingDrawer* g_drawer = nullptr; // the last one made
// Copied when a drawer is made, so a test must set it before the view loads; SetUp puts it back.
float g_nextLineHeight = FixedAdvanceDrawer::kLineHeight;

TextDrawer* makeRecordingDrawer() {
    g_drawer = new RecordingDrawer();
    g_drawer->lineHeight = g_nextLineHeight;
    return g_drawer;
}

// The language is read once, when the drawer is made. A later change of language therefore shows
// only in a drawer made anew, which is what reloadAll must bring about. Without a text manager the
// font is the Latin one.
TextDrawer* makeLanguageDrawer() {
    const TextMgr* texts = TextMgr::getSingleton();
    const bool arabic = texts && texts->getLanguageAt(0) == TextMgr::kArabic;
    return new BasicTextDrawer(arabic ? "gfx/Fonts/arabic.fnt" : "gfx/Fonts/latin.fnt");
}

TextDrawer* makeArabicDrawer() { return new BasicTextDrawer("gfx/Fonts/arabic.fnt"); }

// A text manager with a language list and one long text.
class TestTexts : public TextMgr {
public:
    explicit TestTexts(int32_t language) { setLanguageAt(0, language); }
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        const std::string text = std::strcmp(key, "LONG") == 0 ? std::string(1200, 'x') : std::string("?") + key;
        // strncpy writes no terminator when it cuts, so the last byte is set by hand; the length
        // must be at least 1, or length - 1 would wrap around.
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

class TextViewTest : public testing::Test {
protected:
    // Runs once for all tests of this fixture. TextViewReload is another fixture and has to
    // register its fonts itself.
    static void SetUpTestSuite() {
        registerTextDrawerFactory(kRecordingFont, &makeRecordingDrawer);
        registerTextDrawerFactory(kLanguageFont, &makeLanguageDrawer);
        registerTextDrawerFactory(kArabicFont, &makeArabicDrawer);
    }
    void SetUp() override {
        g_drawer = nullptr;
        g_nextLineHeight = FixedAdvanceDrawer::kLineHeight;
    }
    // A loaded, started view of the recording font.
    static std::unique_ptr<TextView> loaded(const char* text, uint32_t flags, int32_t mode, int32_t size,
                                            const AARectangle& box, int32_t rtl) {
        // Built without text, then given one with an explicit direction, so the result does not
        // hang on a text manager. The text comes before load(), when there is no drawer to lay out
        // with, so load() makes the first pass and the pass counts start at one. start() is the
        // counterpart of stop(), after which a view paints nothing.
        auto view = std::make_unique<TextView>(kRecordingFont, nullptr, flags, mode, size, box);
        view->setTextWithDirection(text, rtl);
        view->load();
        view->start();
        return view;
    }
    static std::vector<std::string> painted(TextView& view) {
        RecordingGraphic graphic;
        view.paint(&graphic);
        return graphic.ops;
    }
};

void expectBox(const AARectangle& box, const AARectangle& expected) {
    EXPECT_FLOAT_EQ(box.minX, expected.minX);
    EXPECT_FLOAT_EQ(box.minY, expected.minY);
    EXPECT_FLOAT_EQ(box.maxX, expected.maxX);
    EXPECT_FLOAT_EQ(box.maxY, expected.maxY);
}

// Compared by address and not by content, so it has its special meaning only where a row names
// this constant.
const char kBidi[] = "=bidi"; // the expected display form is bidiProcess of the text

// The scale starts as the size over the line height of 20, so a size of 40 gives 2; the mode may
// then lower it, replace the box or shorten the text. "ABCD" is 40 px wide, so a 20 px fit box
// halves it. The four-line text is 20 x 80 for a box of 10 x 20: halving for the width leaves 40
// px of height, so a quarter is needed.
TEST_F(TextViewTest, LaysOutEachMode) {
    const struct {
        const char* what;
        int32_t mode;
        uint32_t flags;
        int32_t size;
        AARectangle box;
        const char* text;
        int32_t rtl;
        float scaleX, scaleY;
        // Only the auto box and the wrapped aligned mode replace the box. The first takes the
        // scaled text size, 80 x 40 for "ABCD" at scale 2, placed around the anchor by the flags;
        // the second keeps minX and maxX and sets the height to that of the wrapped lines.
        AARectangle boxAfter;
        const char* display; // the last display form; kBidi: bidiProcess (text, rtl)
        const char* source;  // the last source form
        size_t passes;       // display forms handed to the drawer
        // With a box 40 px high, three lines make two feeds, 2 x 20 = 40, which does not pass it;
        // a fourth would make 60, so "GG" starts a page.
        LineList pages;      // checked when not empty
    } cases[] = {
        {"block: shaped and reordered, source as written", Block, 0, 40, {0, 0, 10, 10}, kArabicWord, 1, 2, 2, {0, 0, 10, 10}, kBidi, kArabicWord, 1, {}},
        {"fit box: twice too wide halves both scales", FitBox, 0, 20, {0, 0, 20, 100}, "ABCD", 0, 0.5f, 0.5f, {0, 0, 20, 100}, "ABCD", "ABCD", 1, {}},
        {"fit box: still too high, scaled to the box height", FitBox, 0, 20, {0, 0, 10, 20}, "AB\nCD\nEF\nGH", 0, 0.25f, 0.25f, {0, 0, 10, 20}, "AB\nCD\nEF\nGH", "AB\nCD\nEF\nGH", 1, {}},
        {"fit box: an empty box keeps the scale", FitBox, 0, 40, {0, 0, 0, 0}, "ABCD", 0, 2, 2, {0, 0, 0, 0}, "ABCD", "ABCD", 1, {}},
        {"squeeze: only scaleX shrinks", SqueezeWidth, 0, 20, {0, 0, 20, 5}, "ABCD", 0, 0.5f, 1, {0, 0, 20, 5}, "ABCD", "ABCD", 1, {}},
        {"squeeze: a box of width 0 gives scaleX 0", SqueezeWidth, 0, 20, {0, 0, 0, 0}, "ABCD", 0, 0, 1, {0, 0, 0, 0}, "ABCD", "ABCD", 1, {}},
        {"auto box centred", AutoBox, AlignCentreX | AlignMiddleY, 40, {0, 0, 1, 1}, "ABCD", 0, 2, 2, {-40, -20, 40, 20}, "ABCD", "ABCD", 1, {}},
        {"auto box right and bottom", AutoBox, AlignRight | AlignBottom, 20, {0, 0, 1, 1}, "ABCD", 0, 1, 1, {-40, -20, 0, 0}, "ABCD", "ABCD", 1, {}},
        // A page keeps lines until its line feeds times the line height pass the box height.
        {"wrapped pages: cut at the box height, first page drawn", WrappedPages, 0, 20, {0, 0, 65, 40}, "AA BB CC DD EE FF GG", 0, 1, 1, {0, 0, 65, 40}, "AA BB\nCC DD\nEE FF", "AA BB CC DD EE FF GG", 1, {"AA BB\nCC DD\nEE FF", "GG"}},
        {"wrapped pages: right to left, first page reordered", WrappedPages, 0, 20, {0, 0, 100, 20}, kArabicWord, 1, 1, 1, {0, 0, 100, 20}, kBidi, kArabicWord, 1, {}},
        {"wrapped shrink: a fitting text makes one pass", WrappedShrink, 0, 40, {0, 0, 100, 100}, "AA BB", 0, 2, 2, {0, 0, 100, 100}, "AA BB", "AA BB", 1, {"AA BB"}},
        {"wrapped aligned: middle", WrappedAligned, AlignMiddleY, 20, {-35, 5, 35, 7}, "AA BB CC", 0, 1, 1, {-35, -20, 35, 20}, "AA BB\nCC", "AA BB CC", 1, {}},
        {"wrapped aligned: bottom", WrappedAligned, AlignBottom, 20, {-35, 5, 35, 7}, "AA BB CC", 0, 1, 1, {-35, -40, 35, 0}, "AA BB\nCC", "AA BB CC", 1, {}},
        {"wrapped aligned: top", WrappedAligned, AlignRight, 20, {-35, 5, 35, 7}, "AA BB CC", 0, 1, 1, {-35, 0, 35, 40}, "AA BB\nCC", "AA BB CC", 1, {}},
        {"truncate middle: a fitting text is only reordered", TruncateMiddle, 0, 20, {0, 0, 100, 20}, kArabicWord, 1, 1, 1, {0, 0, 100, 20}, kBidi, kArabicWord, 1, {}},
        {"truncate middle: a wider text shows the marker", TruncateMiddle, 0, 20, {0, 0, 50, 20}, "ABCDEFGHIJ", 0, 1, 1, {0, 0, 50, 20}, "AB..", "AB..", 1, {}},
        {"truncate end: a fitting text is only reordered", TruncateEnd, 0, 20, {0, 0, 100, 20}, kArabicWord, 1, 1, 1, {0, 0, 100, 20}, kBidi, kArabicWord, 1, {}},
        {"truncate end: a wider text shows the marker", TruncateEnd, 0, 40, {0, 0, 100, 20}, "ABCDEFGHIJ", 0, 2, 2, {0, 0, 100, 20}, "ABC..", "ABC..", 1, {}},
        {"a mode past 8 lays nothing out", 9, 0, 40, {0, 0, 10, 10}, "ABCD", 0, 2, 2, {0, 0, 10, 10}, nullptr, nullptr, 0, {}},
        {"a negative mode lays nothing out", -1, 0, 40, {0, 0, 10, 10}, "ABCD", 0, 2, 2, {0, 0, 10, 10}, nullptr, nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto view = loaded(c.text, c.flags, c.mode, c.size, c.box, c.rtl);
        ASSERT_NE(g_drawer, nullptr);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        expectBox(view->getBoundingBox(), c.boxAfter);
        ASSERT_EQ(g_drawer->displays.size(), c.passes);
        if (c.passes) {
            const std::string display = c.display == kBidi ? bidiProcess(c.text, c.rtl) : c.display;
            EXPECT_EQ(g_drawer->displays.back(), display);
            EXPECT_EQ(g_drawer->sources.back(), c.source);
        }
        if (!c.pages.empty()) {
            EXPECT_EQ(view->getPages(), c.pages);
        }
    }
}

// The six words wrap to three lines of five characters, 60 px for a box of 40, so the scale has to
// drop. A smaller scale also fits more characters on a line, which changes the wrapping, so the
// text is laid out again during the search. The count of seven passes pins the steps it takes.
TEST_F(TextViewTest, WrappedShrinkSearchesTheScaleUntilTheBlockFits) {
    const AARectangle box(0, 0, 50, 40);
    const auto view = loaded("AA BB CC DD EE FF", 0, WrappedShrink, 20, box, 0); // three lines of 20 px at scale 1
    EXPECT_EQ(g_drawer->displays.size(), 7u);
    EXPECT_EQ(view->getScaleX(), view->getScaleY());
    EXPECT_LT(view->getScaleY(), 1.0f);
    // measureText knows nothing of the view's scale, so it is multiplied in. The lower bound
    // rejects a search that stops at a needlessly small scale.
    const float blockHeight = g_drawer->measureText(g_drawer->getText()).y * view->getScaleY();
    EXPECT_LE(blockHeight, box.getHeight());
    EXPECT_GT(blockHeight, box.getHeight() / 2.0f);
}

TEST_F(TextViewTest, TruncationHandsTheDrawerTheOwnTextShortenedTheSameWay) {
    // Six Arabic letters of 10 px in a box of 50: three letters and the marker.
    const auto view = loaded(kArabicWord, 0, TruncateEnd, 20, {0, 0, 50, 20}, 1);
    ASSERT_EQ(g_drawer->sources.size(), 1u);
    EXPECT_EQ(g_drawer->sources[0], std::string(kArabicWord, 6) + "..");
    const std::string& display = g_drawer->displays[0];
    // Where the marker lands after reordering is left open; only its presence and the total length
    // are checked: 3 x 3 + 2 = 11 bytes.
    EXPECT_NE(display.find(".."), std::string::npos);
    EXPECT_EQ(display.size(), 3u * 3u + 2u); // three presentation forms of three bytes, then the marker
}

// Offsets are counted from the anchor. Natural puts right-to-left text at the box width and drops
// the horizontal flags for left-to-right text. Keep inside centres the text on the anchor, then
// shifts it by the least that brings it in: "AB" spans -10 to 10, so a box from 10 to 60 needs 20,
// and one from -60 to -10 needs -20. The text of 100 px cannot fit in 50, so it is centred at (10
// + 60) / 2 = 35.
TEST_F(TextViewTest, FlagsPlaceTheText) {
    const struct {
        const char* what;
        uint32_t flags;
        const char* text;
        int32_t rtl;
        AARectangle box;
        float offsetX, offsetY;
        uint32_t drawerFlags;
    } cases[] = {
        {"natural, right to left: right edge at the box width", AlignNatural | AlignMiddleY, "ab", 1, {0, 0, 200, 40}, 200, 0, AlignRight | AlignMiddleY},
        {"natural, left to right: left edge at the anchor", AlignNatural | AlignRight | AlignCentreX, "ab", 0, {0, 0, 200, 40}, 0, 0, 0},
        {"keep inside: a wider text centred on the box", AlignKeepInside | AlignRight, "ABCDEFGHIJ", 0, {10, -10, 60, 10}, 35, 0, AlignCentreX | AlignMiddleY},
        {"keep inside: a narrower text shifted right and down", AlignKeepInside, "AB", 0, {10, 0, 60, 20}, 20, 10, AlignCentreX | AlignMiddleY},
        {"keep inside: shifted left and up", AlignKeepInside, "AB", 0, {-60, -40, -10, -5}, -20, -15, AlignCentreX | AlignMiddleY},
        {"keep inside: already inside", AlignKeepInside, "AB", 0, {-50, -50, 50, 50}, 0, 0, AlignCentreX | AlignMiddleY},
        {"plain flags go to the drawer", AlignBottom | AlignCentreX, "ab", 1, {0, 0, 200, 40}, 0, 0, AlignBottom | AlignCentreX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto view = loaded(c.text, c.flags, Block, 20, c.box, c.rtl);
        EXPECT_FLOAT_EQ(view->getOffsetX(), c.offsetX);
        EXPECT_FLOAT_EQ(view->getOffsetY(), c.offsetY);
        EXPECT_EQ(g_drawer->getFlags(), c.drawerFlags);
        // The offset moves the drawing origin.
        view->setAnchor(5, 7);
        const std::vector<std::string> ops = painted(*view);
        ASSERT_GE(ops.size(), 4u);
        EXPECT_EQ(ops[3], "translate " + RecordingGraphic::str(5 + c.offsetX) + " " +
                              RecordingGraphic::str(7 + c.offsetY) + " 0");
    }
}

// Rotation and scale are issued only when they change something, and in the order move, turn,
// scale, so that the text turns and grows about its anchor.
TEST_F(TextViewTest, PaintsThroughTheDrawerInsideOneState) {
    const float colour[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    const struct {
        const char* what;
        float rotation;
        int32_t size;
        std::vector<std::string> ops;
    } cases[] = {
        {"no rotation, scale 1", 0, 20, {"push", "color 0.5 0.25 1", "alpha 0.75", "translate 3 4 0", "draw AB", "pop"}},
        {"rotated and scaled", 30, 40, {"push", "color 0.5 0.25 1", "alpha 0.75", "translate 3 4 0", "rotateZ 30", "scale 2 2 1", "draw AB", "pop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto view = loaded("AB", 0, Block, c.size, {0, 0, 100, 20}, 0);
        view->setColor(colour);
        view->setAnchor(3, 4);
        view->setRotation(c.rotation);
        EXPECT_EQ(painted(*view), c.ops);
        view->stop();
        EXPECT_TRUE(painted(*view).empty()) << "an invisible view paints nothing";
    }
}

// Setters called without a drawer must still store their values, as setFont later builds a drawer
// and lays out with the latest of them. At size 20 "CD" is 20 px wide and the box is 10, hence
// 0.5.
TEST_F(TextViewTest, WithoutADrawerKeepsTheTextAndShowsNothingUntilAFontIsFound) {
    TextView view(kUnregisteredFont, "AB", 0, Block, 20, {0, 0, 100, 20});
    view.load();
    view.start();
    EXPECT_EQ(view.getDrawer(), nullptr);
    EXPECT_STREQ(view.getText(), "AB");
    view.setText("CD");
    view.setFlags(AlignKeepInside);
    view.setLayout(FitBox, 20, {0, 0, 10, 10});
    EXPECT_TRUE(painted(view).empty());
    view.setFont(kRecordingFont);
    ASSERT_EQ(view.getDrawer(), g_drawer);
    EXPECT_EQ(g_drawer->displays, std::vector<std::string>{"CD"});
    EXPECT_FLOAT_EQ(view.getScaleX(), 0.5f);
    EXPECT_FALSE(painted(view).empty());
}

// A line height of 0 cannot be divided by, so the scale stays 1 and no scale call is made. Nothing
// tells the view that the font has loaded: the next paint notices the line height and works out 40
// / 20 = 2 before it draws.
TEST_F(TextViewTest, AFontStillLoadingKeepsScaleOneUntilItHasALineHeight) {
    g_nextLineHeight = 0.0f;
    const auto view = loaded("AB", 0, Block, 40, {0, 0, 100, 20}, 0);
    EXPECT_EQ(view->getScaleX(), 1.0f);
    EXPECT_EQ(view->getScaleY(), 1.0f);
    EXPECT_EQ(painted(*view), (std::vector<std::string>{"push", "color 1 1 1", "alpha 1", "translate 0 0 0",
                                                        "draw AB", "pop"}));
    g_drawer->lineHeight = FixedAdvanceDrawer::kLineHeight; // the font has loaded
    const std::vector<std::string> ops = painted(*view);
    EXPECT_EQ(view->getScaleX(), 2.0f);
    EXPECT_EQ(view->getScaleY(), 2.0f);
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_EQ(ops[4], "scale 2 2 1");
}

TEST_F(TextViewTest, NullTextsShowNothing) {
    const struct {
        const char* what;
        void (*set)(TextView&);
    } cases[] = {
        {"setText", [](TextView& v) { v.setText(nullptr); }},
        {"setTextWithDirection", [](TextView& v) { v.setTextWithDirection(nullptr, 1); }},
        {"setTextKey", [](TextView& v) { v.setTextKey(nullptr); }},
    };
    for (int32_t mode = -1; mode <= 9; ++mode) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in mode " + std::to_string(mode));
            // The view starts with a real text, so a setter that ignored null would leave "AB"
            // with the drawer.
            const auto view = loaded("AB", AlignKeepInside, mode, 20, {0, 0, 100, 20}, 0);
            c.set(*view);
            EXPECT_EQ(view->getText(), nullptr);
            EXPECT_TRUE(g_drawer->textIsNull);
            const std::vector<std::string> ops = painted(*view);
            EXPECT_EQ(std::count(ops.begin(), ops.end(), "draw "), 1) << "the drawer draws an empty text";
        }
    }
    // A text that is null from the start reaches the drawer through setText alone, so no layout
    // pass is recorded.
    TextView empty(kRecordingFont, nullptr, 0, WrappedShrink, 20, {0, 0, 100, 20});
    empty.load();
    EXPECT_TRUE(g_drawer->textIsNull);
    EXPECT_TRUE(g_drawer->displays.empty());
}

// A text found by key goes through a buffer of kStringBufferSize bytes, terminator included, so
// the 1200 characters are cut to one less than that. A literal text has no such limit.
TEST_F(TextViewTest, KeyTextsAreCutLiteralTextsAreWhole) {
    TestTexts texts(TextMgr::kEnglish);
    const auto view = loaded("", 0, Block, 20, {0, 0, 100, 20}, 0);
    view->setTextKey("LONG");
    EXPECT_EQ(std::strlen(view->getText()), TextMgr::kStringBufferSize - 1);
    EXPECT_EQ(g_drawer->sources.back().size(), TextMgr::kStringBufferSize - 1);

    const std::string literal(5000, 'y');
    view->setTextString(literal);
    EXPECT_EQ(view->getText(), literal);
    EXPECT_EQ(g_drawer->displays.back(), literal);
    // Truncating changes what the drawer gets, not the text the view keeps: the next layout still
    // finds all 5000 characters. The box takes ten characters, eight and the marker.
    view->setLayout(TruncateEnd, 20, {0, 0, 100, 20});
    EXPECT_EQ(g_drawer->sources.back(), "yyyyyyyy..");
    view->setLayout(WrappedPages, 20, {0, 0, 1000, 200});
    size_t characters = 0;
    // Only 'y' is counted, as the pages also hold the line feeds put in by wrapping.
    for (const std::string& page : view->getPages()) characters += size_t(std::count(page.begin(), page.end(), 'y'));
    EXPECT_EQ(characters, literal.size());
    EXPECT_GT(view->getPages().size(), 1u);
}

// The constructor, setText and setTextKey each take the direction from the text manager's language
// at that moment; setTextWithDirection overrides it, here with 0 while the language is still
// Arabic. No drawer is needed, as the view is never loaded.
TEST_F(TextViewTest, TheDirectionFollowsTheTextManager) {
    TestTexts texts(TextMgr::kArabic);
    TextView view(kRecordingFont, "ab", 0, Block, 20, {0, 0, 100, 20});
    EXPECT_EQ(view.getRightToLeft(), 1);
    texts.setLanguage(TextMgr::kEnglish);
    view.setText("ab");
    EXPECT_EQ(view.getRightToLeft(), 0);
    texts.setLanguage(TextMgr::kArabic);
    view.setTextKey("KEY");
    EXPECT_EQ(view.getRightToLeft(), 1);
    EXPECT_STREQ(view.getText(), "?KEY");
    view.setTextWithDirection("ab", 0);
    EXPECT_EQ(view.getRightToLeft(), 0);
}

// The list keeps the order of building, also after one in the middle leaves. A view built before
// the registry never enters and can be destroyed without touching the list. The remaining views
// are declared after the registry and so are destroyed before it.
TEST_F(TextViewTest, ViewsEnterTheRegistryWhenBuiltAndLeaveWhenDestroyed) {
    auto outside = std::make_unique<TextView>(); // built before any registry
    TextViewRegistry registry;
    EXPECT_EQ(TextViewRegistry::getInstance(), &registry);
    auto a = std::make_unique<TextView>();
    auto b = std::make_unique<TextView>(kRecordingFont, "b", 0, Block, 20, AARectangle(0, 0, 1, 1));
    auto c = std::make_unique<TextView>();
    EXPECT_EQ(registry.getViews(), (std::vector<TextView*>{a.get(), b.get(), c.get()}));
    b.reset();
    outside.reset();
    EXPECT_EQ(registry.getViews(), (std::vector<TextView*>{a.get(), c.get()}));
}

TEST_F(TextViewTest, ViewsBuiltWhileTheRegistryIsSuspendedStayOutOfIt) {
    TextViewRegistry registry;
    auto before = std::make_unique<TextView>();
    std::unique_ptr<TextView> hidden;
    {
        ScopedTextViewSuspension outer;
        {
            ScopedTextViewSuspension inner; // nested: the outer suspension still holds after it
        }
        EXPECT_TRUE(registry.isSuspended());
        // A view built now does not enter later either, when the suspension ends.
        hidden = std::make_unique<TextView>(kRecordingFont, "h", 0, Block, 20, AARectangle(0, 0, 1, 1));
    }
    EXPECT_FALSE(registry.isSuspended());
    auto after = std::make_unique<TextView>();
    EXPECT_EQ(registry.getViews(), (std::vector<TextView*>{before.get(), after.get()}));
    // The suspension is the building thread's: a view another thread builds meanwhile enters.
    std::unique_ptr<TextView> elsewhere;
    {
        ScopedTextViewSuspension suspended;
        // Joined at once, so the view is built while this thread's suspension still holds, and the
        // list is not touched by two threads at a time.
        std::thread([&] { elsewhere = std::make_unique<TextView>(); }).join();
    }
    EXPECT_EQ(registry.getViews(), (std::vector<TextView*>{before.get(), after.get(), elsewhere.get()}));
    elsewhere.reset();
    hidden.reset(); // leaving a list it never entered changes nothing
    EXPECT_EQ(registry.getViews(), (std::vector<TextView*>{before.get(), after.get()}));
}

using TextViewReload = FontTestBase;

// The registry outlives the views, whose block ends first. "idle" is registered but never loaded,
// and a reload must not load it.
TEST_F(TextViewReload, ReloadAllGivesLoadedViewsTheNewLanguagesFontsAndSkipsUnloadedOnes) {
    TestTexts texts(TextMgr::kEnglish);
    registerTextDrawerFactory(kLanguageFont, &makeLanguageDrawer);
    registerTextDrawerFactory(kArabicFont, &makeArabicDrawer);
    TextViewRegistry registry;
    {
        TextView arabic(kArabicFont, "\xD8\xA8", 0, Block, 20, {0, 0, 100, 20});
        TextView language(kLanguageFont, "AB", 0, Block, 20, {0, 0, 100, 20});
        TextView idle(kLanguageFont, "AB", 0, Block, 20, {0, 0, 100, 20});
        arabic.load();
        language.load();
        // Names the font behind a view; a view without a drawer gives "(none)", as dynamic_cast of
        // null is null.
        const auto pathOf = [](const TextView& view) {
            auto* basic = dynamic_cast<BasicTextDrawer*>(view.getDrawer());
            return basic && basic->getFont() ? std::string(basic->getFont()->getPath()) : std::string("(none)");
        };
        EXPECT_EQ(pathOf(language), "gfx/Fonts/latin.fnt");
        const int reads = files.reads;

        texts.setLanguage(TextMgr::kArabic);
        TextView::reloadAll(&registry);
        EXPECT_EQ(pathOf(language), "gfx/Fonts/arabic.fnt");
        EXPECT_EQ(pathOf(arabic), "gfx/Fonts/arabic.fnt");
        EXPECT_TRUE(language.isLoaded());
        EXPECT_STREQ(language.getDrawer()->getText(), "AB");
        // The scale has to be worked out again from the new font's line height, as the size of 20
        // is kept.
        EXPECT_FLOAT_EQ(language.getScaleX(), 20.0f / language.getDrawer()->getLineHeight());
        EXPECT_FALSE(idle.isLoaded());
        EXPECT_EQ(idle.getDrawer(), nullptr);
        // The Arabic font, released and taken again by the first view, was not read again; the
        // Latin one, which nobody holds any more, is gone.
        EXPECT_EQ(files.reads, reads);
        EXPECT_EQ(fonts.getResourceCount(), 1u);
    }
}

} // namespace
