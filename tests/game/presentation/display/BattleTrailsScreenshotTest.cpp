// Trails in a battle frame end to end, headless with validation on: a test state plays a shipped
// 4-player battle level with 4 bots for 90 frames and paints it through the game engine's display.
// Behind every moving title character the picture shows its trail in its player colour, between
// the 3D scene and the view entities.

#include "engine/app/GameState.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/level/Level.h"
#include "game/world/LevelLayout.h"
#include "game/presentation/Display.h"
#include "game/presentation/PresentationSystems.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameWorld.h"
#include "game/hud/GameUI.h"
#include "game/root/battle/BotBattle.h"
#include "game/root/GameEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include "support/BasicProgramServices.h"
#include "support/BattleShellState.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int kFrames = 90;

struct Seen {
    int32_t player;
    float x, y;
    // Direction of travel, and whether the trail has a segment in it.
    float dx, dy;
    bool laid;
};

// What the last painted frame showed.
Camera3D g_camera;
std::vector<Seen> g_characters;
bool g_started = false;
std::string g_error;

class BattleState : public GulperTest::BattleShellState {
public:
    BattleState() : BattleShellState(5, g_started, g_error) {}

private:
    // The shell loads the game's drawables, so the 3-2-1 countdown would hold the bots for six
    // seconds: the frames here start where it has played.
    void afterStart(BotBattle& battle) override {
        if (GameUI* ui = battle.engine().getGameUI()) ui->setGameRunning(true);
    }

    void record(GameEngine& engine) override {
        GameWorld& world = engine.getWorld();
        g_camera = *world.m_display3DSystem->getSceneCamera();
        g_characters.clear();
        for (Entity* e : world.m_gulperTrailSystem->getFilter()->getEntities()) {
            const TransformCpt* t = e->getComponent<TransformCpt>();
            const GulperCpt* g = e->getComponent<GulperCpt>();
            const DirectionCpt* d = e->getComponent<DirectionCpt>();
            const GulperTrailCpt* trail = e->getComponent<GulperTrailCpt>();
            if (!t || !g || !d || !trail) continue;
            const bool laid = !trail->segments.empty() && trail->segments.back().angle == trail->angle;
            g_characters.push_back({g->playerIndex, t->position.x, t->position.y, d->motion.x, d->motion.y, laid});
        }
    }
};

using BattleApplication = GulperTest::BattleShellApplication<BattleState>;

// The trail colours by player (yellow, green, pink, blue) over the dark ground.
bool trailColour(int32_t player, int r, int g, int b) {
    switch (player) {
    case 0: return r > 90 && g > 60 && r > b + 50 && g > b + 30;
    case 1: return g > r + 30 && g > b + 30;
    case 2: return r > g + 40 && b > g + 15;
    case 3: return b > r + 40 && g > r + 20;
    default: return false;
    }
}

} // namespace

TEST(BattleTrails, EveryMovingTitleCharacterHasItsTrailBehindIt) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image =
        KestoTest::runShellScreenshot(true, "3d", "battle_trails.png", std::to_string(kFrames).c_str(), services,
                                      []() -> GAMEApplication* { return new BattleApplication(); });
    ASSERT_TRUE(g_started) << g_error;
    ASSERT_GT(image.width, 0u);
    ASSERT_EQ(g_characters.size(), 4u);
    const int radius = int(image.height / 120) + 1;
    int moving = 0;
    for (const Seen& c : g_characters) {
        if ((c.dx == 0.0f && c.dy == 0.0f) || !c.laid) continue;
        ++moving;
        // Behind the body, where only the trail is drawn.
        const KestoTest::ScreenPoint p = KestoTest::project(g_camera, c.x - 0.75f * c.dx, c.y - 0.75f * c.dy, 0.01f);
        EXPECT_TRUE(KestoTest::anyNear(image, p, radius, [&](int r, int g, int b) { return trailColour(c.player, r, g, b); }))
            << "player " << c.player << " at (" << c.x << ", " << c.y << ") heading (" << c.dx << ", " << c.dy
            << "), trail looked for at " << p.fx << ", " << p.fy;
    }
    EXPECT_GE(moving, 2) << "the bots run";
}
