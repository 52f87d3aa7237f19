// The in-game camera through a whole seeded battle of four bots on a shipped level, with only the
// air strike given out: the scene camera's eye leaves its rest place from the frame after a
// missile explodes, by the square of the shake, and comes back as the shake fades; at the end the
// outro leaves the camera close and low over the winner.

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Camera.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/rules/GameModeServices.h"
#include "game/root/battle/BotBattle.h"
#include "game/root/GameEngine.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// One entry is pushed per stepped frame starting at frame 0, so the index into the log equals the
// frame number. The two shake values are read on either side of the same battle step.
struct FrameLog {
    int64_t frame;
    Vector3 eye;
    float shakeBefore, shakeAfter;
};

float distance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(CameraBattleTest, AnAirStrikeShakesTheSceneCameraAndTheOutroClosesUpOnTheWinner) {
    IPFileMgr files;
    const std::string savedRoot = FileMgr::getRoot();
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    // Without the environment variable the resources are looked up under the working directory.
    // The slash is added by hand because joining paths leaves none at the end.
    FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
    {
        BotBattleOptions options;
        options.seed = 7;
        options.players = 4;
        options.levelIndex = 11;
        options.durationMs = 60000;
        for (int id = 0; id < 4; ++id) {
            options.powerUps[id] = id == PowerType::kAirStrike ? 1 : 0;
            options.powerDowns[id] = 0;
        }
        BotBattle battle(options);
        // The battle's printing is captured and dropped to keep the test output readable. Each
        // capture has to be closed before the next one opens, and before an assertion can leave
        // the test.
        testing::internal::CaptureStdout();
        // The stages depend on each other, and the short-circuit stops at the first that fails, so
        // the error printed below belongs to that stage.
        const bool ready = battle.prepare() && battle.postMatchStart() && battle.loadLevel() && battle.startMatch();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ready) << battle.result().error;
        GameWorld& world = battle.engine().getWorld();
        Display3DSystem* scene = world.m_display3DSystem;
        Camera3D camera;
        scene->setSceneCamera(&camera);
        scene->setAspectOverride(16.0f / 9.0f);
        ASSERT_EQ(world.m_cameraModifierSystem->getFilter()->getEntities().size(), 1u);
        CameraModifierCpt* modifier = world.m_cameraModifierSystem->getFilter()->getEntities()[0]->getComponent<CameraModifierCpt>();
        ASSERT_NE(modifier->camera, nullptr);

        // Frames until the first explosion has faded away (or the end of the game).
        std::vector<FrameLog> log;
        int64_t explosion = -1, back = -1;
        // The bound is the same 60000 ms as the battle's duration, counted in frames. The loop
        // ends sooner once the eye is back or an end-game event arrives.
        for (int64_t frame = 0; frame < 60000 / options.frameMs && back < 0 && battle.result().endGameEvents == 0; ++frame) {
            const float before = modifier->shake;
            testing::internal::CaptureStdout();
            battle.step();
            testing::internal::GetCapturedStdout();
            log.push_back({frame, camera.cameraToWorld.getTranslation(), before, modifier->shake});
            // Fading can only lower the shake, so a rise within one step marks new shake being
            // added.
            if (explosion < 0 && modifier->shake > before) explosion = frame;
            // Both ends of the frame must be zero. A frame that fades from 0.1 to 0 has still
            // moved the eye by 0.01, so only the frame after it shows the rest place.
            if (explosion >= 0 && frame > explosion && modifier->shake == 0.0f && before == 0.0f) back = frame;
        }
        // At least 1, since the rest place is read from the entry before the explosion.
        ASSERT_GE(explosion, 1) << "no air strike exploded";
        ASSERT_GE(back, 0) << "the shake never faded";
        const Vector3 rest = log[size_t(explosion) - 1].eye;
        std::string trace;
        for (int64_t f = explosion - 1; f <= back; ++f) {
            const FrameLog& l = log[size_t(f)];
            char line[160];
            std::snprintf(line, sizeof line, "frame %lld eye (%.4f, %.4f, %.4f) shake %.3f -> %.3f\n", (long long)l.frame, l.eye.x,
                          l.eye.y, l.eye.z, l.shakeBefore, l.shakeAfter);
            trace += line;
        }
        // The trace is attached to any failure from here to the end of the block, the outro's
        // checks included.
        SCOPED_TRACE(trace);
        EXPECT_LT(distance(log[size_t(explosion)].eye, rest), 1e-5f) << "the explosion frame's camera step came first";
        // With the displacement being the square, 0.001 units already needs a shake of about
        // 0.032.
        EXPECT_GT(distance(log[size_t(explosion) + 1].eye, rest), 1e-3f) << "the eye leaves its rest the frame after";
        // Every shaken frame moves the eye by the square of the shake it started with.
        for (int64_t f = explosion + 1; f < back; ++f) {
            const FrameLog& l = log[size_t(f)];
            // The starting shake is the one that counts because the camera step moves the eye
            // first and fades afterwards: a frame going from 0.5 to 0.44 moves it by 0.25.
            EXPECT_NEAR(distance(l.eye, rest), l.shakeBefore * l.shakeBefore, 1e-4f) << "frame " << f;
        }
        EXPECT_LT(distance(log[size_t(back)].eye, rest), 1e-5f) << "back at rest once the shake is gone";

        testing::internal::CaptureStdout();
        const bool ended = battle.playToTheEnd();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ended) << battle.result().error;
        ASSERT_EQ(battle.result().endKind, 0) << "the seeded battle has a winner";
        // The battle's own game mode services.
        auto running = battle.engine().run();
        const GameModeServices& services = GameModeServices::get();
        ASSERT_GE(services.counts.cameraFocuses, 1);
        EXPECT_FALSE(world.m_ingameCameraSystem->isTransitioning());
        EXPECT_EQ(scene->targetX, services.lastFocusX);
        // The close-up aims 2 units further along y than the point the rules asked for.
        EXPECT_EQ(scene->targetY, services.lastFocusY + 2.0f);
        EXPECT_EQ(scene->capturedDistance, 5.0f);
        EXPECT_EQ(scene->capturedAngle, 15.0f);
        // Passing the eye's own z cancels the height, which leaves the distance over the ground: 5
        // * cos(15°), about 4.83. The other 1.29 units are height.
        EXPECT_NEAR(distance(camera.cameraToWorld.getTranslation(), {scene->targetX, scene->targetY, camera.cameraToWorld.getTranslation().z}),
                    5.0f * std::cos(15.0f * 3.14159265f / 180.0f), 0.05f)
            << "the eye 5 units from the target, 15 degrees off the ground";
    }
    FileMgr::setRoot(savedRoot.c_str());
}

} // namespace
