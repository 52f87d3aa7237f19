// Wrapping into lines and pages and the truncation around a marker, measured with a drawer of
// 10 px per character and 20 px per line.
#include "engine/core/strings/TextHelpers.h"
#include "engine/text/BasicTextDrawer.h"
#include "engine/text/TextWrap.h"
#include "engine/text/FixedAdvanceDrawer.h"
#include "engine/text/FontFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kesto;

namespace {

TEST(TextWrap, WrapsIntoLinesAndPages) {
    const struct {
        const char* what;
        const char* text;
        int32_t maxWidth;
        int32_t maxHeight;
        LineList pages;
    } cases[] = {
        {"three words, two fit", "w1 w2 w3", 65, -1, {"w1 w2\nw3"}},
        {"a narrow text stays on one line", "w1 w2", 100, -1, {"w1 w2"}},
        {"two spaces: only the last goes", "ab  cd", 45, -1, {"ab \ncd"}},
        {"a line feed always breaks", "ab\ncd", 100, -1, {"ab\ncd"}},
        {"three lines per page of 2.5 lines", "l1\nl2\nl3\nl4\nl5", 100, 50, {"l1\nl2\nl3", "l4\nl5"}},
        {"the section sign starts a page", "One.\xC2\xA7Two.", 100, -1, {"One.", "Two."}},
        {"an empty text: one empty page", "", 100, 50, {""}},
        {"a wide word breaks between characters", "abcdef", 35, -1, {"abc\ndef"}},
        {"a wide word after a short one", "a bcdef", 35, -1, {"a\nbcd\nef"}},
    };
    FixedAdvanceDrawer drawer;
    for (const auto& c : cases) {
        LineList pages{"left over"};
        wrapTextToPages(c.text, c.maxWidth, c.maxHeight, pages, drawer);
        EXPECT_EQ(pages, c.pages) << c.what;
    }
}

TEST(TextWrap, CharacterWiderThanTheBoxKeepsItsOwnLine) {
    const struct {
        const char* text;
        int32_t maxWidth;
        LineList pages;
    } cases[] = {
        {"ab", 5, {"a\nb"}},
        {"ab c", 0, {"a\nb\n \nc"}},
        {"xyz", -20, {"x\ny\nz"}},
        {"\xD8\xA8\xD8\xA8", 0, {"\xD8\xA8\n\xD8\xA8"}},
    };
    FixedAdvanceDrawer drawer;
    for (const auto& c : cases) {
        LineList pages;
        wrapTextToPages(c.text, c.maxWidth, -1, pages, drawer);
        EXPECT_EQ(pages, c.pages) << c.text << " at " << c.maxWidth;
    }
}

TEST(TextWrap, BrokenUtf8GivesReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    FixedAdvanceDrawer drawer;
    LineList pages;
    wrapTextToPages(
        "a\xFF\x80"
        "b\xE2\x82",
        1000, -1, pages, drawer);
    EXPECT_EQ(pages, LineList{"a" + r + r + "b" + r + r});
    LineList lines;
    truncateTextEnd("a\xFF\xE2\x82", 1000, lines, drawer, "..");
    EXPECT_EQ(lines, LineList{"a" + r + r + r + ".."});
}

TEST(TextWrap, TruncatesAroundTheMarker) {
    FixedAdvanceDrawer drawer;
    const char* twenty = "abcdefghijklmnopqrst";
    LineList lines{"x", "y"};
    truncateTextEnd(twenty, 60, lines, drawer, "..");
    EXPECT_EQ(lines, LineList{"abcd.."});
    truncateTextMiddle(twenty, 100, lines, drawer, "..");
    EXPECT_EQ(lines, LineList{"abcd..st"});
    // The marker is appended also when the whole text fits.
    truncateTextEnd("ab", 100, lines, drawer, "..");
    EXPECT_EQ(lines, LineList{"ab.."});
    // The tail is read backwards character by character.
    truncateTextMiddle("x\xC3\xA9y\xE2\x82\xAC", 1000, lines, drawer, "..");
    EXPECT_EQ(lines, LineList{"x\xC3\xA9y\xE2\x82\xAC..x\xC3\xA9y\xE2\x82\xAC"});
}

TEST(TextWrap, TruncateMiddleTailStopsAtTheStartOfTheText) {
    const std::string r = "\xEF\xBF\xBD";
    FixedAdvanceDrawer drawer;
    LineList lines;
    truncateTextMiddle("\x80\x80\x80", 1000, lines, drawer, "..");
    EXPECT_EQ(lines, LineList{r + r + r + ".." + r + r + r});
    // A lead byte whose sequence the terminator cuts, and one with a byte too many.
    truncateTextMiddle("a\xC3", 1000, lines, drawer, "..");
    EXPECT_EQ(lines, LineList{"a" + r + "..a" + r});
    truncateTextMiddle("\xC3\xA9\xA9", 1000, lines, drawer, "..");
    EXPECT_EQ(lines, LineList{"\xC3\xA9" + r + "..\xC3\xA9" + r});
}

// Hands every measure to a bitmap drawer as a whole text: the wrapping sees a drawer other than
// the bitmap one and measures each line again for every character.
class WholeLineDrawer : public TextDrawer {
public:
    explicit WholeLineDrawer(BasicTextDrawer& bitmap) : m_bitmap(bitmap) {}
    void draw(Graphic&) override {}
    void setText(const char*) override {}
    const char* getText() override { return ""; }
    const char* measureLine(const char* text, float& width) override { return m_bitmap.measureLine(text, width); }
    Vector2 measureText(const char* text) override { return m_bitmap.measureText(text); }
    void setSize(float) override {}
    float getLineHeight() override { return m_bitmap.getLineHeight(); }
    float getLineAdvance() override { return m_bitmap.getLineAdvance(); }

private:
    BasicTextDrawer& m_bitmap;
};


struct MiddleCase {
    const char* name;
    const char* text;
    int32_t maxWidth;
    float size;
    float spacing;
    const char* marker;
    std::string expected;
};

const MiddleCase kMiddleCases[] = {
    {"kerned_pairs", "AVAVAVAVAVAVAVAVAVAV", 150, 32.0f, 0.0f, "..", "AVAV..AV"},
    {"words_fractional_spacing", "WAVE AVOW BCA VVAAV WWW", 200, 41.0f, 0.3f, "..", "WAVE..W"},
    {"line_feeds_inside", "ABC\nVWAVA\nBBBBBBBBBBBB", 120, 32.0f, 0.0f, "...", "ABC..."},
    {"line_feed_in_the_tail", "VVVVVVVVVV\nAB", 120, 32.0f, 0.0f, "..", "VVV..B"},
    {"text_that_fits_repeats_its_end", "AVAVAV", 500, 32.0f, 0.0f, "..", "AVAVAV..AVAVAV"},
    {"empty_text", "", 100, 32.0f, 0.0f, "..", ".."},
    {"glyphs_missing_from_the_font", "\xD8\xA8\xD8\xA7 AV \xD8\xAA\xD8\xA8\xD8\xA7 VA", 90, 48.0f, -1.7f, "~",
     "\xD8\xA8\xD8\xA7~A"},
    {"empty_marker", "ABCABCABCABCABC", 100, 32.0f, 0.0f, "", "ABCABC"},
    {"no_marker", "ABCABCABCABCABC", 100, 32.0f, 0.0f, nullptr, "ABCABC"},
    {"box_narrower_than_the_marker", "AVAV", 10, 32.0f, 0.0f, "..", ".."},
    {"long_run_negative_spacing",
     "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
     "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV",
     300, 41.0f, -1.7f, "..", "AAAAAA..VVVVV"},
    // The marker's byte 0x80 becomes a zero byte, where the measure of the line ends.
    {"marker_byte_masked_to_zero", "AVAVAVAVAVAV", 120, 32.0f, 0.0f, "\x80.", std::string("AVA\0.AVAVAVAVAVAV", 17)},
    {"multi_byte_characters",
     "AB\xF0\x9F\x98\x80"
     "CV\xE2\x82\xAC"
     "WWAB",
     100, 32.0f, 0.0f, "..", "AB..B"},
};

using TextWrapBitmapTest = KestoTest::FontTestBase;


// The running width of a bitmap drawer gives the pages of measuring each line whole: kerning
// (A, V) = -2, glyphs missing from the font, scales and letter spacings that leave fractions.
TEST_F(TextWrapBitmapTest, RunningWidthGivesThePagesOfTheWholeLineMeasure) {
    const struct {
        const char* text;
        int32_t maxWidth;
        int32_t maxHeight;
    } cases[] = {
        {"AVAV AV WAVW BCA VVAAV", 60, -1},
        {"AV AV AV AV AV AV AV AV", 80, 90},
        {"WAVE AVOW\nVAVAVAVAVAVAVA CAB", 70, -1},
        {"AAAVVV \xC2\xA7VAVA BBB CCC", 37, 50},
        {"A V  A  V\nAV", 10, -1},
        {"\xD8\xA8\xD8\xA7 AV \xD8\xAA", 45, -1},
    };
    BasicTextDrawer bitmap("gfx/Fonts/latin.fnt");
    WholeLineDrawer whole(bitmap);
    for (const float size : {32.0f, 48.0f, 41.0f}) {
        for (const float spacing : {0.0f, 0.3f, -1.7f}) {
            bitmap.setSize(size);
            bitmap.letterSpacing = spacing;
            for (const auto& c : cases) {
                LineList running;
                LineList measured;
                wrapTextToPages(c.text, c.maxWidth, c.maxHeight, running, bitmap);
                wrapTextToPages(c.text, c.maxWidth, c.maxHeight, measured, whole);
                EXPECT_EQ(running, measured) << c.text << " at " << c.maxWidth << ", size " << size
                                             << ", spacing " << spacing;
            }
        }
    }
    // The kerned pair fits 37 px (20 - 2 + 19); unkerned it would not.
    bitmap.setSize(32.0f);
    bitmap.letterSpacing = 0.0f;
    LineList pages;
    wrapTextToPages("AVAV", 37, -1, pages, bitmap);
    EXPECT_EQ(pages, LineList{"AV\nAV"});
}

// Truncation around the marker keeps the width of the line running with a bitmap drawer, each
// character measured once: the results are those of measuring the whole line again for every
// character, as the truncation did before.
TEST_F(TextWrapBitmapTest, TruncateMiddleKeepsItsResults) {
    BasicTextDrawer bitmap("gfx/Fonts/latin.fnt");
    for (const MiddleCase& c : kMiddleCases) {
        bitmap.setSize(c.size);
        bitmap.letterSpacing = c.spacing;
        LineList lines{"left over", "lines"};
        truncateTextMiddle(c.text, c.maxWidth, lines, bitmap, c.marker);
        EXPECT_EQ(lines, LineList{c.expected}) << c.name;
    }
}

TEST_F(TextWrapBitmapTest, TruncateMiddleRunningWidthGivesTheWholeLineMeasure) {
    BasicTextDrawer bitmap("gfx/Fonts/latin.fnt");
    WholeLineDrawer whole(bitmap);
    for (const float size : {32.0f, 48.0f, 41.0f}) {
        for (const float spacing : {0.0f, 0.3f, -1.7f}) {
            bitmap.setSize(size);
            bitmap.letterSpacing = spacing;
            for (const MiddleCase& c : kMiddleCases) {
                for (const int32_t maxWidth : {c.maxWidth, 40, 77, 260}) {
                    LineList running;
                    LineList measured;
                    truncateTextMiddle(c.text, maxWidth, running, bitmap, c.marker);
                    truncateTextMiddle(c.text, maxWidth, measured, whole, c.marker);
                    EXPECT_EQ(running, measured) << c.name << " at " << maxWidth << ", size " << size << ", spacing "
                                                 << spacing;
                }
            }
        }
    }
}

} // namespace
