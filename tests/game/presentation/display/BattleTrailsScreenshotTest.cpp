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
#include "game/rules/battle/BotBattle.h"
#include "game/world/GameEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include "support/BasicProgramServices.h"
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
// Sprite units per world unit of the 2D camera: small enough for the level to be seen whole.
constexpr float kZoom = 20.0f;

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

class BattleState : public GameState {
public:
    ~BattleState() override {
        m_battle.reset();
        m_host.unload();
    }

    void paintState(Graphic* graphic) override {
        if (!m_battle && !setUp()) return;
        // The whole level in the 2D camera's view, so that every actor stays active.
        m_battle->engine().getCamera().setZoom(kZoom);
        m_battle->step();
        m_host.setFrameStepMs(16);
        m_host.update(16);
        GameEngine& engine = m_battle->engine();
        engine.paint(graphic);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);
        record(engine);
    }

    bool setUp() {
        ScenePresets::resetAll();
        m_host.load();
        BotBattleOptions options;
        options.seed = 5;
        options.players = 4;
        options.levelIndex = 11;
        m_battle = std::make_unique<BotBattle>(options);
        g_started = m_battle->prepare() && m_battle->postMatchStart() && m_battle->loadLevel() && m_battle->startMatch();
        g_error = m_battle->result().error;
        if (!g_started) return false;
        // The shell loads the game's drawables, so the 3-2-1 countdown would hold the bots for
        // six seconds: the frames here start where it has played.
        if (GameUI* ui = m_battle->engine().getGameUI()) ui->setGameRunning(true);
        m_battle->engine().getDisplay().createRenderStates();
        return true;
    }

    static void record(GameEngine& engine) {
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

private:
    Scene3DHost m_host;
    std::unique_ptr<BotBattle> m_battle;
};

class BattleApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new BattleState() : GAMEApplication::createState(kind); }
};

// Whether some pixel within the radius (in pixels) of the point passes the test.
template <class Test>
bool anyNear(const KestoTest::ShotImage& image, KestoTest::ScreenPoint p, int radius, Test test) {
    const int cx = int(p.fx * float(image.width)), cy = int(p.fy * float(image.height));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) continue;
            const unsigned char* c = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
            if (test(int(c[0]), int(c[1]), int(c[2]))) return true;
        }
    return false;
}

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
        EXPECT_TRUE(anyNear(image, p, radius, [&](int r, int g, int b) { return trailColour(c.player, r, g, b); }))
            << "player " << c.player << " at (" << c.x << ", " << c.y << ") heading (" << c.dx << ", " << c.dy
            << "), trail looked for at " << p.fx << ", " << p.fy;
    }
    EXPECT_GE(moving, 2) << "the bots run";
}
