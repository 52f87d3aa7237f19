// The in-game 3D scene end to end, headless with validation on: a test state brings up the 3D
// host (pipeline and cameras), puts the scene camera over a 28 x 31 level through the 3D scene
// system, and draws two cubes in the dynamic group: a maze wall cube left of the level's centre and
// a cube on the plain lit material (as every other model of the maze) right of it. The scene
// paints them where the camera projects them with the corners at the clear colour, and a change of
// the jelly skin's cube colour reaches the wall cube's shader the next frame, and only that one.

#include "engine/app/GameState.h"
#include "engine/ecs/World.h"
#include "engine/graphics/Graphic.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/DrawResource.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

constexpr float kLevelWidth = 28.0f, kLevelHeight = 31.0f;
constexpr float kWallCubeX = kLevelWidth * 0.5f - 5.0f, kLitCubeX = kLevelWidth * 0.5f + 5.0f;
constexpr float kCubeColour[4] = {0.20f, 0.40f, 0.60f, 1.0f};
Camera3D g_camera;
// The frame in which the jelly skin's cube colour turns red.
constexpr int kRedFrame = 3;
int g_frame = 0;

class SceneState : public GameState {
public:
    ~SceneState() override {
        for (std::unique_ptr<DrawObject>& cube : m_cubes) m_host.getPipeline().removeSkinnedObject(cube.get());
        m_cubes.clear();
        if (m_system) m_system->deactivate();
        m_host.unload();
        for (DrawResource* resource : m_resources) {
            Resource::release(resource);
            Resource::unuse(resource);
        }
    }

    void paintState(Graphic* graphic) override {
        if (!m_system) setUp();
        ++g_frame;
        if (g_frame == kRedFrame) ScenePresets::skinPlaymo().cubeColor = Float4{0.5f, 0.0f, 0.0f, 1.0f};
        m_host.setFrameStepMs(16);
        m_system->execute(0.016f);
        g_camera = m_host.getSceneCamera();
        m_host.update(16);
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        m_system->paint();
    }

private:
    void setUp() {
        ScenePresets::resetAll();
        m_host.load();
        m_system = new Display3DSystem(&m_world); // the world owns its systems
        m_system->activate();
        m_system->capturedAngle = ScenePresets::tunables().cameraAngle;
        m_system->capturedDistance = ScenePresets::tunables().cameraDistance;
        m_system->targetX = kLevelWidth * 0.5f;
        m_system->targetY = kLevelHeight * 0.5f;

        // The wall cube stands on z = 0; the unit cube is centred on its origin.
        addCube("assets3d/maze/cube.drc", kWallCubeX, kLevelHeight * 0.5f, 0.0f);
        addCube("assets3d/Cube.drc", kLitCubeX, kLevelHeight * 0.5f, 2.0f);
    }

    // A cube of the draw resource, four units wide, standing on the ground at (x, y).
    void addCube(const char* path, float x, float y, float bottom) {
        DrawResource* resource = DrawResH::getResourceMgr()->useAndLoad(path);
        ASSERT_NE(resource, nullptr) << path;
        m_resources.push_back(resource);
        auto cube = std::make_unique<DrawObject>(resource);
        cube->setInstanceCount(1);
        Matrix44 matrix = Matrix44::makeScaleXYZ(4.0f, 4.0f, 4.0f);
        matrix.setTranslation(x, y, bottom);
        const Matrix44 columns = matrix.transposed();
        EXPECT_TRUE(cube->setParameter(cube->findParameter(djb2Hash("WorldMatrix")), 0, columns.m, 64));
        EXPECT_TRUE(cube->setParameter(cube->findParameter(djb2Hash("ColorAlpha")), 0, kCubeColour, 16));
        cube->updateInstanceBounds(0, 1);
        m_host.getPipeline().addSkinnedObject(cube.get());
        m_cubes.push_back(std::move(cube));
    }

    Scene3DHost m_host;
    World m_world;
    Display3DSystem* m_system = nullptr;
    std::vector<DrawResource*> m_resources;
    std::vector<std::unique_ptr<DrawObject>> m_cubes;
};

class SceneApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new SceneState() : GAMEApplication::createState(kind); }
};

KestoTest::ShotImage runFrames(const char* name, const char* frames) {
    g_frame = 0;
    KestoTest::BasicProgramServices services;
    return KestoTest::runShellScreenshot(true, "3d", name, frames, services,
                                         []() -> GAMEApplication* { return new SceneApplication(); });
}

} // namespace

TEST(SceneDisplay, TheCubesAndAJellyCubeColourThatReachesTheWallCubeAlone) {
    // Before the colour changes: both cubes in their own blue-ish colour, the corners cleared.
    const KestoTest::ShotImage before = runFrames("scene_before.png", "2");
    ASSERT_GT(before.width, 0u);
    const float y = kLevelHeight * 0.5f;
    // The front faces' centres, halfway up the cubes.
    const KestoTest::ScreenPoint wall = KestoTest::project(g_camera, kWallCubeX, y - 2.0f, 2.0f);
    const KestoTest::ScreenPoint lit = KestoTest::project(g_camera, kLitCubeX, y - 2.0f, 2.0f);
    EXPECT_LT(wall.fx, 0.5f);
    EXPECT_GT(lit.fx, 0.5f);
    const unsigned char* wallBefore = before.at(wall.fx, wall.fy);
    const unsigned char* litBefore = before.at(lit.fx, lit.fy);
    for (const unsigned char* c : {wallBefore, litBefore}) {
        EXPECT_GT(c[0] + c[1] + c[2], 60) << "a cube where the camera sees it";
        EXPECT_GT(c[2], c[0]) << "the cube's own blue-ish colour";
    }
    KestoTest::expectPixels(before,
                            {
                                {"top left corner", 0.02f, 0.02f, 0, 0, 0},
                                {"top right corner", 0.98f, 0.02f, 0, 0, 0},
                                {"bottom left corner", 0.02f, 0.97f, 0, 0, 0},
                                {"bottom right corner", 0.98f, 0.97f, 0, 0, 0},
                            },
                            2);
    // The jelly skin's cube colour turned red in frame 3: the wall cube gains red, the other model
    // and the corners stay as they were.
    const KestoTest::ShotImage after = runFrames("scene_after.png", "3");
    ASSERT_GT(after.width, 0u);
    const unsigned char* red = after.at(wall.fx, wall.fy);
    EXPECT_NEAR(int(red[0]), std::min(255, int(wallBefore[0]) + 128), 6);
    EXPECT_NEAR(int(red[1]), int(wallBefore[1]), 3);
    EXPECT_NEAR(int(red[2]), int(wallBefore[2]), 3);
    const unsigned char* same = after.at(lit.fx, lit.fy);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(same[c]), int(litBefore[c]), 2) << "channel " << c << " of the lit model";
    KestoTest::expectPixels(after, {{"top left corner", 0.02f, 0.02f, 0, 0, 0}}, 2);
}
