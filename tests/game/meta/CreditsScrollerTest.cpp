// The scroller of the credits and the agreement screens without any graphics: when the list starts
// moving and how fast (with and without fast-forward), the band's opacity on a tall and a short
// screen, the lines handed to the painter in a frame (and nothing allocated for them), the restart
// once the list has passed, and the conversion of the lines into their fixed buffer.

#include "game/meta/CreditsLines.h"
#include "game/meta/CreditsScroller.h"
#include "tests/support/AllocationCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using KestoTest::AllocationCount;

// Keeps what it is handed in fixed storage, so that painting through it allocates nothing.
class RecordingPainter : public CreditsLinePainter {
public:
    // One recorded call. The text is copied into the array, so it can be read after paint() has
    // returned.
    struct Line {
        int32_t style;
        float x, y, alpha;
        char text[kCreditsLineBufferSize];
    };
    static constexpr int kMax = 256;
    // Calls beyond kMax are dropped, which keeps the writes inside the array. The style's details
    // are ignored, as the tests look them up by index in the lists themselves.
    void paintLine(const CreditsLineStyle&, int32_t style, const char* text, float x, float y, float alpha) override {
        if (count >= kMax) return;
        Line& line = lines[count++];
        line.style = style;
        line.x = x;
        line.y = y;
        line.alpha = alpha;
        // strncpy adds no terminator when the source fills the space, so the next line sets the
        // last byte itself.
        std::strncpy(line.text, text ? text : "", sizeof line.text - 1);
        line.text[sizeof line.text - 1] = 0;
    }
    Line lines[kMax];
    // Only entries below count hold recorded lines. Tests set it back to 0 before each paint they
    // examine.
    int count = 0;
};

// Built on the real credits lists, so the tests below also depend on their contents. Each table is
// passed with its count because the pointer alone does not carry its length.
CreditsScroller creditsScroller() {
    return CreditsScroller(CreditsLines::creditsParams(), CreditsLines::creditsStyles(), CreditsLines::kCreditsStyleCount,
                           CreditsLines::creditsLines(), CreditsLines::kCreditsLineCount);
}

CreditsScroller eulaScroller() {
    return CreditsScroller(CreditsLines::eulaParams(), CreditsLines::eulaStyles(), CreditsLines::kEulaStyleCount,
                           CreditsLines::eulaLines(), CreditsLines::kEulaLineCount);
}

// --- Timing ---

struct TimingCase {
    const char* name;
    bool eula;
    bool fastForward;
    int64_t stillMs;      // 1 ms steps that leave the list where it is
    float unitsPerSecond; // once it moves
};

class CreditsTiming : public testing::TestWithParam<TimingCase> {};

// Runs exactly up to the last still millisecond, then one step further, which pins the delay to 1
// ms. The speed is measured from there over 100 steps of 10 ms, one second, so the distance equals
// the units per second.
TEST_P(CreditsTiming, TheListWaitsThenMovesAtItsSpeed) {
    const TimingCase& c = GetParam();
    CreditsScroller scroller = c.eula ? eulaScroller() : creditsScroller();
    scroller.reset(1080.0f);
    const float start = scroller.getScrollPosition();
    // After reset() the position is minus half the height. The list's origin, drawn at minus the
    // position, therefore begins in the middle of the screen.
    EXPECT_FLOAT_EQ(start, -540.0f);
    for (int64_t ms = 0; ms < c.stillMs; ++ms) scroller.update(1, c.fastForward);
    EXPECT_FLOAT_EQ(scroller.getScrollPosition(), start) << "still after " << c.stillMs << " ms";
    scroller.update(1, c.fastForward);
    EXPECT_GT(scroller.getScrollPosition(), start) << "moving in the next millisecond";
    const float moving = scroller.getScrollPosition();
    for (int i = 0; i < 100; ++i) scroller.update(10, c.fastForward);
    EXPECT_NEAR(scroller.getScrollPosition() - moving, c.unitsPerSecond, 0.5f);
}

