// The path transformer: looping, the two interpolations, screen ratios, facing the direction of
// travel and the sprite state switched before the next point.

#include "engine/core/device/DeviceMgr.h"
#include "engine/sprites/AffineTranslateXY.h"

#include "tests/engine/sprites/TransformerTestTarget.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kesto;
using SpriteTest::make;
using SpriteTest::Rig;

namespace {

AffineTranslatePathPoint point(int32_t time, float x, float y = 0.0f) {
    AffineTranslatePathPoint p;
    p.time = time;
    p.x = x;
    p.y = y;
    return p;
}

// Interpolation 0 gives the linear results in the tests below and 1 the Catmull-Rom one.
AffineTranslatePath pathOf(std::vector<AffineTranslatePathPoint> points, uint8_t interpolation = 0, bool loop = false) {
    AffineTranslatePath path;
    path.points = std::move(points);
    path.interpolation = interpolation;
    path.loop = loop;
    return path;
}

} // namespace

TEST(PathTransformer, SamplesAlongItsPoints) {
    // One loop lasts until the last point's time, 2000, so 2500 samples at 500 and gives 50, and
    // 4750 samples at 750 after two full rounds and gives 75. Time 2000 itself gives 0 whether it
    // wraps or not, as both end points share that x.
    const AffineTranslatePath looping = pathOf({point(0, 0.0f), point(1000, 100.0f), point(2000, 0.0f)}, 0, true);
    const AffineTranslatePath linear = pathOf({point(0, 0.0f), point(1000, 100.0f)});
    // The points are evenly spaced on a line, so 1500, midway between x 0 and x 100, must give 50,
    // as linear interpolation would.
    const AffineTranslatePath catmullRom =
        pathOf({point(0, -100.0f), point(1000, 0.0f), point(2000, 100.0f), point(3000, 200.0f)}, 1);
    // The first point sits at 10 so that the expected 0 differs from holding that point (10) and
    // from a linear blend (55).
    const AffineTranslatePath unknownMode = pathOf({point(0, 10.0f), point(1000, 100.0f)}, 7);
    const struct {
        const char* what;
        // A reference, so the paths above must outlive this table.
        const AffineTranslatePath& path;
        int64_t time;
        float x;
    } cases[] = {
        {"looping past the end", looping, 2500, 50.0f},
        {"looping at the end", looping, 2000, 0.0f},
        {"looping twice round", looping, 4750, 75.0f},
        {"linear halfway", linear, 500, 50.0f},
        {"before the first point", linear, -10, 0.0f},
        {"after the last point", linear, 5000, 100.0f},
        {"catmull-rom on collinear points", catmullRom, 1500, 50.0f},
        {"an unknown interpolation", unknownMode, 500, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.path.evaluate(c.time).point.x, c.x) << c.what;
}

TEST(PathTransformer, ScreenRatiosAndFacingTheDirectionOfTravel) {
    DeviceMgr device;
    device.setLogicalSize(800, 600);
    AffineTranslatePathPoint half = point(0, 0.0f);
    // With x at 0 the ratio alone places the target: 0.5 of the logical width 800 is 400.
    half.scrWidthRatio = 0.5f;
    Rig ratio({make<AffineTranslateXY>([&](AffineTranslateXY& t) { t.path.points = {half}; })});
    ratio.frameAt(100);
    EXPECT_FLOAT_EQ(ratio.target.x, 400.0f);

    AffineTranslatePathPoint from = point(0, 0.0f, 0.0f);
    from.angleZ = 10.0f;
    // Travel from (0, 0) to (100, 100) points at 45 degrees, which is added to the interpolated
    // angle of 10 to give 55.
    from.angleZFollowPathDirection = true;
    AffineTranslatePathPoint to = point(1000, 100.0f, 100.0f);
    to.angleZ = 10.0f;
    const AffineTranslatePath diagonal = pathOf({from, to});
    EXPECT_FLOAT_EQ(diagonal.evaluate(500).point.angleZ, 55.0f);
}

TEST(PathTransformer, TheStateSwitchesBeforeTheNextPoint) {
    AffineTranslatePathPoint p1 = point(0, 0.0f);
    p1.state = 0.0f;
    // The duration on p1 sets how early p2's state begins: 1000 - 200 = 800.
    p1.stateTransitionDuration = 200;
    AffineTranslatePathPoint p2 = point(1000, 100.0f);
    p2.state = 1.0f;
    const auto path = [&](AffineTranslateXY& t) { t.path.points = {p1, p2}; };

    Rig rig({make<AffineTranslateXY>(path)});
    rig.frameAt(799);
    EXPECT_EQ(rig.target.stateChanges, 0);
    rig.frameAt(800);
    ASSERT_EQ(rig.target.stateChanges, 1);
    EXPECT_EQ(rig.target.spriteState, 1);
    EXPECT_EQ(rig.target.lastTransition, 200);
    EXPECT_EQ(rig.target.advanced, 0);

    // A fresh rig, whose first frame already falls inside the window, 50 past its start at 800.
    Rig late({make<AffineTranslateXY>(path)});
    late.frameAt(850);
    EXPECT_EQ(late.target.spriteState, 1);
    EXPECT_EQ(late.target.advanced, 50) << "a state entered late runs from the start of its window";
    // A further frame in the same window must not enter the state again.
    late.frameAt(900);
    EXPECT_EQ(late.target.stateChanges, 1);
}
