// The in-game 3D scene end to end, headless with validation on: a test state brings up the 3D
// host (pipeline and cameras), puts the scene camera over a 28 x 31 level through the 3D scene
// system, and draws one cube at the level's centre in the dynamic group. The scene paints it at
// the screen's centre with the corners at the clear colour, and a change of the jelly skin's cube
// colour reaches the shader the next frame.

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
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

constexpr float kLevelWidth = 28.0f, kLevelHeight = 31.0f;
constexpr float kCubeColour[4] = {0.20f, 0.40f, 0.60f, 1.0f};
// The frame in which the jelly skin's cube colour turns red.
constexpr int kRedFrame = 3;
int g_frame = 0;

class SceneState : public GameState {
public:
    ~SceneState() override {
        if (m_cube) {
            m_host.getPipeline().removeSkinnedObject(m_cube.get());
            m_cube.reset();
        }
        if (m_system) m_system->deactivate();
        m_host.unload();
        if (m_resource) {
            Resource::release(m_resource);
            Resource::unuse(m_resource);
        }
    }

    void paintState(Graphic* graphic) override {
        if (!m_system) setUp();
        ++g_frame;
        if (g_frame == kRedFrame) ScenePresets::skinPlaymo().cubeColor = Float4{0.5f, 0.0f, 0.0f, 1.0f};
        m_host.setFrameStepMs(16);
        m_system->execute(0.016f);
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

        m_resource = DrawResH::getResourceMgr()->useAndLoad("assets3d/Cube.drc");
        ASSERT_NE(m_resource, nullptr);
        m_cube = std::make_unique<DrawObject>(m_resource);
        m_cube->setInstanceCount(1);
        Matrix44 matrix = Matrix44::makeScaleXYZ(4.0f, 4.0f, 4.0f);
        matrix.setTranslation(kLevelWidth * 0.5f, kLevelHeight * 0.5f, ScenePresets::tunables().cameraOffset);
        const Matrix44 columns = matrix.transposed();
        EXPECT_TRUE(m_cube->setParameter(m_cube->findParameter(djb2Hash("WorldMatrix")), 0, columns.m, 64));
        EXPECT_TRUE(m_cube->setParameter(m_cube->findParameter(djb2Hash("ColorAlpha")), 0, kCubeColour, 16));
        m_cube->updateInstanceBounds(0, 1);
        m_host.getPipeline().addSkinnedObject(m_cube.get());
    }

    Scene3DHost m_host;
    World m_world;
    Display3DSystem* m_system = nullptr;
    DrawResource* m_resource = nullptr;
    std::unique_ptr<DrawObject> m_cube;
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

TEST(SceneDisplay, TheLevelCentreCubeAndASkinColourThatReachesTheShader) {
    // Before the colour changes: the cube at the centre, the corners cleared.
    const KestoTest::ShotImage before = runFrames("scene_before.png", "2");
    ASSERT_GT(before.width, 0u);
    const unsigned char* centre = before.at(0.5f, 0.5f);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 60) << "the cube at the screen centre";
    EXPECT_GT(centre[2], centre[0]) << "the cube's own blue-ish colour";
    KestoTest::expectPixels(before,
                            {
                                {"top left corner", 0.02f, 0.02f, 0, 0, 0},
                                {"top right corner", 0.98f, 0.02f, 0, 0, 0},
                                {"bottom left corner", 0.02f, 0.97f, 0, 0, 0},
                                {"bottom right corner", 0.98f, 0.97f, 0, 0, 0},
                            },
                            2);
    // The jelly skin's cube colour turned red in frame 3: the centre gains red, the corners stay.
    const KestoTest::ShotImage after = runFrames("scene_after.png", "3");
    ASSERT_GT(after.width, 0u);
    const unsigned char* red = after.at(0.5f, 0.5f);
    EXPECT_NEAR(int(red[0]), std::min(255, int(centre[0]) + 128), 6);
    EXPECT_NEAR(int(red[1]), int(centre[1]), 3);
    EXPECT_NEAR(int(red[2]), int(centre[2]), 3);
    KestoTest::expectPixels(after, {{"top left corner", 0.02f, 0.02f, 0, 0, 0}}, 2);
}
