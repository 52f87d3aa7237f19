// The outline primitives' geometry and the scoped redirect of a paint scope's drawing through the
// sprite batcher.

#include "engine/graphics/Graphic.h"
#include "game/presentation/DrawingUtils.h"
#include "game/presentation/ScopedGraphicRedirect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Kesto;
using DrawingUtils::LineVertex;

namespace {

// Keeps the strips and rectangles drawn and counts the paints begun and ended.
class RecordingGraphic : public Graphic {
public:
    // Copies the vertices, so a strip can still be checked once the drawing call's own array is
    // gone. The cast takes the data to be LineVertex whatever the kind says, so the recorder suits
    // the line drawing tested here and would misread any other vertex layout.
    void drawVertices(int32_t kind, const void* vertices, uint32_t count) override {
        kinds.push_back(kind);
        const auto* v = static_cast<const LineVertex*>(vertices);
        strips.emplace_back(v, v + count);
    }
    void drawRect(float x, float y, float w, float h, float z) override { rects.push_back({x, y, w, h, z}); }
    void beginPaint() override { ++begun; }
    void endPaint() override { ++ended; }

    std::vector<int32_t> kinds;
    std::vector<std::vector<LineVertex>> strips;
    std::vector<std::vector<float>> rects;
    int begun = 0;
    int ended = 0;
};

// x and y may come from square roots, sines and cosines, so they get a tolerance; z is never
// computed from them and must be exactly 0.
void expectCorner(const LineVertex& v, float x, float y) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_EQ(v.z, 0.0f);
}

struct LineCase {
    const char* name;
    float x0, y0, x1, y1, w;
    // P0 + n w/2, P1 + n w/2, P0 - n w/2, P1 - n w/2.
    float corners[4][2];
};

class ThickLine : public testing::TestWithParam<LineCase> {};

TEST_P(ThickLine, CornersLieHalfTheWidthEachSideOfTheEnds) {
    const LineCase& c = GetParam();
    RecordingGraphic graphic;
    DrawingUtils::drawThickLine(&graphic, c.x0, c.y0, c.x1, c.y1, c.w);
    ASSERT_EQ(graphic.strips.size(), 1u);
    EXPECT_EQ(graphic.kinds[0], kTriangleStrip);
    ASSERT_EQ(graphic.strips[0].size(), 4u); // two triangles
    for (int i = 0; i < 4; ++i) expectCorner(graphic.strips[0][i], c.corners[i][0], c.corners[i][1]);
}

