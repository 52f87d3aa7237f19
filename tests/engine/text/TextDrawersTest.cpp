/*
 * Checks how text drawers measure, scale, align and draw text, and how a SmartTextDrawer picks one
 * of several fonts for it. The font files come from the shared fixture. Tests that draw do so into
 * a RecordingGraphic and compare its calls and quads with positions worked out from the font's
 * metrics. A size set on a drawer scales glyphs, advances and line steps alike.
 */
#include "engine/text/FontFixture.h"

#include "engine/graphics/Graphic.h"
#include "engine/text/BasicTextDrawer.h"
#include "engine/text/FixedAdvanceDrawer.h"

#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// Records the quads and the state calls a drawer makes.
class RecordingGraphic : public Graphic {
public:
    struct Quad {
        Texture* texture;
        std::vector<float> args; // x, y, w, h, tu0, tv0, tu1, tv1
    };
    // Recorded before the base class runs its own push, so the base state stays balanced with
    // popState; colour and alpha are only recorded.
    void pushState() override {
        ops.push_back("push");
        Graphic::pushState();
    }
    void popState() override {
        ops.push_back("pop");
        Graphic::popState();
    }
    void multiplyColor(float r, float g, float b) override {
        ops.push_back("color " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    }
    void multiplyAlpha(float a) override { ops.push_back("alpha " + std::to_string(a)); }
    // The last argument is ignored. The entry in ops places the quad among the state calls, while
    // its numbers go to quads.
    void drawQuad(Texture* texture, float x, float y, float w, float h, float tu0, float tv0, float tu1, float tv1,
                  float) override {
        ops.push_back("quad");
        quads.push_back({texture, {x, y, w, h, tu0, tv0, tu1, tv1}});
    }
    std::vector<std::string> ops;
    std::vector<Quad> quads;
};

// A wrong argument count ends only this helper, not the calling test; the comparison allows 1e-4
// for float rounding.
void expectQuad(const RecordingGraphic::Quad& q, std::vector<float> expected) {
    ASSERT_EQ(q.args.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(q.args[i], expected[i], 1e-4f) << "argument " << i;
}

using TextDrawersTest = FontTestBase;

// The scale is the asked size over the font's size, here 48 / 32 = 1.5, and spacing is added
// before scaling: the line advance grows from 40 x 1.5 = 60 to (40 + 4) x 1.5 = 66, and "AV"
// measures 41 x 1.5 = 61.5.
TEST_F(TextDrawersTest, SizeScalesAdvancesAndLineMetrics) {
    BasicTextDrawer d("gfx/Fonts/latin.fnt");
    EXPECT_EQ(d.getScale(), 1.0f);
    d.setSize(48.0f);
    EXPECT_FLOAT_EQ(d.getScale(), 1.5f);
    float width = 0.0f;
    const char* text = "A";
    EXPECT_EQ(d.measureLine(text, width), text + 1);
    EXPECT_FLOAT_EQ(width, 30.0f); // xadvance 20
    EXPECT_FLOAT_EQ(d.getLineHeight(), 48.0f);
    EXPECT_FLOAT_EQ(d.getLineAdvance(), 60.0f);
    d.lineSpacing = 4.0f;
    d.letterSpacing = 2.0f;
    EXPECT_FLOAT_EQ(d.getLineAdvance(), 66.0f);
    d.measureLine("AV", width); // kerned: (18 + 2) + (19 + 2)
    EXPECT_FLOAT_EQ(width, 61.5f);
}

TEST_F(TextDrawersTest, MeasuresLinesAndBlocks) {
    BasicTextDrawer d("gfx/Fonts/latin.fnt");
    const struct {
        const char* text;
        float width;
        float height;
    } rows[] = {
        {"AB\nC", 38.0f, 80.0f}, // lines 20 + 18 and 19 wide, two line advances of 40
        {"", 0.0f, 40.0f},       // one line advance
        {"C\nAB", 38.0f, 80.0f}, // the wider line wins wherever it is
        {"AB\n", 38.0f, 40.0f},  // a final line feed adds no line
        {"Z", 14.0f, 40.0f},     // drawn as '?'
        {"A\tB", 38.0f, 40.0f},  // a control character: the default glyph advances 0
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const Vector2 size = d.measureText(row.text);
        EXPECT_FLOAT_EQ(size.x, row.width);
        EXPECT_FLOAT_EQ(size.y, row.height);
        d.setText(row.text);
        EXPECT_FLOAT_EQ(d.getTextWidth(row.text), size.x);
        EXPECT_FLOAT_EQ(d.measureCurrentText().y, size.y);
    }
}

TEST_F(TextDrawersTest, DrawsOneQuadPerGlyphWithItsTexels) {
    BasicTextDrawer d("gfx/Fonts/latin.fnt");
    Texture* page = d.getFont()->getPage(0);
    ASSERT_NE(page, nullptr);
    d.setSize(48.0f);
    d.offsetX = 5.0f;
    d.offsetY = 7.0f;
    const float colour[4] = {1.0f, 0.5f, 0.25f, 0.75f};
    d.setColor(colour);
    d.setText("AV\nB");
    RecordingGraphic g;
    d.draw(g);
    ASSERT_EQ(g.ops.size(), 7u);
    EXPECT_EQ(g.ops[0], "push");
    EXPECT_EQ(g.ops[1], "color 1.000000 0.500000 0.250000");
    EXPECT_EQ(g.ops[2], "alpha 0.750000");
    EXPECT_EQ(g.ops[6], "pop");
    ASSERT_EQ(g.quads.size(), 3u);
    for (const auto& q : g.quads) EXPECT_EQ(q.texture, page);
    // offset + scale x glyph offset + pen; the pen moves by the kerned advance (20 - 2) x 1.5.
    expectQuad(g.quads[0], {5 + 1.5f * 1, 7 + 1.5f * 6, 27, 36, 1, 2, 19, 26});
    expectQuad(g.quads[1], {5 + 1.5f * 0 + 27, 7 + 1.5f * 6, 27, 36, 1, 30, 19, 54});
    // After the line feed the pen is back at x 0 and 40 x 1.5 = 60 lower. The texels stay
    // unscaled: 16 x 24 of them fill 24 x 36.
    expectQuad(g.quads[2], {5 + 1.5f * 2, 7 + 1.5f * 6 + 60, 24, 36, 21, 2, 37, 26});
}

// Right and centre move each line by its own width, 38 or 19, or half of it; bottom and middle
// move the block by its height of 80 or half. The rows with two flags on one axis show that centre
// wins over right and middle over bottom.
TEST_F(TextDrawersTest, AlignmentMovesEachLineAndTheBlock) {
    BasicTextDrawer d("gfx/Fonts/latin.fnt");
    d.setText("AB\nC"); // lines 38 and 19 wide, block 80 high
    const struct {
        uint32_t flags;
        float firstX, secondX, firstY;
    } rows[] = {
        {0, 1, 1, 6},
        {TextDrawer::AlignRight, 1 - 38, 1 - 19, 6},
        {TextDrawer::AlignCentreX, 1 - 19, 1 - 9.5f, 6},
        {TextDrawer::AlignCentreX | TextDrawer::AlignRight, 1 - 19, 1 - 9.5f, 6},
        {TextDrawer::AlignBottom, 1, 1, 6 - 80},
        {TextDrawer::AlignMiddleY | TextDrawer::AlignBottom, 1, 1, 6 - 40},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        d.setFlags(row.flags);
        RecordingGraphic g;
        d.draw(g);
        ASSERT_EQ(g.quads.size(), 3u);
        EXPECT_FLOAT_EQ(g.quads[0].args[0], row.firstX);
        EXPECT_FLOAT_EQ(g.quads[0].args[1], row.firstY);
        EXPECT_FLOAT_EQ(g.quads[2].args[0], row.secondX);
        EXPECT_FLOAT_EQ(g.quads[2].args[1], row.firstY + 40);
    }
}

// Page 1 is declared without a file and page 7 lies past the two declared, so neither "A" nor "C"
// draws. Both still move the pen by 20, which puts "B" at 40.
TEST_F(TextDrawersTest, AGlyphOnAPageWithoutTextureIsSkippedButAdvances) {
    files.add("gfx/Fonts/nopage.fnt", bytes("info size=32\ncommon lineHeight=40 pages=2\npage id=0 file=\"latin_0.png\"\n"
                                            "char id=65 width=10 height=10 xadvance=20 page=1\n"
                                            "char id=66 width=10 height=10 xadvance=20 page=0\n"
                                            "char id=67 width=10 height=10 xadvance=20 page=7\n"));
    BasicTextDrawer d("gfx/Fonts/nopage.fnt");
    d.setText("ACB");
    RecordingGraphic g;
    d.draw(g);
    ASSERT_EQ(g.quads.size(), 1u);
    EXPECT_FLOAT_EQ(g.quads[0].args[0], 40.0f);
}

TEST_F(TextDrawersTest, ASizeAskedWhileTheFontLoadsIsAppliedOnceItHasLoaded) {
    BasicTextDrawer d("gfx/Fonts/later.fnt"); // not there yet: the font has size 0
    // The asked size must be kept although no scale can come from a font size of 0: the scale
    // stays 1 until load() brings the size, then becomes 48 / 32.
    d.setSize(48.0f);
    EXPECT_EQ(d.getScale(), 1.0f);
    files.add("gfx/Fonts/later.fnt", bytes(kLatinFont));
    d.getFont()->load();
    EXPECT_FLOAT_EQ(d.getScale(), 1.5f);
    EXPECT_FLOAT_EQ(d.getLineHeight(), 48.0f);
}

// Control characters need no glyph, so even a font that failed to load can render "\n". "Z" counts
// as missing although drawing would fall back to '?'.
TEST_F(TextDrawersTest, CanRenderNeedsAGlyphForEveryPrintableCharacter) {
    BasicTextDrawer d("gfx/Fonts/latin.fnt");
    EXPECT_TRUE(d.canRender(nullptr));
    EXPECT_TRUE(d.canRender("AB\n\tC"));
    EXPECT_FALSE(d.canRender("ABZ"));
    BasicTextDrawer missing("gfx/Fonts/none.fnt");
    EXPECT_FALSE(missing.canRender("A"));
    EXPECT_TRUE(missing.canRender("\n"));
}

TEST_F(TextDrawersTest, SmartDrawerChoosesTheFirstFontThatCanRender) {
    auto* latin = new BasicTextDrawer("gfx/Fonts/latin.fnt");
    auto* arabic = new BasicTextDrawer("gfx/Fonts/arabic.fnt");
    auto* last = new FixedAdvanceDrawer();
    SmartTextDrawer smart(latin);
    const float red[4] = {1, 0, 0, 1};
    smart.setFlags(TextDrawer::AlignRight);
    smart.setColor(red);
    // Drawers added later take over the flags and colour already set, and the order of adding is
    // the order of preference after the one given to the constructor.
    smart.addDrawer(arabic);
    smart.addDrawer(last);
    EXPECT_EQ(smart.getCurrent(), latin);
    EXPECT_EQ(arabic->getFlags(), uint32_t(TextDrawer::AlignRight));
    EXPECT_EQ(arabic->getColor()[1], 0.0f);
    smart.setSize(48.0f);
    EXPECT_FLOAT_EQ(latin->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(arabic->getScale(), 1.5f);

    smart.setText("\xD8\xA8\xD8\xA7"); // beh alef
    EXPECT_EQ(smart.getCurrent(), arabic);
    EXPECT_STREQ(smart.getText(), "\xD8\xA8\xD8\xA7");
    // A Latin text is measured with the Latin font while the Arabic one stays current.
    EXPECT_FLOAT_EQ(smart.measureText("AB").x, 57.0f);
    EXPECT_FLOAT_EQ(smart.getTextWidth("AB"), 57.0f);
    EXPECT_EQ(smart.getCurrent(), arabic);
    EXPECT_FLOAT_EQ(smart.getLineAdvance(), 66.0f);

    smart.setText("A\xF0\x9F\x98\x80"); // an emoji no font has
    EXPECT_EQ(smart.getCurrent(), last);
    // setDisplayText chooses a font too: the choice starts again from the first drawer, so a Latin
    // text returns from the fallback.
    smart.setDisplayText("AB", "AB");
    EXPECT_EQ(smart.getCurrent(), latin);
    RecordingGraphic g;
    smart.draw(g);
    EXPECT_EQ(g.quads.size(), 2u);
}

TEST_F(TextDrawersTest, SmartDrawerPassesTextsOnPastAFontThatFailed) {
    SmartTextDrawer smart(new BasicTextDrawer("gfx/Fonts/none.fnt"));
    auto* latin = new BasicTextDrawer("gfx/Fonts/latin.fnt");
    smart.addDrawer(latin);
    smart.setText("ABC");
    EXPECT_EQ(smart.getCurrent(), latin);
}

} // namespace
