// The jelly maze through a seeded battle of four bots on a shipped level: the start-of-level wave
// raises the cubes in the order its front reaches them (the heights written into the bodies'
// world matrices follow, cube by cube), and every cube it passed takes its skin colour and settles
// at its rest height.

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/files/FileMgr.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/rules/battle/BotBattle.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/world/GameEngine.h"
#include "game/world/TiledWorld.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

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
        o.seed = 7;
        o.players = 4;
        o.levelIndex = 11;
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
        if (ready) raiseCubes(battle.engine());
        log = testing::internal::GetCapturedStdout();
        return ready;
    }
    // The shipped level's walls are one cell thick, where the wall builder raises no cube: a jelly
    // cube of the shipped template stands on every wall tile instead, low and in the start colour,
    // as the builder leaves its cubes.
    static void raiseCubes(GameEngine& engine) {
        const TiledWorld& tiles = *engine.getTiledWorld();
        for (int32_t c = 0; c < tiles.getWidth(); ++c)
            for (int32_t r = 0; r < tiles.getHeight(); ++r) {
                const Entity* tile = tiles.getTile(c, r);
                if (!tile || tile->getGDHash() != HashedName("Wall").value) continue;
                Entity* cube = engine.getActorFactory().createActorNotify(HashedName("CubeJelly").value, true);
                if (!cube) continue;
                engine.activateActor(cube, true);
                cube->removeComponent<JellyBounceCpt>(true);
                cube->getComponent<TransformCpt>()->setPosition({float(c) + 0.5f, float(r) + 0.5f});
                CubeJellyCpt& jelly = *cube->getComponent<CubeJellyCpt>();
                jelly.height = 0.2f;
                jelly.restHeight = 1.0f + 0.1f * float((c + r) % 5);
                const float base[4] = {0.2f + 0.02f * float(c % 10), 0.5f, 0.3f + 0.05f * float(r % 10), 1.0f};
                for (int i = 0; i < 4; ++i) jelly.baseColour[i] = base[i];
            }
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
    ASSERT_GT(cubes.size(), 20u) << log;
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

} // namespace