// Here n is the unit direction turned a quarter, (-dy, dx) / length. AlongY has direction (0, 1),
// so n is (-1, 0) and half of width 1 puts the first corner at x = 1 - 0.5 = 0.5. Backwards runs
// along -x, which flips n and swaps the two sides. With zero length the four corners must meet at
// the point, so a division by the length must not reach the vertices.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThickLine,
    testing::Values(LineCase{"AlongX", 0, 0, 4, 0, 2, {{0, 1}, {4, 1}, {0, -1}, {4, -1}}},
                    LineCase{"AlongY", 1, 1, 1, 5, 1, {{0.5f, 1}, {0.5f, 5}, {1.5f, 1}, {1.5f, 5}}},
                    LineCase{"Backwards", 3, 0, 0, 0, 2, {{3, -1}, {0, -1}, {3, 1}, {0, 1}}},
                    LineCase{"ZeroLengthCollapsesOnThePoint", 2, 3, 2, 3, 4, {{2, 3}, {2, 3}, {2, 3}, {2, 3}}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(DrawingUtils, AnArrowAddsTwoHeadStrokesAt45DegreesFromTheTip) {
    RecordingGraphic graphic;
    DrawingUtils::drawArrow(&graphic, 0, 0, 10, 0, 1, 2);
    ASSERT_EQ(graphic.strips.size(), 3u);
    // The head length 2 at 45 degrees covers 2 * 0.7071 = 1.414 along each axis, so the strokes
    // end near (8.586, 1.414) and (8.586, -1.414).
    const float d = 2.0f * std::sqrt(0.5f);
    // Each stroke starts at the tip and ends h away, back towards the start and to one side.
    std::vector<std::pair<float, float>> ends;
    // Strip 0 is the shaft. Corners 0 and 2 lie half a width to either side of a stroke's start,
    // and 1 and 3 of its end, so averaging each pair cancels the width and leaves the centre line.
    for (int s = 1; s < 3; ++s) {
        const auto& strip = graphic.strips[s];
        EXPECT_NEAR((strip[0].x + strip[2].x) / 2, 10.0f, 1e-5f);
        EXPECT_NEAR((strip[0].y + strip[2].y) / 2, 0.0f, 1e-5f);
        ends.emplace_back((strip[1].x + strip[3].x) / 2, (strip[1].y + strip[3].y) / 2);
    }
    EXPECT_NEAR(ends[0].first, 10.0f - d, 1e-5f);
    EXPECT_NEAR(ends[1].first, 10.0f - d, 1e-5f);
    EXPECT_NEAR(std::fabs(ends[0].second), d, 1e-5f);
    // Which side is drawn first is left open; the two strokes just have to mirror each other.
    EXPECT_NEAR(ends[0].second, -ends[1].second, 1e-5f);
}

TEST(DrawingUtils, ACircleIsFiftySegmentsWithAHairlineGap) {
    RecordingGraphic graphic;
    DrawingUtils::drawCircle(&graphic, {1.0f, 2.0f}, 3.0f, 0.0f);
    ASSERT_EQ(graphic.strips.size(), 50u);
    // With width 0 the corners are the segment's ends.
    expectCorner(graphic.strips.front()[0], 4.0f, 2.0f);
    const LineVertex& last = graphic.strips.back()[1];
    // The circle is swept to 6.28 rather than to a full turn, so the last segment stops about
    // 0.0032 radians short of the start. At radius 3 that is some 0.0096 units, far above the 1e-5
    // tolerance, so closing the circle exactly would fail here.
    const float gap = 6.2831853f - 6.28f;
    expectCorner(last, 1.0f + 3.0f * std::cos(-gap), 2.0f + 3.0f * std::sin(-gap));
    for (size_t i = 1; i < graphic.strips.size(); ++i) {
        expectCorner(graphic.strips[i][0], graphic.strips[i - 1][1].x, graphic.strips[i - 1][1].y);
    }
}

// The arguments are two corners, not a corner and a size: the width is 50 - 10 = 40. The side
// bands start at 20 + 2 = 22 and are 58 high, ending at 80 where the other horizontal band begins,
// so no band overlaps another. The order of the bands is compared too.
TEST(DrawingUtils, ARectangleOutlineIsFourBandsInsideIt) {
    RecordingGraphic graphic;
    DrawingUtils::drawRectOutline(&graphic, 10, 20, 50, 80, 2);
    const std::vector<std::vector<float>> expected = {
        {10, 20, 40, 2, 0}, {10, 80, 40, 2, 0}, {10, 22, 2, 58, 0}, {48, 22, 2, 58, 0}};
    EXPECT_EQ(graphic.rects, expected);
}

// The batcher, its output and the switch, put back after each test.
class Redirect : public testing::Test {
protected:
    // The callback captures nothing and finds the fixture through the batcher's user pointer, so
    // that pointer has to be set before a redirect begins.
    void SetUp() override {
        ScopedGraphicRedirect::setBatchingGraphic(&batcher, [](Graphic* b, Graphic* output) {
            static_cast<Redirect*>(static_cast<RecordingGraphic*>(b)->getUserPointer())->output = output;
        });
        batcher.setUserPointer(this);
    }
    // The registration is static and outlives the fixture, while the batcher is one of its
    // members: left registered, it would dangle in the next test.
    void TearDown() override {
        ScopedGraphicRedirect::setBatchingGraphic(nullptr, nullptr);
        ScopedGraphicRedirect::setBatchingEnabled(false);
    }

    RecordingGraphic screen;
    RecordingGraphic batcher;
    Graphic* output = nullptr;
};

TEST_F(Redirect, WithBatchingOffNothingChanges) {
    ScopedGraphicRedirect::setBatchingEnabled(false);
    Graphic* graphic = &screen;
    {
        ScopedGraphicRedirect redirect(&graphic);
        EXPECT_FALSE(redirect.isActive());
        EXPECT_EQ(graphic, &screen);
    }
    EXPECT_EQ(graphic, &screen);
    EXPECT_EQ(batcher.begun + batcher.ended, 0);
    EXPECT_EQ(output, nullptr);
}

TEST_F(Redirect, TheScopeBatchesIntoTheCallersGraphic) {
    ScopedGraphicRedirect::setBatchingEnabled(true);
    Graphic* graphic = &screen;
    {
        ScopedGraphicRedirect redirect(&graphic);
        EXPECT_TRUE(redirect.isActive());
        EXPECT_EQ(graphic, &batcher);
        EXPECT_EQ(output, &screen);
        EXPECT_EQ(batcher.begun, 1);
        EXPECT_EQ(batcher.ended, 0);
    }
    EXPECT_EQ(graphic, &screen);
    EXPECT_EQ(batcher.ended, 1);
}

// The caller's pointer already names the batcher when the inner scope starts. An active inner
// redirect would make the batcher its own output, and its end would close the batch the outer
// scope is still filling.
TEST_F(Redirect, AnInnerRedirectStaysInactiveSoTheBatchBeginsAndEndsOnce) {
    ScopedGraphicRedirect::setBatchingEnabled(true);
    Graphic* graphic = &screen;
    {
        ScopedGraphicRedirect outer(&graphic);
        {
            ScopedGraphicRedirect inner(&graphic);
            EXPECT_FALSE(inner.isActive());
            EXPECT_EQ(graphic, &batcher);
        }
        EXPECT_EQ(graphic, &batcher);
        EXPECT_EQ(batcher.ended, 0);
    }
    EXPECT_EQ(batcher.begun, 1);
    EXPECT_EQ(batcher.ended, 1);
    EXPECT_EQ(graphic, &screen);
}

TEST_F(Redirect, TheThreeStepFormEndsOnceAndOnlyWhenBegun) {
    ScopedGraphicRedirect::setBatchingEnabled(true);
    Graphic* graphic = &screen;
    ScopedGraphicRedirect redirect;
    redirect.end(); // never begun: nothing
    EXPECT_EQ(batcher.ended, 0);
    redirect.begin(&graphic);
    redirect.end();
    redirect.end();
    EXPECT_EQ(batcher.begun, 1);
    EXPECT_EQ(batcher.ended, 1);
    EXPECT_EQ(graphic, &screen);
}

} // namespace
