// A battle frame end to end, headless with validation on: a test state plays a shipped 4-player
// battle level with 4 bots for 60 frames, their bodies made, animated and placed by the skinned
// objects, and paints it through the game engine's display over the 3D host. The picture shows
// each title character's colour where the scene camera projects its position, the ground under
// the corridors, dots along them, and the skin's dark background outside the level.

#include "engine/app/GameState.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/level/Level.h"
#include "game/world/LevelLayout.h"
#include "game/presentation/Display.h"
#include "game/presentation/PresentationSystems.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameWorld.h"
#include "game/root/battle/BotBattle.h"
#include "game/world/CubeSkinSetting.h"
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

constexpr int kFrames = 60;

struct Seen {
    int32_t player;
    float x, y;
};

// What the last painted frame showed.
Camera3D g_camera;
std::vector<Seen> g_characters;
std::vector<Seen> g_dots;
std::vector<Seen> g_grounds;
int32_t g_levelWidth = 0, g_levelHeight = 0;
int32_t g_bodies = 0;
bool g_started = false;
std::string g_error;

class BattleState : public GulperTest::BattleShellState {
public:
    BattleState() : BattleShellState(5, g_started, g_error) {}

private:
    // Arena "0" (21 x 21): short enough that the players' cards along the bottom of the screen
    // leave its two lower spawn corners in sight.
    int32_t levelIndex() const override { return 0; }
    // The totem skin, whose ground and background are dark.
    void beforeLoad() override { currentCubeSkinSetting() = CubeSkinSetting{1, 0}; }

    void record(GameEngine& engine) override {
        GameWorld& world = engine.getWorld();
        g_camera = *world.m_display3DSystem->getSceneCamera();
        g_levelWidth = engine.getLevel() ? engine.getLevel()->getWidth() : 0;
        g_levelHeight = engine.getLevel() ? engine.getLevel()->getHeight() : 0;
        g_characters.clear();
        g_dots.clear();
        g_grounds.clear();
        g_bodies = 0;
        static const uint32_t kDot = HashedName("GulpDot").value;
        for (Entity* e : world.m_skinned3DObjectSystem->getFilter()->getEntities()) {
            ++g_bodies;
            const TransformCpt* t = e->getComponent<TransformCpt>();
            if (!t) continue;
            if (const GulperCpt* g = e->getComponent<GulperCpt>()) {
                g_characters.push_back({g->playerIndex, t->position.x, t->position.y});
            } else if (e->getGDHash() == kDot) {
                g_dots.push_back({-1, t->position.x, t->position.y});
            } else if (e->hasTag(kTagGround)) {
                g_grounds.push_back({-1, t->position.x, t->position.y});
            }
        }
    }
};

using BattleApplication = GulperTest::BattleShellApplication<BattleState>;

// The title characters' colours by player (1 yellow, 2 green, 3 pink, 4 blue), lit or in shade.
bool characterColour(int32_t player, int r, int g, int b) {
    switch (player) {
    case 0: return r > 90 && g > 70 && r > b + 50 && g > b + 40;
    case 1: return g > r + 30 && g > b + 30;
    case 2: return r > g + 40 && b > g + 15;
    case 3: return b > r + 40 && b > g + 10;
    default: return false;
    }
}

} // namespace

TEST(BattleBodies, CharactersGroundAndDotsWhereTheCameraSeesThem) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image =
        KestoTest::runShellScreenshot(true, "3d", "battle_bodies.png", std::to_string(kFrames).c_str(), services,
                                      []() -> GAMEApplication* { return new BattleApplication(); });
    currentCubeSkinSetting() = CubeSkinSetting();
    ASSERT_TRUE(g_started) << g_error;
    ASSERT_GT(image.width, 0u);
    EXPECT_GT(g_bodies, 100) << "the level's bodies are in the filter";
    ASSERT_EQ(g_characters.size(), 4u);
    const auto at = [](float x, float y, float z) { return KestoTest::project(g_camera, x, y, z); };
    const int radius = int(image.height / 60) + 2;
    for (const Seen& c : g_characters) {
        const KestoTest::ScreenPoint p = at(c.x, c.y, 0.5f);
        EXPECT_TRUE(KestoTest::anyNear(image, p, radius, [&](int r, int g, int b) { return characterColour(c.player, r, g, b); }))
            << "player " << c.player << " at (" << c.x << ", " << c.y << ") seen at " << p.fx << ", " << p.fy;
    }
    // Ground: not the clear colour at the centre of ground cells away from everything else.
    ASSERT_FALSE(g_grounds.empty());
    int groundSeen = 0, groundChecked = 0;
    for (size_t i = 0; i < g_grounds.size(); i += std::max<size_t>(1, g_grounds.size() / 40)) {
        ++groundChecked;
        const KestoTest::ScreenPoint p = at(g_grounds[i].x, g_grounds[i].y, 0.0f);
        groundSeen += KestoTest::anyNear(image, p, 1, [](int r, int g, int b) { return r + g + b > 20 && b >= r; }) ? 1 : 0;
    }
    EXPECT_GT(groundSeen * 10, groundChecked * 8) << groundSeen << " of " << groundChecked;
    // Dots: bright near their points.
    ASSERT_FALSE(g_dots.empty());
    int dotsSeen = 0, dotsChecked = 0;
    for (size_t i = 0; i < g_dots.size(); i += std::max<size_t>(1, g_dots.size() / 40)) {
        ++dotsChecked;
        dotsSeen += KestoTest::anyNear(image, at(g_dots[i].x, g_dots[i].y, 0.3f), radius / 2 + 1,
                                       [](int r, int g, int b) { return r > 150 && g > 130 && b > 100; })
                        ? 1
                        : 0;
    }
    EXPECT_GT(dotsSeen * 10, dotsChecked * 7) << dotsSeen << " of " << dotsChecked;
    // Outside the level, beside it (the HUD covers the screen's top and bottom): the skin's
    // background, dark, and not the ground.
    const float middle = float(g_levelHeight) * 0.5f;
    for (const auto& [x, y] : {std::pair<float, float>{-2.0f, middle}, {float(g_levelWidth) + 2.0f, middle}}) {
        const KestoTest::ScreenPoint p = at(x, y, 0.0f);
        ASSERT_TRUE(p.fx >= 0.0f && p.fx < 1.0f && p.fy >= 0.0f && p.fy < 1.0f) << "in the picture: " << x << ", " << y;
        const unsigned char* c = image.at(p.fx, p.fy);
        EXPECT_LE(int(c[0]) + int(c[1]) + int(c[2]), 150) << "outside the level at " << x << ", " << y;
        EXPECT_FALSE(c[0] == 58 && c[1] == 0 && c[2] == 97) << "outside the level at " << x << ", " << y;
    }
    const unsigned char* corner = image.at(0.01f, 0.99f);
    EXPECT_LE(int(corner[0]) + int(corner[1]) + int(corner[2]), 150) << "the bottom left corner";
}
