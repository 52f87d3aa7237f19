// The 2D camera's conversions and debug mark, and the camera animator's glide and logarithmic zoom.

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "game/world/Camera.h"
#include "game/world/CameraAnimator.h"
#include "support/GameTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Kesto;
using Game::Camera;

namespace {

class FullHdDevice : public DeviceMgr {
public:
    FullHdDevice() {
        setLandscape(true);
        setPhysicalSizeCurrent(1920, 1080);
    }
};

// Sets the viewport explicitly, so no device is needed, and leaves the zoom at its default of 51
// pixels per unit. About 37.65 by 21.18 units are then visible.
Camera makeCamera() {
    Camera camera(10.0f, 5.0f);
    camera.setViewportSize(1920, 1080);
    return camera;
}

// Screen to world is (screen - half the viewport) / zoom + position: the left edge gives (0 - 960)
// / 51 + 10 = -8.8235 and the top gives (0 - 540) / 51 + 5 = -5.5882. The way back has a looser
// tolerance because the zoom multiplies any rounding error by 51.
TEST(CameraTest, ConvertsBetweenScreenAndWorld) {
    const Camera camera = makeCamera();
    const struct {
        const char* name;
        Vector2 screen;
        Vector2 world;
    } rows[] = {
        {"TopLeft", {0, 0}, {-8.8235294f, -5.5882353f}},
        {"BottomRight", {1920, 1080}, {28.8235294f, 15.5882353f}},
        {"Centre", {960, 540}, {10, 5}},
    };
    for (const auto& row : rows) {
        const Vector2 world = camera.screenToWorld(row.screen);
        EXPECT_NEAR(world.x, row.world.x, 1e-4f) << row.name;
        EXPECT_NEAR(world.y, row.world.y, 1e-4f) << row.name;
        const Vector2 back = camera.getTransform(world);
        EXPECT_NEAR(back.x, row.screen.x, 1e-2f) << row.name;
        EXPECT_NEAR(back.y, row.screen.y, 1e-2f) << row.name;
    }
    // The camera's own position has no offset to scale, so the centre is expected exactly.
    const Vector2 centre = camera.getTransform({10, 5});
    EXPECT_EQ(centre.x, 960.0f);
    EXPECT_EQ(centre.y, 540.0f);
}

// The device has to exist before the camera, which takes its viewport from it at construction
// without being handed it.
TEST(CameraTest, StartsAtTheDefaultZoomOverTheDeviceScreen) {
    FullHdDevice device;
    const Camera camera(3.0f, 4.0f);
    EXPECT_EQ(camera.getZoom(), 51.0f);
    EXPECT_EQ(camera.getViewportSize(), Vector2(1920.0f, 1080.0f));
    EXPECT_EQ(camera.getPosition(), Vector2(3.0f, 4.0f));
}

// A 1280 x 720 window whose screen is laid out 1920 x 1080 units.
class SmallWindowDevice : public DeviceMgr {
public:
    // Pixels and layout units differ here. A camera that took the pixels would show 1280 / 51 =
    // 25.1 units across instead of 37.6.
    SmallWindowDevice() {
        setLandscape(true);
        setPhysicalSizeCurrent(1280, 720);
        setLogicalSize(1920, 1080);
    }
};

TEST(CameraTest, TheViewportIsTheScreensLayoutSizeNotItsPixels) {
    SmallWindowDevice device;
    const Camera camera(3.0f, 4.0f);
    EXPECT_EQ(camera.getViewportSize(), Vector2(1920.0f, 1080.0f));
}

// An area in world units and the zoom expected after framing it from the default of 51.
struct FrameRow {
    const char* name;
    float width, height;
    float zoom;
};

class CameraFraming : public testing::TestWithParam<FrameRow> {};

// The result is the smallest of 51, 1920 / width and 1080 / height. For 30 x 33 that is min(51,
// 64, 32.73) = 32.73; for 23 x 21 both ratios exceed 51, so the camera does not zoom in.
TEST_P(CameraFraming, TheZoomOnlyDropsUntilTheAreaFits) {
    Camera camera = makeCamera();
    camera.frameArea(GetParam().width, GetParam().height);
    EXPECT_FLOAT_EQ(camera.getZoom(), GetParam().zoom);
}

// The last row shows that one negative side cancels the framing altogether: the height of 40 alone
// would ask for 1080 / 40 = 27, yet the zoom stays at 51.
INSTANTIATE_TEST_SUITE_P(Areas, CameraFraming,
                         testing::Values(FrameRow{"FitsAtTheDefaultZoom", 23.0f, 21.0f, 51.0f},
                                         FrameRow{"TooHigh", 30.0f, 33.0f, 1080.0f / 33.0f},
                                         FrameRow{"TooWide", 48.0f, 10.0f, 40.0f},
                                         FrameRow{"Empty", 0.0f, 0.0f, 51.0f},
                                         FrameRow{"Negative", -5.0f, 40.0f, 51.0f}),
                         [](const testing::TestParamInfo<FrameRow>& info) { return std::string(info.param.name); });

TEST(CameraTest, ApplyMapsAWorldPointWithYFlipped) {
    Camera camera = makeCamera();
    Graphic graphic;
    camera.apply(&graphic);
    const Matrix44 m = graphic.getMatrix();
    // (qx, qy) lands at ((qx - x) * zoom + w / 2, (qy + y) * zoom + h / 2).
    const float qx = 12.0f, qy = -3.0f;
    // Elements 3 and 7 are the translation, so the matrix is stored by rows. The point (12, -3)
    // lands at (2 * 51 + 960, 2 * 51 + 540) = (1062, 642).
    EXPECT_NEAR(m[0] * qx + m[1] * qy + m[3], (qx - 10.0f) * 51.0f + 960.0f, 1e-3f);
    EXPECT_NEAR(m[4] * qx + m[5] * qy + m[7], (qy + 5.0f) * 51.0f + 540.0f, 1e-3f);
}

// Records quads instead of drawing them, turning position and size into corners. The colour is
// sampled inside the call, since the painter restores the old one before it returns. The texture
// flag starts as true, so a false value proves that an untextured quad arrived.
class MarkGraphic : public Graphic {
public:
    void drawQuad(Texture* texture, float x, float y, float w, float h, float, float, float, float, float) override {
        quads.push_back({x, y, x + w, y + h});
        textured = texture != nullptr;
        colour = getColor();
    }
    std::vector<AARectangle> quads;
    bool textured = true;
    Color4 colour;
};

TEST(CameraTest, PaintDebugMarksTheViewportCentre) {
    Camera camera = makeCamera();
    MarkGraphic graphic;
    graphic.setColor(0.2f, 0.3f, 0.4f);
    camera.paintDebug(&graphic);
    ASSERT_EQ(graphic.quads.size(), 1u);
    // The mark is 10 x 10 around the viewport centre (960, 540) in screen units, unaffected by the
    // camera's position or zoom.
    EXPECT_EQ(graphic.quads[0], AARectangle(955, 535, 965, 545));
    EXPECT_FALSE(graphic.textured);
    EXPECT_EQ(graphic.colour.r, 1.0f);
    EXPECT_EQ(graphic.getColor().r, 0.2f); // the state is given back
}

// The target's zoom is twice the starting 51, so the expected values of a glide from the origin
// follow directly from its progress.
class CameraAnimatorTest : public testing::Test {
protected:
    CameraAnimatorTest() {
        target.setPosition({20.0f, 10.0f});
        target.setZoom(102.0f);
    }
    KestoTest::GameTestWorld game;
    CameraAnimator animator;
    Camera target{0.0f, 0.0f};
};

// Progress is 1 - (1 - t)^4: at half time 1 - 0.0625 = 0.9375, giving x = 18.75 and zoom 98.8125.
// The end is exclusive: at 1000 ms the glide sits on the target but still runs, and the first
// update beyond it makes the target the engine's camera.
TEST_F(CameraAnimatorTest, AGlideEasesOutAndHandsOverAfterItsDuration) {
    EXPECT_EQ(CameraAnimator::getInstance(), &animator);
    animator.startGlide(1000, 1000, {0.0f, 0.0f}, 51.0f, &target);
    const struct {
        int64_t e;
        float progress;
        bool gliding;
    } rows[] = {{0, 0.0f, true}, {500, 0.9375f, true}, {1000, 1.0f, true}, {1001, 1.0f, false}};
    for (const auto& row : rows) {
        // Updates take absolute time, so the start time of 1000 is added to the elapsed time.
        animator.update(1000 + row.e);
        EXPECT_EQ(animator.isGliding(), row.gliding) << row.e;
        EXPECT_FLOAT_EQ(animator.getProgress(), row.progress) << row.e;
        if (!row.gliding) continue;
        EXPECT_FLOAT_EQ(animator.getCamera().getPosition().x, 20.0f * row.progress) << row.e;
        EXPECT_FLOAT_EQ(animator.getCamera().getZoom(), 51.0f + 51.0f * row.progress) << row.e;
        EXPECT_NE(&game.engine->getCamera(), &target) << row.e;
    }
    EXPECT_EQ(&game.engine->getCamera(), &target);
}

TEST_F(CameraAnimatorTest, ALogarithmicZoomPassesTheGeometricMeanHalfWayThroughItsEasing) {
    Camera zoomed(0.0f, 0.0f);
    zoomed.setZoom(25.5f);
    animator.startZoom(0, 10000, &zoomed, 102.0f);
    // easeOutQuart(e / 10000) = 0.5 at e = 10000 (1 - 0.5^(1/4)) = 1591.0.
    animator.update(1590);
    const float before = zoomed.getZoom();
    animator.update(1592);
    const float after = zoomed.getZoom();
    EXPECT_LT(before, 51.0f);
    EXPECT_GT(after, 51.0f);
    EXPECT_NEAR(before, 25.5f * std::pow(4.0f, CameraAnimator::easeOutQuart(0.159f)), 1e-3f);
    animator.update(10000);
    EXPECT_FLOAT_EQ(zoomed.getZoom(), 102.0f);
    EXPECT_TRUE(animator.isZooming());
    animator.update(10001);
    EXPECT_FALSE(animator.isZooming());
    EXPECT_FLOAT_EQ(zoomed.getZoom(), 102.0f);
}

// The zoom is started first and still waits, so the order of the start calls does not matter. Had
// it run at 50 of 100 ms, it would have reached about 97.7 instead of staying at 51.
TEST_F(CameraAnimatorTest, AGlideRunsBeforeAZoomAndStopClearsBoth) {
    Camera zoomed(0.0f, 0.0f);
    animator.startZoom(0, 100, &zoomed, 102.0f);
    animator.startGlide(0, 100, {0.0f, 0.0f}, 51.0f, &target);
    animator.update(50);
    EXPECT_EQ(zoomed.getZoom(), 51.0f);
    animator.stop();
    EXPECT_FALSE(animator.isGliding());
    EXPECT_FALSE(animator.isZooming());
    // An update after the stop must not pick up either movement again.
    animator.update(60);
    EXPECT_EQ(zoomed.getZoom(), 51.0f);
}

// Elapsed time over duration would be 0 / 0 here. The first update has to land on the target
// instead, and the following millisecond ends the movement as with any other duration.
TEST_F(CameraAnimatorTest, ADurationOfZeroEndsAtTheTarget) {
    animator.startGlide(100, 0, {0.0f, 0.0f}, 51.0f, &target);
    animator.update(100);
    EXPECT_EQ(animator.getCamera().getPosition(), target.getPosition());
    EXPECT_EQ(animator.getCamera().getZoom(), 102.0f);
    animator.update(101);
    EXPECT_FALSE(animator.isGliding());
    EXPECT_EQ(&game.engine->getCamera(), &target);

    Camera zoomed(0.0f, 0.0f);
    animator.startZoom(200, 0, &zoomed, 102.0f);
    animator.update(200);
    EXPECT_FLOAT_EQ(zoomed.getZoom(), 102.0f);
    animator.update(201);
    EXPECT_FALSE(animator.isZooming());
    // The ending update must not leave a NaN in the zoom either.
    EXPECT_FALSE(std::isnan(zoomed.getZoom()));
}

} // namespace
