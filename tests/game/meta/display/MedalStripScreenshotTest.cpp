// The league medals through the program's shell, headless: a frame paints the medal strip laid out
// for GOLD 2 (its spacing from "MEDAL_strip_test") with the real badge models, centred at
// (W/2, H/2), and below it a row of the sixteen flat badges. The medals' colours lie at the
// slots' screen points (W/2 + (p - 7) x spacing): silver left, gold around the middle, crystal
// right; the displayed GOLD 2 is the larger medal, covering points a small one leaves to the clear
// colour; each flat badge shows its material's colour. Once on the identity axes
// (test-data/menus/medals.png), once after a battle world has been started and stopped, which
// leaves the 3D scene's mirrored axes in force: the medals stand at the same screen points.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Matrix44.h"
#include "engine/ecs/World.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/meta/Badge2DMenuSlot.h"
#include "game/meta/MedalsLeagueMenuSlots.h"
#include "game/presentation/Display3DDependency.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameEngine.h"
#include "game/root/battle/BotBattle.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace Kesto;

namespace {

constexpr float kClear[4] = {0.10f, 0.10f, 0.20f, 1.0f};
constexpr float kStripY = 0.5f;
constexpr float kBadgesY = 0.85f;
constexpr float kBadgeStep = 115.0f;
const LeagueRanking kGoldTwo(LeagueRanking::GOLD, 2);

struct Seen {
    bool afterBattle = false;
    bool battleStarted = false;
    Matrix44 axes;
    float width = 0.0f, height = 0.0f, spacing = 0.0f;
    std::vector<std::pair<int32_t, int32_t>> painted;
};
Seen g_seen;

// A battle world started, played for a few frames and stopped, as a match before the menus.
bool playABattle() {
    Scene3DHost host;
    ScenePresets::resetAll();
    host.load();
    BotBattleOptions options;
    options.seed = 5;
    options.players = 4;
    options.levelIndex = 0;
    bool started = false;
    {
        BotBattle battle(options);
        started = battle.prepare() && battle.postMatchStart() && battle.loadLevel() && battle.startMatch();
        for (int frame = 0; started && frame < 10; ++frame) {
            battle.step();
            host.update(16);
        }
    }
    host.unload();
    return started;
}

class MedalStripState : public GameState {
public:
    ~MedalStripState() override {
        if (m_strip) {
            m_strip->stop();
            m_strip->unload();
        }
        for (auto& badge : m_badges) {
            badge->stop();
            badge->unload();
        }
        m_strip.reset();
        m_badges.clear();
        m_engine.reset();
        m_pipeline.shutdown();
    }

    void paintState(Graphic* graphic) override {
        GraphicContext* context = getCurrentGraphicContext();
        ASSERT_NE(context, nullptr);
        if (!m_strip) setUp();
        m_strip->execute(16);
        graphic->pushMatrix();
        graphic->translate(g_seen.width / 2.0f, g_seen.height * kStripY, 0.0f);
        m_strip->paint(graphic);
        graphic->popMatrix();
        g_seen.painted = m_strip->getLastPainted();
        m_pipeline.updateConstantBuffers(16.0f);
        m_pipeline.paintView(RenderPipeLine::kMenu, graphic, *context, kClear);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);

