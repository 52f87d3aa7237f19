// The jelly maze through seeded battles of four bots on a shipped level with 2 x 2 wall blocks, whose
// cubes the wall builder raises: the start-of-level wave raises the cubes in the order its front
// reaches them (the heights written into the bodies' world matrices follow, cube by cube), and
// every cube it passed takes its skin colour and settles at its rest height; an air strike's
// explosion plays its "airStrike" envelope on the cubes of its wave, which then leave their rest.

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/files/FileMgr.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/root/battle/BotBattle.h"
#include "game/rules/powers/PowerServices.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/root/GameEngine.h"
#include "game/world/GameTags.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr uint32_t kSeed = 7;

class JellyBattleTest : public testing::Test {
protected:
    void SetUp() override {
        saved = FileMgr::getRoot();
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
    }
    void TearDown() override { FileMgr::setRoot(saved.c_str()); }

    static BotBattleOptions options(bool airStrikesOnly) {
        BotBattleOptions o;
        o.seed = kSeed;
        o.players = 4;
        // Level "H": 25 x 25 cells with 2 x 2 blocks of walls.
        o.levelIndex = 8;
        o.durationMs = 60000;
        // Only air strikes, or no power at all (so that no other wave moves the cubes).
        for (int id = 0; id < 4; ++id) {
            o.powerUps[id] = airStrikesOnly && id == PowerType::kAirStrike ? 1 : 0;
            o.powerDowns[id] = 0;
        }
        return o;
    }
    bool start(BotBattle& battle) {
        testing::internal::CaptureStdout();
        const bool ready = battle.prepare() && battle.postMatchStart() && battle.loadLevel() && battle.startMatch();
        log = testing::internal::GetCapturedStdout();
        return ready;
    }
    static void step(BotBattle& battle) {
        testing::internal::CaptureStdout();
        battle.step();
        testing::internal::GetCapturedStdout();
    }

    std::string saved;
    std::string log;
    IPFileMgr files;
};

TEST_F(JellyBattleTest, CubeHeightsFollowTheStartWaveCubeByCube) {
    BotBattle battle(options(false));
    ASSERT_TRUE(start(battle)) << battle.result().error;
    GameWorld& world = battle.engine().getWorld();
    const std::vector<Entity*> cubes = world.m_cubeJellySystem->getCubes();
    ASSERT_GE(cubes.size(), 12u) << log;
    const std::vector<Entity*> waves = world.m_jellyStartLevelSystem->getFilter()->getEntities();
    ASSERT_EQ(waves.size(), 1u);
    Entity* wave = waves[0];
    const Vector2 centre = wave->getComponent<JellyStartLevelFXCpt>()->centre;
    const float initial = cubes[0]->getComponent<CubeJellyCpt>()->height;

    int frames = 0, growing = 0;
    while (frames < 600) {
        step(battle);
        ++frames;
        const JellyStartLevelFXCpt* front = wave->getComponent<JellyStartLevelFXCpt>();
        const float radius = front ? front->radius : INFINITY;
        if (front && front->radius > 0.0f) ++growing;
        for (Entity* e : cubes) {
            const CubeJellyCpt& cube = *e->getComponent<CubeJellyCpt>();
            const Vector2 p = e->getComponent<TransformCpt>()->position;
            const float d2 = (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y);
            const bool reached = d2 <= radius * radius;
            if (!reached) {
                ASSERT_EQ(cube.height, initial) << "a cube rose before the front reached it, frame " << frames;
                ASSERT_EQ(e->getComponent<JellyBounceCpt>(), nullptr);
            }
            // What the body draws is the cube's height.
            const Skinned3DObjectCpt& body = *e->getComponent<Skinned3DObjectCpt>();
            ASSERT_NEAR(body.getWorldMatrix().m[10], cube.height * body.scale[2], 1e-5f) << "frame " << frames;
        }
        if (!front) break;
    }
    ASSERT_EQ(wave->getComponent<JellyStartLevelFXCpt>(), nullptr) << "the wave never ended";
    EXPECT_GT(growing, 5) << "the front grew over several frames";
    // Every cube the front passed takes its skin colour; once its envelopes are over it stands at
    // its rest height (the heart beats of the match keep bouncing some of them).
    for (int i = 0; i < 120; ++i) step(battle);
    size_t settled = 0;
    for (Entity* e : cubes) {
        const Vector2 p = e->getComponent<TransformCpt>()->position;
        if (p.x == centre.x && p.y == centre.y) continue; // never passed
        const CubeJellyCpt& cube = *e->getComponent<CubeJellyCpt>();
        for (int c = 0; c < 3; ++c) EXPECT_EQ(cube.colour[c], cube.baseColour[c]);
        const JellyBounceCpt* bounce = e->getComponent<JellyBounceCpt>();
        if (bounce && !bounce->active.empty()) continue;
        ++settled;
        EXPECT_FLOAT_EQ(cube.height, cube.restHeight);
    }
    EXPECT_GT(settled, 0u);
}

