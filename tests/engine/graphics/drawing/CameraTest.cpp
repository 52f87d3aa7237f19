// The 3D camera's projections, look-at bases and the screen projection functions.

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kesto;

namespace {

// Checks the camera's projection and view matrices, the look-at bases, and the conversions between
// local, screen and scissor coordinates. In the camera tests, init comes first, the setters fill
// in bounds and flags, and update then builds the matrices that are compared. The projection tests
// instead combine a Graphic's projection and model-view with sizes set on a DeviceMgr. Two helpers
// reduce a matrix to what matters: the depth after the divide by w, and whether its axes are
// orthonormal.
float projectedDepth(const Matrix44& p, float z) {
    // The x and y terms are left out, so the result is that of a point on the view axis.
    const float c = p.at(2, 2) * z + p.at(2, 3);
    const float w = p.at(3, 2) * z + p.at(3, 3);
    return c / w;
}

void expectOrthonormal(const Matrix44& m) {
    // Whether these triples are rows or columns makes no difference: for a square matrix, one set
    // being orthonormal implies the other.
    const Vector3 c[3] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[2], m[6], m[10]}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c[i].length(), 1.0f, 1e-5f);
        for (int j = i + 1; j < 3; ++j) EXPECT_NEAR(c[i].dot(c[j]), 0.0f, 1e-5f);
    }
}

} // namespace