        Graphic* batcher = graphic->getSpriteBatcher();
        Graphic* target = batcher ? batcher : graphic;
        if (batcher) batcher->beginPaint();
        for (size_t i = 0; i < m_badges.size(); ++i) {
            m_badges[i]->execute(16);
            target->pushState();
            target->translate(g_seen.width / 2.0f + (float(i) - 7.5f) * kBadgeStep, g_seen.height * kBadgesY, 0.0f);
            m_badges[i]->paint(target);
            target->popState();
        }
        if (batcher) batcher->endPaint();
    }

private:
    void setUp() {
        g_seen.width = float(DeviceMgr::getSingleton()->getLogicalWidth());
        g_seen.height = float(DeviceMgr::getSingleton()->getLogicalHeight());
        if (g_seen.afterBattle) g_seen.battleStarted = playABattle();
        // The menus' engine, whose registry holds the pipeline: making it sets the 3D scene's axes,
        // which a program that has run no game yet does not have, so the first picture puts the
        // identity axes back.
        m_engine = std::make_unique<GameEngine>();
        if (!g_seen.afterBattle) setWorldAxes(0, 2, 4);
        g_seen.axes = getWorldAxes();
        m_camera.setPerspective(0, 0.9f, g_seen.width / g_seen.height, 0.5f, 100.0f);
        m_camera.lookAt(Vector3{0.0f, 0.0f, 0.0f}, g_seen.axes.transformPoint(Vector3{0.0f, 0.0f, 1.0f}),
                        g_seen.axes.transformPoint(Vector3{0.0f, 1.0f, 0.0f}));
        m_camera.update();
        m_pipeline.setSceneCamera(&m_camera);
        m_pipeline.setMenuCamera(&m_camera);
        m_pipeline.init();
        Display3DDependency::enter(m_engine->getEntityWorld(), &m_pipeline);

        DrawableRepository* repository = DrawableRepository::getGlobal();
        const int32_t index = repository ? repository->findIndex(djb2Hash("MEDAL_strip_test")) : -1;
        m_strip = std::make_unique<MedalsLeagueMenuSlots>(index >= 0 ? repository->getDrawable(index) : nullptr);
        g_seen.spacing = m_strip->getSpacing();
        m_strip->setRanking(kGoldTwo);
        m_strip->load();
        m_strip->start();
        m_strip->showSlots(true, false);
        for (int32_t i = 0; i < 16; ++i) {
            auto badge = std::make_unique<Badge2DMenuSlot>();
            badge->load();
            badge->start();
            badge->setBadge(i < 15 ? MedalsLeagueMenuSlots::tableRanking(i) : LeagueRanking(LeagueRanking::LEGENDARY, 4));
            m_badges.push_back(std::move(badge));
        }
    }

    RenderPipeLine m_pipeline;
    Camera3D m_camera;
    std::unique_ptr<GameEngine> m_engine;
    std::unique_ptr<MedalsLeagueMenuSlots> m_strip;
    std::vector<std::unique_ptr<Badge2DMenuSlot>> m_badges;
};

class MedalStripApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new MedalStripState() : GAMEApplication::createState(kind);
    }
};

using ColourTest = std::function<bool(const unsigned char*)>;

// The lit models' colours: gold (1, 0.8, 0.15), silver (0.78, 0.8, 0.84), crystal (0.55, 0.9, 1).
bool isGold(const unsigned char* p) { return p[0] > 100 && p[1] > 70 && p[0] > p[2] + 60; }
bool isSilver(const unsigned char* p) {
    return p[0] > 50 && std::abs(int(p[0]) - int(p[1])) < 25 && std::abs(int(p[1]) - int(p[2])) < 35;
}
bool isCrystal(const unsigned char* p) { return p[2] > 100 && p[1] > 80 && p[2] > p[0] + 40; }
bool isClear(const unsigned char* p) {
    return std::abs(int(p[0]) - 26) <= 6 && std::abs(int(p[1]) - 26) <= 6 && std::abs(int(p[2]) - 51) <= 6;
}

// How many of the nine points of a small ring (12 logical units) around (x, y) pass the test.
int around(const KestoTest::ShotImage& shot, float x, float y, const ColourTest& test) {
    int passing = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            passing += test(shot.at((x + 12.0f * float(i)) / g_seen.width, (y + 12.0f * float(j)) / g_seen.height)) ? 1 : 0;
    return passing;
}

KestoTest::ShotImage shoot(bool afterBattle, const char* name) {
    g_seen = Seen{};
    g_seen.afterBattle = afterBattle;
    KestoTest::BasicProgramServices services;
    return KestoTest::runShellScreenshot(true, "menus", name, "3", services,
                                         []() -> GAMEApplication* { return new MedalStripApplication(); });
}