TEST_F(JellyBattleTest, AnAirStrikePlaysItsBounceOnTheCubesOfItsWave) {
    BotBattleOptions o = options(true);
    BotBattle battle(o);
    ASSERT_TRUE(start(battle)) << battle.result().error;
    GameWorld& world = battle.engine().getWorld();
    const std::vector<Entity*> cubes = world.m_cubeJellySystem->getCubes();
    ASSERT_GE(cubes.size(), 12u) << log;
    const uint32_t airStrike = HashedName("airStrike").value;
    // The battle's own power services.
    auto running = battle.engine().run();
    std::vector<std::pair<Entity*, uint32_t>>& played = PowerServices::get().jellyBounces;
    played.clear();
    // Frames until the first strike's wave has reached cubes.
    int frames = 0;
    while (played.empty() && frames < 60000 / int(o.frameMs) && battle.result().endGameEvents == 0) {
        step(battle);
        ++frames;
    }
    ASSERT_FALSE(played.empty()) << "no air strike's wave reached a cube in " << frames << " frames";
    std::vector<Entity*> struck;
    for (const auto& [cube, name] : played) {
        EXPECT_EQ(name, airStrike);
        ASSERT_NE(std::find(cubes.begin(), cubes.end(), cube), cubes.end()) << "a bounce on something other than a maze cube";
        const JellyBounceCpt* bounce = cube->getComponent<JellyBounceCpt>();
        ASSERT_NE(bounce, nullptr);
        bool playing = false;
        for (size_t i = 0; i < bounce->active.size(); ++i)
            playing = playing || (bounce->active[i].desc && bounce->active[i].desc->nameHash == airStrike);
        EXPECT_TRUE(playing) << "the cube plays the envelope it was given";
        struck.push_back(cube);
    }
    // The envelope dips the cubes below their rest height (its middle factor is under 1).
    bool moved = false;
    for (int i = 0; i < 10 && !moved; ++i) {
        step(battle);
        for (Entity* cube : struck) {
            const CubeJellyCpt& jelly = *cube->getComponent<CubeJellyCpt>();
            moved = moved || jelly.height < jelly.restHeight - 1e-3f;
        }
    }
    EXPECT_TRUE(moved) << "the struck cubes stayed at rest";
}

// Every wall of a shipped arena shows: each wall cell lies under a cube the wall builder raised (a
// small cube covers the 2 x 2 cells around its vertex, a large one its 3 x 3 block), on the first
// arena, "K" and the last one.
TEST_F(JellyBattleTest, EveryWallCellOfAShippedArenaLiesUnderACube) {
    for (const int32_t levelIndex : {0, 11, 21}) {
        SCOPED_TRACE(levelIndex);
        BotBattleOptions o = options(false);
        o.levelIndex = levelIndex;
        BotBattle battle(o);
        ASSERT_TRUE(start(battle)) << battle.result().error;
        TiledWorld* tiles = battle.engine().getTiledWorld();
        ASSERT_NE(tiles, nullptr);
        const int32_t width = tiles->getWidth(), height = tiles->getHeight();
        std::vector<int> covered(static_cast<size_t>(width * height), 0);
        const std::vector<Entity*> cubes = battle.engine().getWorld().m_cubeJellySystem->getCubes();
        for (Entity* cube : cubes) {
            const Vector2 p = cube->getComponent<TransformCpt>()->position;
            const bool large = std::abs(p.x - std::round(p.x)) > 0.25f;
            const int32_t size = large ? 3 : 2;
            const int32_t c0 = static_cast<int32_t>(std::lround(p.x - static_cast<float>(size) / 2.0f));
            const int32_t r0 = static_cast<int32_t>(std::lround(p.y - static_cast<float>(size) / 2.0f));
            for (int32_t r = r0; r < r0 + size; ++r) {
                for (int32_t c = c0; c < c0 + size; ++c) {
                    ASSERT_TRUE(c >= 0 && r >= 0 && c < width && r < height) << "a cube beyond the grid";
                    const Entity* tile = tiles->getTile(c, r);
                    ASSERT_TRUE(tile && tile->hasTag(kTagBlock2D)) << "a cube over the floor at (" << c << ", " << r << ")";
                    ++covered[static_cast<size_t>(r * width + c)];
                }
            }
        }
        int32_t walls = 0;
        for (int32_t r = 0; r < height; ++r) {
            for (int32_t c = 0; c < width; ++c) {
                const Entity* tile = tiles->getTile(c, r);
                if (!tile || !tile->hasTag(kTagBlock2D)) continue;
                ++walls;
                EXPECT_GT(covered[static_cast<size_t>(r * width + c)], 0) << "no cube over the wall at (" << c << ", " << r << ")";
            }
        }
        EXPECT_GT(walls, 0);
        EXPECT_GT(cubes.size(), 0u);
    }
}

} // namespace
