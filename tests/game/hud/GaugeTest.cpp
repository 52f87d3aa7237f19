// The gauge cuts its picture at the fill: the quad starts at the picture's scaled anchor, is
// (margin + fill x fill length) texels long and as high as the picture, and reads the texels from
// the picture's left edge over that length. Fills outside 0..1 are taken as the nearest end; a fill
// above 0 shows at least the minimum fill; an empty gauge draws nothing.

#include "game/hud/Gauge.h"

#include "tests/game/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Kesto;
using namespace HudTest;

namespace {

class GaugeDrawing : public HudFixture {};

struct FillCase {
    const char* name;
    float margin;
    float fill;
    float drawnFill; // -1: nothing drawn
};

class GaugeFills : public GaugeDrawing, public testing::WithParamInterface<FillCase> {};

TEST_P(GaugeFills, TheQuadFollowsTheFill) {
    const FillCase& c = GetParam();
    Gauge gauge(djb2Hash("fill"), true, c.margin, 0.03f);
    ASSERT_TRUE(gauge.hasImage());
    gauge.start();
    gauge.setFill(c.fill);
    QuadGraphic graphic;
    gauge.paint(&graphic);
    if (c.drawnFill < 0.0f) {
        EXPECT_TRUE(graphic.quads.empty()) << "nothing visible";
        return;
    }
    ASSERT_EQ(graphic.quads.size(), 1u);
    const QuadGraphic::Quad& q = graphic.quads[0];
    const float length = kFillWidth - 2.0f * c.margin;
    const float extent = c.margin + c.drawnFill * length;
    EXPECT_FLOAT_EQ(q.x, -kFillAnchorX * kFillScaleX);
    EXPECT_FLOAT_EQ(q.y, -kFillAnchorY * kFillScaleY);
    EXPECT_FLOAT_EQ(q.w, extent * kFillScaleX);
    EXPECT_FLOAT_EQ(q.h, kFillHeight * kFillScaleY);
    EXPECT_FLOAT_EQ(q.u0, kFillLeft);
    EXPECT_FLOAT_EQ(q.v0, kFillTop);
    EXPECT_FLOAT_EQ(q.u1, kFillLeft + extent);
    EXPECT_FLOAT_EQ(q.v1, kFillTop + kFillHeight);
    EXPECT_LE(q.u1, kFillLeft + kFillWidth) << "the texels never leave the picture";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GaugeFills,
    testing::Values(FillCase{"Full", 0.0f, 1.0f, 1.0f}, FillCase{"Half", 0.0f, 0.5f, 0.5f},
                    FillCase{"OneHundredthDrawnAsThreeHundredths", 0.0f, 0.01f, 0.03f},
                    FillCase{"MinimumItself", 0.0f, 0.03f, 0.03f}, FillCase{"EmptyDrawsNothing", 0.0f, 0.0f, -1.0f},
                    FillCase{"NegativeDrawsNothing", 0.0f, -0.5f, -1.0f},
                    FillCase{"NotANumberDrawsNothing", 0.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f},
                    FillCase{"AboveOneClamped", 0.0f, 3.5f, 1.0f}, FillCase{"WithMarginHalf", 4.0f, 0.5f, 0.5f},
                    FillCase{"WithMarginEmptyShowsTheMargin", 4.0f, 0.0f, 0.0f},
                    FillCase{"WithMarginAboveOneClamped", 4.0f, 2.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GaugeDrawing, AGaugeWithoutItsPictureDrawsNothing) {
    Gauge gauge(djb2Hash("no such picture"), true, 0.0f, 0.03f);
    EXPECT_FALSE(gauge.hasImage());
    gauge.load();
    gauge.start();
    gauge.setFill(0.5f);
    QuadGraphic graphic;
    gauge.paint(&graphic);
    gauge.unload();
    EXPECT_TRUE(graphic.quads.empty());
}

TEST_F(GaugeDrawing, AGaugeThatIsNotAnImageOrNotStartedDrawsNothing) {
    Gauge notAnImage(djb2Hash("EGauge_set"), true, 0.0f, 0.03f);
    EXPECT_FALSE(notAnImage.hasImage());
    Gauge stopped(djb2Hash("fill"), true, 0.0f, 0.03f);
    stopped.setFill(1.0f);
    stopped.stop();
    QuadGraphic graphic;
    notAnImage.paint(&graphic);
    stopped.paint(&graphic);
    EXPECT_TRUE(graphic.quads.empty());
}

} // namespace