// The credits wait 500 ms, so 499 steps stay still. Fast-forward is 15 times as fast and shortens
// the wait too: 33 * 15 = 495 is still short of 500 and the 34th step passes it. The speed grows
// likewise from 250 to 3750. The agreement waits 3000 ms and moves at 50.
INSTANTIATE_TEST_SUITE_P(Cases, CreditsTiming,
                         testing::Values(TimingCase{"Credits", false, false, 499, 250.0f},
                                         TimingCase{"CreditsFastForward", false, true, 33, 3750.0f},
                                         TimingCase{"Agreement", true, false, 2999, 50.0f}),
                         [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST(CreditsScroller, ReleasingFastForwardReturnsToNormalSpeedAtOnce) {
    CreditsScroller scroller = creditsScroller();
    scroller.reset(1080.0f);
    // Ten frames count as 10 * 16 * 15 = 2400 ms of the list's time, well past the delay, so the
    // steps measured next are all movement.
    for (int i = 0; i < 10; ++i) scroller.update(16, true);
    const float before = scroller.getScrollPosition();
    scroller.update(16, true);
    // 0.25 units per millisecond give 4 units for a 16 ms frame and 60 with fast-forward. The
    // first frame after release must be back at 4, with no slowing down in between.
    EXPECT_FLOAT_EQ(scroller.getScrollPosition() - before, 16.0f * 0.25f * 15.0f);
    const float held = scroller.getScrollPosition();
    scroller.update(16, false);
    EXPECT_FLOAT_EQ(scroller.getScrollPosition() - held, 16.0f * 0.25f);
}

// --- The band ---

struct BandCase {
    const char* name;
    float height;
    // Distance from the chosen edge of the band, negative upwards. With it the same offsets serve
    // both screen heights.
    float fromTop; // y - T, or, with fromBottom set, y - B
    bool fromBottom;
    float alpha; // -1: not drawn
};

class CreditsBand : public testing::TestWithParam<BandCase> {};

// The band is 850 units high and centred: 115 to 965 on a screen of 1080. On one of 600 it runs
// from -125 to 725, beyond the screen on both sides, and the same rules must hold there.
TEST_P(CreditsBand, OpacityFollowsTheBandAndItsMargins) {
    const BandCase& c = GetParam();
    CreditsScroller scroller = creditsScroller();
    const float top = (c.height - 850.0f) / 2.0f, bottom = (c.height + 850.0f) / 2.0f;
    EXPECT_FLOAT_EQ(scroller.bandTop(c.height), top);
    EXPECT_FLOAT_EQ(scroller.bandBottom(c.height), bottom);
    const float y = (c.fromBottom ? bottom : top) + c.fromTop;
    // Any negative result means the line is not drawn, so the sign is checked and not a particular
    // value. An opacity of 0 still counts as drawn.
    if (c.alpha < 0.0f) EXPECT_LT(scroller.alphaAt(y, c.height), 0.0f);
    else EXPECT_NEAR(scroller.alphaAt(y, c.height), c.alpha, 1e-5f);
}

// Outside the band the opacity falls by 0.01 per unit over a margin of 100. 25 above the top gives
// 1 - 0.25 = 0.75, and 75 below the bottom gives 0.25. At exactly 100 it is 0, and from 101 the
// line is out.
INSTANTIATE_TEST_SUITE_P(Cases, CreditsBand,
                         testing::Values(BandCase{"Top", 1080.0f, 0.0f, false, 1.0f},
                                         BandCase{"Middle", 1080.0f, 425.0f, false, 1.0f},
                                         BandCase{"Bottom", 1080.0f, 0.0f, true, 1.0f},
                                         BandCase{"QuarterAbove", 1080.0f, -25.0f, false, 0.75f},
                                         BandCase{"HalfBelow", 1080.0f, 50.0f, true, 0.5f},
                                         BandCase{"EdgeAbove", 1080.0f, -100.0f, false, 0.0f},
                                         BandCase{"EdgeBelow", 1080.0f, 100.0f, true, 0.0f},
                                         BandCase{"OutAbove", 1080.0f, -101.0f, false, -1.0f},
                                         BandCase{"OutBelow", 1080.0f, 101.0f, true, -1.0f},
                                         BandCase{"ShortTop", 600.0f, 0.0f, false, 1.0f},
                                         BandCase{"ShortHalfAbove", 600.0f, -50.0f, false, 0.5f},
                                         BandCase{"ShortQuarterBelow", 600.0f, 75.0f, true, 0.25f},
                                         BandCase{"ShortOutAbove", 600.0f, -150.0f, false, -1.0f}),
                         [](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// --- A frame ---

class CreditsFrame : public testing::TestWithParam<float> {};

// Works out each line's place from the lists alone and compares the result with what the painter
// recorded, in order. Skipped, doubled or misplaced lines all show up.
TEST_P(CreditsFrame, OnlyTheLinesNearTheBandAreHandedOverOnceEachAndNothingIsAllocated) {
    const float height = GetParam(), width = height * 16.0f / 9.0f;
    // Proves first that the counter notices an allocation. Otherwise the zeros expected below
    // could come from a counter that sees nothing.
    if (AllocationCount::available()) {
        AllocationCount::begin();
        delete new int(1);
        ASSERT_EQ(AllocationCount::end(), 1) << "the count sees an allocation";
    }
    CreditsScroller scroller = creditsScroller();
    scroller.reset(height);
    const CreditsLineStyle* styles = CreditsLines::creditsStyles();
    const CreditsLine* lines = CreditsLines::creditsLines();
    const float top = scroller.bandTop(height), bottom = scroller.bandBottom(height);
    int frames = 0;
    RecordingPainter painter;
    // Every 40 frames of 16 ms a frame is checked against the lines' own places.
    for (int frame = 0; frame < 2400; ++frame) {
        scroller.update(16, false);
        if (frame % 40 != 0) continue;
        painter.count = 0;
        // Taken before paint(), because paint() is what restarts the list. A changed position
        // afterwards marks a frame whose lines cannot be compared.
        const float scroll = scroller.getScrollPosition();
        // Only paint() lies between begin() and end(). The scroller and the painter are made
        // earlier, so their construction is not counted.
        AllocationCount::begin();
        const int32_t drawn = scroller.paint(width, height, painter);
        EXPECT_EQ(AllocationCount::end(), 0) << "frame " << frame;
        if (scroller.getScrollPosition() != scroll) continue; // restarted in this frame
        ++frames;
        // A line's y is the sum of the spacing before it and that of the lines above, starting at
        // minus the scroll position. The spacing is added for undrawn lines as well, or all later
        // ones would shift.
        float y = -scroll;
        int expected = 0;
        for (int32_t i = 0; i < CreditsLines::kCreditsLineCount; ++i) {
            const CreditsLineStyle& style = styles[lines[i].style];
            y += style.spaceBefore;
            // The same margin of 100 as in the opacity tests, with both edges included, so a line
            // at opacity 0 is still expected.
            if (y >= top - 100.0f && y <= bottom + 100.0f) {
                // Stops the test before an entry that the painter did not write in this frame is
                // read.
                ASSERT_LT(expected, painter.count);
                const RecordingPainter::Line& line = painter.lines[expected++];
                EXPECT_EQ(line.style, lines[i].style);
                EXPECT_FLOAT_EQ(line.y, y);
                EXPECT_FLOAT_EQ(line.x, width / 2.0f) << "centred in the column";
                EXPECT_NEAR(line.alpha, scroller.alphaAt(y, height), 1e-5f);
                EXPECT_GE(line.alpha, 0.0f);
                EXPECT_LE(line.alpha, 1.0f);
            }
            y += style.spaceAfter;
        }
        EXPECT_EQ(painter.count, expected);
        EXPECT_EQ(drawn, expected);
    }
    // 2400 frames give 60 checked ones at most. Requiring more than 40 keeps the test from passing
    // with most of them skipped as restarts.
    EXPECT_GT(frames, 40);
}

INSTANTIATE_TEST_SUITE_P(Heights, CreditsFrame, testing::Values(1080.0f, 600.0f),
                         [](const testing::TestParamInfo<float>& info) { return std::to_string(int(info.param)); });

// Runs each list until paint() moves it back to the start. The odd height shows the difference in
// halving: 1081 / 2 is 540.5 for the credits and 540 for the agreement.
TEST(CreditsScroller, TheListStartsAgainOnceEveryLineHasPassed) {
    for (const bool eula : {false, true}) {
        CreditsScroller scroller = eula ? eulaScroller() : creditsScroller();
        const float height = 1081.0f; // the agreement halves the integer height
        const float startPosition = eula ? -540.0f : -540.5f;
        const int64_t delay = eula ? 3000 : 500;
        scroller.reset(height);
        EXPECT_FLOAT_EQ(scroller.getScrollPosition(), startPosition);
        RecordingPainter painter;
        int64_t frames = 0;
        bool restarted = false;
        // The limit ends the loop if the list never restarts, and the assertion after it then
        // fails instead of hanging.
        while (frames < 100000 && !restarted) {
            scroller.update(16, false);
            ++frames;
            // Read after update() and before paint(), so that a change can only be the restart and
            // not ordinary scrolling.
            const float before = scroller.getScrollPosition();
            painter.count = 0;
            scroller.paint(1920.0f, height, painter);
            restarted = scroller.getScrollPosition() != before;
            if (!restarted) continue;
            // Every line lay above T - 200: the last one's place shows it.
            EXPECT_EQ(painter.count, 0);
            EXPECT_FLOAT_EQ(scroller.getScrollPosition(), startPosition);
            // The restart sets a new start time in the scroller's running clock instead of setting
            // the clock back to zero.
            EXPECT_EQ(scroller.getStartMs(), scroller.getElapsedMs() + delay);
        }
        ASSERT_TRUE(restarted) << (eula ? "agreement" : "credits");
        // It waits the delay again, then moves.
        for (int64_t ms = 1; ms < delay; ++ms) scroller.update(1, false);
        EXPECT_FLOAT_EQ(scroller.getScrollPosition(), startPosition);
        // The step that completes the delay, 500 or 3000 ms after the restart, is the first to
        // move the list again.
        scroller.update(1, false);
        EXPECT_GT(scroller.getScrollPosition(), startPosition);
    }
}

// Runs 48 seconds of the agreement and keeps the highest number of lines painted in a single
// frame, since the lines are together in the band for only part of that time.
TEST(CreditsScroller, TheAgreementShowsItsThreeLinesTogetherAndNeverStyleThree) {
    CreditsScroller scroller = eulaScroller();
    scroller.reset(1080.0f);
    RecordingPainter painter;
    int most = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        scroller.update(16, false);
        painter.count = 0;
        scroller.paint(1920.0f, 1080.0f, painter);
        most = std::max(most, painter.count);
        for (int i = 0; i < painter.count; ++i) EXPECT_NE(painter.lines[i].style, 3) << "style 3 is prepared, never used";
    }
    EXPECT_EQ(most, 3) << "the three lines fit the band together";
}

// --- The lines' data ---

TEST(CreditsLines, TheListsHoldTheirLinesAndStyles) {
    // Counts the lines of each style, not just the logos. The assertions on the style's range come
    // before it is used as an index here.
    int logos[5] = {};
    for (int32_t i = 0; i < CreditsLines::kCreditsLineCount; ++i) {
        const CreditsLine& line = CreditsLines::creditsLines()[i];
        ASSERT_GE(line.style, 0);
        ASSERT_LT(line.style, CreditsLines::kCreditsStyleCount);
        ++logos[line.style];
        ASSERT_NE(line.wide, nullptr);
        // The buffer is 8 bytes larger than the real one on purpose. In one of the exact size a
        // line that is too long would be cut to fit, and its length would look right.
        char buffer[kCreditsLineBufferSize + 8];
        const size_t n = creditsUtf32ToUtf8(line.wide, buffer, sizeof buffer);
        EXPECT_LT(n, kCreditsLineBufferSize) << "line " << i << " fits its buffer";
        if (line.style >= 3) {
            EXPECT_EQ(n, 0u) << "the logos' lines have no text";
        }
    }
    EXPECT_EQ(logos[3], 1);
    EXPECT_EQ(logos[4], 1);
    EXPECT_GT(logos[1], 5) << "section headings";
    EXPECT_GT(logos[2], 30) << "names";
    const CreditsLineStyle* credits = CreditsLines::creditsStyles();
    EXPECT_EQ(credits[0].fontId, CreditsLines::creditsFontOf(1));
    EXPECT_EQ(credits[2].fontId, CreditsLines::creditsFontOf(0));
    // Style 3 has no font and names a drawable instead, which goes with its line having no text.
    EXPECT_EQ(credits[3].fontId, 0u);
    EXPECT_NE(credits[3].drawableHash, 0u);
    EXPECT_NE(CreditsLines::creditsFontOf(0), CreditsLines::creditsFontOf(1));
    // An index above the range gives the same font as 2, and a negative one gives 0, the value
    // that also marks a style without a font.
    EXPECT_EQ(CreditsLines::creditsFontOf(7), CreditsLines::creditsFontOf(2));
    EXPECT_EQ(CreditsLines::creditsFontOf(-1), 0u);
    const CreditsLineStyle* eula = CreditsLines::eulaStyles();
    EXPECT_EQ(eula[3].fontId, 0u);
    EXPECT_NE(eula[3].drawableHash, 0u) << "style 3 is prepared";
}

// --- Conversion ---

struct Utf8Case {
    const char* name;
    std::u32string text;
    // The size told to the function, which may be smaller than the array behind it. It includes
    // the terminating zero.
    size_t size;
    std::string expected;
};

class CreditsUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(CreditsUtf8, CodePointsBecomeUtf8WithinTheBuffer) {
    const Utf8Case& c = GetParam();
    char buffer[kCreditsLineBufferSize + 16];
    // The filler makes stray writes visible: each byte from the given size onwards must still be
    // 'X' afterwards.
    std::memset(buffer, 'X', sizeof buffer);
    const size_t n = creditsUtf32ToUtf8(c.text.c_str(), buffer, c.size);
    EXPECT_EQ(std::string(buffer), c.expected);
    // The result counts the bytes written without the terminator, not the code points.
    EXPECT_EQ(n, c.expected.size());
    for (size_t i = c.size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 'X') << "written past the buffer at " << i;
}

// A size of 200 leaves 199 bytes for text. 198 letters and a three-byte sign would need 201, so
// the sign is dropped whole and 198 bytes remain. The replacement EF BF BD, used for surrogates
// and values above 0x10FFFF, is not split either: 197 + 3 = 200 is one too many. With size 1 only
// the terminator fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreditsUtf8,
    testing::Values(Utf8Case{"Ascii", U"Kesto", 200, "Kesto"},
                    Utf8Case{"TwoAndThreeBytes", U"\u00e9\u20ac", 200, "\xC3\xA9\xE2\x82\xAC"},
                    Utf8Case{"FourBytes", U"\U0001F600", 200, "\xF0\x9F\x98\x80"},
                    Utf8Case{"Surrogate", std::u32string(1, char32_t(0xD800)) + U"a", 200,
                             "\xEF\xBF\xBD"
                             "a"},
                    Utf8Case{"AboveTheRange", std::u32string(1, char32_t(0x110000)), 200, "\xEF\xBF\xBD"},
                    Utf8Case{"ExactFit", std::u32string(199, U'a'), 200, std::string(199, 'a')},
                    Utf8Case{"CutAtTheLimit", std::u32string(250, U'a'), 200, std::string(199, 'a')},
                    Utf8Case{"CutBeforeASplitCodePoint", std::u32string(198, U'a') + U"\u20ac", 200, std::string(198, 'a')},
                    Utf8Case{"CutBeforeASplitReplacement", std::u32string(197, U'a') + std::u32string(1, char32_t(0xDFFF)), 200,
                             std::string(197, 'a')},
                    Utf8Case{"TinyBuffer", U"ab", 1, ""}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

} // namespace
