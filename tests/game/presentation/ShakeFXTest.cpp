// The camera shake: a decaying random offset around the camera's position at the start, the
// camera back in place at the end, and the shapes that could misplace it (no length, no start).

#include "game/presentation/ShakeFX.h"
#include "game/world/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace Kesto;

namespace {

class ShakeFXTest : public testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        std::srand(GetParam());
        camera.setPosition({10.0f, 20.0f});
        shake.setCamera(&camera);
        shake.setShape(51.0f, 300);
    }
    // How far the camera is from where the shake started, per axis, in world units.
    float distance() const {
        const Vector2& p = camera.getPosition();
        return std::fmax(std::fabs(p.x - 10.0f), std::fabs(p.y - 20.0f));
    }

    Game::Camera camera;
    ShakeFX shake;
};

TEST_P(ShakeFXTest, TheOffsetDecaysFromOneUnitToNothingOverTheDuration) {
    shake.start();
    EXPECT_LE(distance(), 1.0f);
    EXPECT_FALSE(shake.isFinished());
    EXPECT_EQ(shake.execute(150), -1);
    EXPECT_LE(distance(), 0.5f);
    EXPECT_EQ(shake.execute(100), -1);
    EXPECT_LE(distance(), 51.0f / 6.0f / 51.0f + 1e-6f);
    // The execute that reaches the end still shakes, by no more than the amplitude then reached.
    EXPECT_EQ(shake.execute(60), 0);
    EXPECT_TRUE(shake.isFinished());
    EXPECT_LE(std::fabs(shake.amplitude), 51.0f * 10.0f / 300.0f + 1e-4f);
    EXPECT_LE(std::fabs(shake.offset.x), std::fabs(shake.amplitude));
    EXPECT_LE(std::fabs(shake.offset.y), std::fabs(shake.amplitude));
    // One more execute puts the camera back.
    EXPECT_EQ(shake.execute(16), 0);
    EXPECT_EQ(camera.getPosition(), Vector2(10.0f, 20.0f));
}

TEST_P(ShakeFXTest, StopPutsTheCameraBack) {
    shake.start();
    shake.execute(50);
    shake.stop();
    EXPECT_EQ(camera.getPosition(), Vector2(10.0f, 20.0f));
    EXPECT_TRUE(shake.isFinished());
}

TEST_P(ShakeFXTest, AShakeWithoutLengthGoesTheWholeWayAtOnce) {
    shake.setShape(51.0f, 0);
    shake.start();
    EXPECT_FALSE(std::isnan(camera.getPosition().x) || std::isnan(camera.getPosition().y));
    EXPECT_EQ(shake.amplitude, 0.0f);
    EXPECT_EQ(camera.getPosition(), Vector2(10.0f, 20.0f));
    EXPECT_TRUE(shake.isFinished());
    EXPECT_EQ(shake.execute(16), 0);
    EXPECT_EQ(camera.getPosition(), Vector2(10.0f, 20.0f));
}

TEST_P(ShakeFXTest, AShakeNeverStartedLeavesTheCameraWhereItIs) {
    EXPECT_TRUE(shake.isFinished());
    EXPECT_EQ(shake.execute(16), 0);
    shake.stop();
    EXPECT_EQ(camera.getPosition(), Vector2(10.0f, 20.0f));
}

TEST_P(ShakeFXTest, AResumedShakeRestartsFromTheRestAndEndsAtTheFractionRun) {
    shake.start();
    shake.execute(75); // a quarter of the way
    shake.resume();
    EXPECT_EQ(shake.elapsed, 0);
    EXPECT_FLOAT_EQ(shake.endAmplitude, 0.25f);
    EXPECT_EQ(shake.savedPosition, Vector2(10.0f, 20.0f)) << "the rest, not the shaken place";
    EXPECT_EQ(shake.execute(300), 0);
    EXPECT_FLOAT_EQ(shake.amplitude, 0.25f);
    shake.stop();
    EXPECT_EQ(camera.getPosition(), Vector2(10.0f, 20.0f));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShakeFXTest, testing::Values(1u, 7u, 12345u, 99991u),
                         [](const testing::TestParamInfo<unsigned>& info) { return "Seed" + std::to_string(info.param); });

} // namespace
