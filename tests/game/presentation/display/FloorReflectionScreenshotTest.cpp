// The floor reflection, headless with validation on: a lit unit cube stands on the floor, its
// mirrored copy (the "Mirror" variant, reflected through the floor plane) hangs under it, and one
// ground piece lies in front of it on the left only. The scene is painted in the game's order
// (ground, reflection, main scene). Under the floor, the reflection would fail against the ground's
// depth: it shows faintly through the ground in front of the cube, and nowhere the ground does not
// cover.

#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/PipelineSceneState.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

constexpr float kClear[4] = {0.10f, 0.10f, 0.20f, 1.0f};
constexpr float kCubeColour[4] = {0.90f, 0.55f, 0.20f, 1.0f};

Camera3D g_camera;

class ReflectionState : public KestoTest::PipelineSceneState {
public:
    ReflectionState() : PipelineSceneState(&g_camera, Vector3{0.0f, -5.0f, 7.0f}, Vector3{0.0f, -0.5f, 0.0f}) {}

private:
    void paint(Graphic* graphic, GraphicContext&) override {
        m_pipeline.updateConstantBuffers(16.0f);
        graphic->clear(Color4{kClear[0], kClear[1], kClear[2], kClear[3]}, 1, true, true);
        m_pipeline.paintScene();
    }

    void add(const char* path, float x, float y, float z, float scaleZ, const char* variant) {
        DrawResource* resource = use(path);
        if (!resource) return;
        auto object = std::make_unique<DrawObject>(resource);
        object->setInstanceCount(1);
        if (variant) object->enableMaterialVariant(djb2Hash(variant));
        Matrix44 matrix;
        matrix.setTranslation(x, y, z);
        matrix.m[10] = scaleZ;
        const Matrix44 columns = matrix.transposed();
        EXPECT_TRUE(object->setParameter(object->findParameter(djb2Hash("WorldMatrix")), 0, columns.m, 64));
        EXPECT_TRUE(object->setParameter(object->findParameter(djb2Hash("ColorAlpha")), 0, kCubeColour, 16));
        keep(std::move(object));
    }

    void setUp() override {
        // The cube stands on the floor; its copy is reflected through the floor plane (z = 0).
        add("assets3d/Cube.drc", 0.0f, 0.0f, 0.5f, 1.0f, "Main");
        add("assets3d/Cube.drc", 0.0f, 0.0f, -0.5f, -1.0f, "Mirror");
        // One ground cell in front of the cube's left half: x in [-1, 0], y in [-1.5, -0.5].
        add("assets3d/maze/grounds/jelly.drc", -0.5f, -1.0f, 0.0f, 1.0f, nullptr);
    }
};

class ReflectionApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new ReflectionState() : GAMEApplication::createState(kind);
    }
};

} // namespace

TEST(FloorReflection, ShowsThroughTheGroundInFrontOfTheBodyAndNowhereElse) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "3d", "floor_reflection.png", "3", services, []() -> GAMEApplication* { return new ReflectionApplication(); });
    ASSERT_GT(image.width, 0u);
    const auto at = [&](float x, float y) {
        const KestoTest::ScreenPoint p = KestoTest::project(g_camera, x, y, 0.0f);
        const unsigned char* c = image.at(p.fx, p.fy);
        return std::vector<int>{c[0], c[1], c[2]};
    };
    // Seen from the camera, the copy's front lies behind the floor between y = -0.5 (the cube's
    // front) and about y = -1.06.
    const std::vector<int> reflected = at(-0.25f, -0.75f);
    const std::vector<int> ground = at(-0.75f, -1.35f);
    const std::vector<int> bare = at(0.25f, -0.75f);
    const int clear[3] = {int(255 * kClear[0] + 0.5f), int(255 * kClear[1] + 0.5f), int(255 * kClear[2] + 0.5f)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(bare[size_t(i)], clear[i], 2) << "no ground, no reflection: channel " << i;
        EXPECT_NE(ground[size_t(i)], clear[i]) << "the ground cell: channel " << i;
    }
    // The reflection is the cube's orange, blended faint over the ground: redder than the ground
    // by a clear step, and far from the cube's own colour.
    EXPECT_GT(reflected[0] - reflected[2], ground[0] - ground[2] + 12)
        << "reflection " << reflected[0] << "," << reflected[1] << "," << reflected[2] << " over ground " << ground[0]
        << "," << ground[1] << "," << ground[2];
    EXPECT_LT(reflected[0], int(255 * kCubeColour[0] * 0.6f)) << "the reflection is faint";
}
