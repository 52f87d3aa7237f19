// Four bots battle on a shipped level while the camera pans across it; after every frame each
// layer-view entity is either in the view system's grid or tagged DisplayCulled, never both.

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/files/FileMgr.h"
#include "game/level/Level.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/root/battle/BotBattle.h"
#include "game/root/GameEngine.h"
#include "game/world/GameTags.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Kesto;

namespace {

// Runs a real battle without a window, placing the camera before each step and then checking every
// entity in the view system's layer filter. A seeded battle is prepared, started and stepped for
// 900 frames, with its console output captured around each call. The file root points at the
// shipped resources meanwhile and is set back after the battle has been destroyed.
TEST(ViewBattleTest, EveryLayerViewEntityIsInTheGridOrVisibleNeverBoth) {
    IPFileMgr files;
    const std::string savedRoot = FileMgr::getRoot();
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    // Without the environment variable the resources are looked for under the current directory.
    FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
    {
        BotBattleOptions options;
        options.seed = 5;
        options.players = 4;
        options.levelIndex = 11;
        BotBattle battle(options);
        testing::internal::CaptureStdout();
        // The steps depend on each other, and && stops at the first that fails, whose error is
        // then printed.
        const bool ready = battle.prepare() && battle.postMatchStart() && battle.loadLevel() && battle.startMatch();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ready) << battle.result().error;
        ViewSystem* views = battle.engine().getWorld().m_viewSystem;
        const float width = static_cast<float>(battle.level()->getWidth());
        const float height = static_cast<float>(battle.level()->getHeight());
        size_t mostVisible = 0, mostParked = 0, checked = 0;
        for (int frame = 0; frame < 900; ++frame) {
            // Across the level and back, a little further than its edges, drifting up.
            const float phase = static_cast<float>(frame % 300) / 300.0f;
            // A triangle wave: frame 0 gives 0, frame 75 gives 0.5, frame 150 gives 1 and frame
            // 225 is back at 0.5. So x runs from -5 to width + 5 and back three times.
            const float sweep = phase < 0.5f ? phase * 2.0f : 2.0f - phase * 2.0f;
            battle.engine().getCamera().setPosition({-5.0f + sweep * (width + 10.0f), height * static_cast<float>(frame) / 900.0f});
            testing::internal::CaptureStdout();
            battle.step();
            testing::internal::GetCapturedStdout();
            size_t visible = 0, parked = 0;
            for (Entity* e : views->getLayerViewFilter()->getEntities()) {
                const bool inGrid = views->isInGrid(e);
                const bool tagged = e->hasTag(kTagDisplayCulled);
                // Comparing two booleans for inequality also catches an entity that is in neither
                // place.
                ASSERT_NE(inGrid, tagged) << "frame " << frame << " template " << e->getGDHash();
                visible += tagged ? 1 : 0;
                parked += inGrid ? 1 : 0;
                ++checked;
            }
            // Only an upper bound: a visible entity need not have an entry in the draw list.
            EXPECT_LE(views->getDrawList().size(), visible) << "frame " << frame;
            mostVisible = std::max(mostVisible, visible);
            mostParked = std::max(mostParked, parked);
        }
        // Without these totals the test would pass on an empty filter or on a camera that never
        // culled anything.
        EXPECT_GT(mostVisible, 0u);
        EXPECT_GT(mostParked, 0u);
        EXPECT_GT(checked, 900u);
    }
    FileMgr::setRoot(savedRoot.c_str());
}

} // namespace