void expectMedals(const KestoTest::ShotImage& shot) {
    ASSERT_GT(shot.width, 0u);
    ASSERT_GT(g_seen.spacing, 0.0f);
    const float s = g_seen.spacing, y = g_seen.height * kStripY;
    auto xOf = [&](int32_t p) { return g_seen.width / 2.0f + float(p - 7) * s; };
    const std::vector<std::pair<int32_t, int32_t>>& painted = g_seen.painted;
    ASSERT_FALSE(painted.empty());
    EXPECT_NE(std::find(painted.begin(), painted.end(), std::make_pair(7, 26)), painted.end());
    EXPECT_NE(std::find(painted.begin(), painted.end(), std::make_pair(8, 27)), painted.end());
    struct Medal {
        int32_t p;
        ColourTest colour;
        const char* what;
    };
    for (const Medal& m : {Medal{4, isSilver, "SILVER 2"}, Medal{5, isSilver, "SILVER 3"}, Medal{6, isGold, "GOLD 1"},
                           Medal{7, isGold, "GOLD 2"}, Medal{8, isGold, "GOLD 3"}, Medal{9, isCrystal, "CRYSTAL 1"},
                           Medal{10, isCrystal, "CRYSTAL 2"}})
        EXPECT_GE(around(shot, xOf(m.p), y, m.colour), 5) << m.what << " is not at its slot's point";
    // The displayed medal is the larger one: 100 units above its centre is still gold; the same
    // distance above a small one is the clear colour.
    EXPECT_GE(around(shot, xOf(7), y - 100.0f, isGold), 5) << "the displayed medal is not larger";
    EXPECT_GE(around(shot, xOf(6), y - 100.0f, isClear), 5) << "a small medal is as large as the displayed one";
    EXPECT_GE(around(shot, xOf(8), y - 100.0f, isClear), 5) << "the next medal is as large as the displayed one";
    // Between two small medals: the clear colour.
    EXPECT_GE(around(shot, (xOf(4) + xOf(5)) / 2.0f, y, isClear), 5) << "medals run together";

    // The flat badges: the atlas colours of bronze, gold, crystal and legendary.
    const float by = g_seen.height * kBadgesY;
    auto badgeX = [&](int i) { return g_seen.width / 2.0f + (float(i) - 7.5f) * kBadgeStep; };
    const auto near = [](int r, int g, int b) {
        return [r, g, b](const unsigned char* p) {
            return std::abs(int(p[0]) - r) <= 12 && std::abs(int(p[1]) - g) <= 12 && std::abs(int(p[2]) - b) <= 12;
        };
    };
    EXPECT_GE(around(shot, badgeX(0), by, near(250, 150, 20)), 5) << "BRONZE 1's flat badge";
    EXPECT_GE(around(shot, badgeX(7), by, near(250, 220, 30)), 5) << "GOLD 2's flat badge";
    EXPECT_GE(around(shot, badgeX(10), by, near(40, 80, 230)), 5) << "CRYSTAL 2's flat badge";
    EXPECT_GE(around(shot, badgeX(15), by, near(230, 40, 40)), 5) << "LEGENDARY's flat badge";
}

} // namespace

TEST(MedalStripScreenshot, TheMedalsStandAtTheirSlotsAlsoAfterABattle) {
    const KestoTest::ShotImage fresh = shoot(false, "medals.png");
    EXPECT_EQ(g_seen.axes, Matrix44()) << "the first picture is on the identity axes";
    expectMedals(fresh);
    const std::vector<std::pair<int32_t, int32_t>> firstPainted = g_seen.painted;

    const KestoTest::ShotImage later = shoot(true, "medals_after_battle.png");
    setWorldAxes(0, 2, 4);
    ASSERT_TRUE(g_seen.battleStarted);
    EXPECT_FALSE(g_seen.axes == Matrix44()) << "the battle world left the 3D scene's axes in force";
    expectMedals(later);
    EXPECT_EQ(g_seen.painted, firstPainted);
}
