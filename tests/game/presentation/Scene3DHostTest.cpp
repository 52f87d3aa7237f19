// The 3D host's menu camera: set on the world axes in force, and set again by the host's frame
// update once a game world has changed them, so that it shows the menus' scene alike on either axes.

#include <gtest/gtest.h>

#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Camera.h"
#include "game/presentation/Scene3DHost.h"
#include "tests/support/ScreenProjection.h"

using namespace Kesto;

namespace {

class Scene3DHostTest : public testing::Test {
protected:
    void SetUp() override { setWorldAxes(0, 2, 4); }
    void TearDown() override {
        host.unload();
        setWorldAxes(0, 2, 4);
    }
    Scene3DHost host;
};

TEST_F(Scene3DHostTest, TheMenuCameraFollowsTheWorldAxesInForce) {
    host.load();
    const Camera3D before = host.getMenuCamera();
    EXPECT_EQ(host.getPipeline().getMenuCamera(), &host.getMenuCamera());
    const Vector3 eye = before.cameraToWorld.getTranslation();
    EXPECT_FLOAT_EQ(eye.y, 3.0f);
    // Unchanged axes: the frame leaves the camera as it was.
    host.update(16);
    EXPECT_EQ(host.getMenuCamera().cameraToWorld, before.cameraToWorld);

    // A game world sets the 3D scene's mirrored axes: the next frame sets the camera on them, and a
    // point of the menus' scene (taken on the axes in force) shows where it showed before.
    setWorldAxes(0, 4, 2);
    host.update(16);
    const Camera3D& after = host.getMenuCamera();
    EXPECT_EQ(host.getPipeline().getMenuCamera(), &after);
    const Vector3 moved = after.cameraToWorld.getTranslation();
    EXPECT_FLOAT_EQ(moved.z, 3.0f);
    EXPECT_FLOAT_EQ(moved.y, 0.0f);
    EXPECT_FLOAT_EQ(after.top, before.top);
    for (const Vector3& point : {Vector3{0.0f, 0.0f, 0.0f}, Vector3{1.0f, 0.5f, -0.8f}, Vector3{-2.0f, -1.0f, 1.5f}}) {
        const KestoTest::ScreenPoint then = KestoTest::project(before, point.x, point.y, point.z);
        const Vector3 carried = getWorldAxes().transformPoint(point);
        const KestoTest::ScreenPoint now = KestoTest::project(after, carried.x, carried.y, carried.z);
        EXPECT_NEAR(now.fx, then.fx, 1e-5f);
        EXPECT_NEAR(now.fy, then.fy, 1e-5f);
    }
}

} // namespace