TEST(Camera, PerspectiveBoundsAndMatrix) {
    Camera3D camera;
    camera.init();
    // The half angle is 45 degrees, so at near distance 1 the top is tan(45) = 1 and the right is
    // that times the aspect, 2. The 0x02 passed here isn't kept in flags.
    camera.setPerspective(0x02, kPi / 2, 2, 1, 100);
    EXPECT_NEAR(camera.top, 1, 1e-6f);
    EXPECT_NEAR(camera.bottom, -1, 1e-6f);
    EXPECT_NEAR(camera.right, 2, 1e-6f);
    EXPECT_NEAR(camera.left, -2, 1e-6f);
    EXPECT_EQ(camera.flags, 0);
    camera.update();
    // Near over right, 1 / 2; the next one is near over top, 1 / 1.
    EXPECT_NEAR(camera.projection.at(0, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(camera.projection.at(1, 1), 1.0f, 1e-6f);
    // This entry makes w equal to the view z, so the perspective camera looks along +z.
    EXPECT_EQ(camera.projection.at(3, 2), 1.0f);
    EXPECT_EQ(camera.projectionDirty, 0);
}

TEST(Camera, DepthRangeByFlags) {
    // Near maps to -1 and far to 1, and the reversed flag swaps them. In the first case w equals
    // z, so before the divide the depth must be -2 at z = 2 and 50 at z = 50.
    const struct {
        uint8_t flags;
        float nearZ, farZ, nearDepth, farDepth;
    } cases[] = {{0, 2, 50, -1, 1},
                 {Camera3D::kReversedDepth, 2, 50, 1, -1},
                 // The orthographic projection looks down -z.
                 {Camera3D::kOrthographic, -2, -50, -1, 1},
                 {Camera3D::kOrthographic | Camera3D::kReversedDepth, -2, -50, 1, -1}};
    for (const auto& c : cases) {
        Camera3D camera;
        camera.init();
        camera.setPerspective(c.flags, kPi / 3, 1, 2, 50);
        camera.update();
        EXPECT_NEAR(projectedDepth(camera.projection, c.nearZ), c.nearDepth, 1e-5f) << int(c.flags);
        EXPECT_NEAR(projectedDepth(camera.projection, c.farZ), c.farDepth, 1e-5f) << int(c.flags);
    }
}

TEST(Camera, ViewIsTheRigidInverse) {
    Camera3D camera;
    camera.init();
    camera.lookAt({1, 2, 3}, {4, 2, 3}, {0, 1, 0});
    camera.setPerspective(0, kPi / 4, 1, 1, 100);
    camera.update();
    const Vector3 eyeInView = camera.view.transformPoint({1, 2, 3});
    EXPECT_NEAR(eyeInView.length(), 0.0f, 1e-5f);
    // The target lies 3 units from the eye along world x, so it must appear 3 units ahead on the
    // view's z axis.
    const Vector3 ahead = camera.view.transformPoint({4, 2, 3});
    EXPECT_NEAR(ahead.z, 3.0f, 1e-5f);
    // The view is applied to a point first, then the projection.
    EXPECT_EQ(camera.viewProjection, camera.projection * camera.view);
}

TEST(LookAt, BasesUnderIdentityAxes) {
    // Looking along +z with y up is the neutral pose, so the result is the identity; moving the
    // eye then adds only a translation.
    EXPECT_EQ(lookAtFromEye({0, 0, 0}, {0, 0, 1}, {0, 1, 0}), Matrix44());
    EXPECT_EQ(lookAtFromEye({1, 2, 3}, {1, 2, 4}, {0, 1, 0}), Matrix44::makeTranslation({1, 2, 3}));
    // With the direction parallel to up, their cross product is zero and gives no side axis, yet a
    // full basis must still come out.
    const Matrix44 parallel = lookAtMatrix({0, 1, 0}, {0, 1, 0});
    expectOrthonormal(parallel);
    const Matrix44 d = lookAtMatrix({1, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(d[0], 1.0f, 1e-6f); // column 0 is the forward direction
    expectOrthonormal(d);
}

TEST(ScreenProjection, ProjectAndUnprojectThroughAGraphic) {
    DeviceMgr device;
    device.setLogicalSize(200, 100);
    Graphic graphic;
    // Spans the same 200x100 as the logical size with y downwards, so a local unit is one screen
    // unit and (50, 25) projects onto itself.
    graphic.setProjection(Matrix44::makeOrtho(0, 200, 100, 0, -1, 1));
    const Vector4 p = projectPointToScreen(&graphic, {50, 25, 0}, false);
    EXPECT_NEAR(p.x, 50, 1e-4f);
    EXPECT_NEAR(p.y, 25, 1e-4f);
    const Vector4 back = unprojectPoint(graphic.getProjection(), graphic.getMatrix(), {50, 25, 0});
    EXPECT_NEAR(back.x, 50, 1e-3f);
    EXPECT_NEAR(back.y, 25, 1e-3f);
    // The y values go in as 80 then 20 and come out ordered, with the smaller in minY.
    const AARectangle r = projectSegmentToScreen(&graphic, AARectangle(10, 80, 30, 20), false);
    EXPECT_NEAR(r.minX, 10, 1e-4f);
    EXPECT_NEAR(r.minY, 20, 1e-4f);
    EXPECT_NEAR(r.maxY, 80, 1e-4f);
    graphic.scale(2, 2, 1);
    // Under a scale of 2, a screen size of 20x10 covers 10x5 local units.
    const Vector3 local = screenSizeToLocal(&graphic, {20, 10, 0});
    EXPECT_NEAR(local.x, 10, 1e-4f);
    EXPECT_NEAR(local.y, 5, 1e-4f);
}

namespace {

struct ScissorSpaceCase {
    const char* name;
    float tx, ty, scale; // the graphic's model-view
    float x, y;          // the touch, logical units
};

class TouchToScissorSpace : public testing::TestWithParam<ScissorSpaceCase> {};

} // namespace

TEST_P(TouchToScissorSpace, ALogicalPointLandsOnItsPixelWhateverTheModelView) {
    DeviceMgr device;
    device.setLandscape(true);
    device.setLogicalSize(200, 100);
    // Twice the logical size in both directions, hence the factor 2 in the expected pixels.
    device.setPhysicalSize(0, 400, 200);
    Graphic graphic;
    graphic.setProjection(Matrix44::makeOrtho(0, 200, 100, 0, -1, 1));
    graphic.translate(GetParam().tx, GetParam().ty, 0);
    graphic.scale(GetParam().scale, GetParam().scale, 1);
    // The model-view must cancel out: in MovedAndScaled the touch (199, 0) still lands on (398,
    // 0), despite the move by (30, 10) and the scale of 3.
    const Vector2 p = touchToScissorSpace(&graphic, {GetParam().x, GetParam().y});
    EXPECT_NEAR(p.x, 2 * GetParam().x, 1e-2f);
    EXPECT_NEAR(p.y, 2 * GetParam().y, 1e-2f);
}

// The last argument turns the case name into the test name's suffix, so names must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, TouchToScissorSpace,
                         testing::Values(ScissorSpaceCase{"Identity", 0, 0, 1, 50, 25},
                                         ScissorSpaceCase{"Moved", 30, 10, 1, 50, 25},
                                         ScissorSpaceCase{"MovedAndScaled", 30, 10, 3, 199, 0},
                                         ScissorSpaceCase{"Corner", 0, 0, 0.5f, 0, 100}),
                         [](const auto& info) { return std::string(info.param.name); });
