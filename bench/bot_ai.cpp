// One decision round of the bot AI: 4 bots on a 28 x 31 maze of pillars (walls around, a wall on
// every even column of every even row), with 4 ghosts, a power-up pellet, a power-down pellet and
// 16 pickables as influence sources; every bot decides (up to four probes each). Then one frame of
// the fleeing pellet's steering among the same characters. Microseconds per round.
#include "game/characters/CharacterSystems.h"
#include "game/rules/RulesComponents.h"
#include "game/world/GameTags.h"
#include "tests/support/GameTestWorld.h"
#include "tests/support/TestMaze.h"
#include "game/root/GameWorld.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Kesto;

namespace {

std::vector<std::string> pillarMaze(int32_t width, int32_t height) {
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const bool border = r == 0 || c == 0 || r == height - 1 || c == width - 1;
            if (border || (r % 2 == 0 && c % 2 == 0)) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = '#';
        }
    }
    return rows;
}

template <class C>
Entity* source(KestoTest::GameTestWorld& game, float x, float y) {
    Entity* e = game.world().createEntity(false);
    e->addComponent<TransformCpt>()->setPosition({x, y});
    e->addComponent<C>();
    e->addTag(kTagActive, true);
    return e;
}

struct Scene {
    Scene() : maze(game, pillarMaze(28, 31)) {
        maze.defineCharacter("bot");
        const float corners[4][2] = {{1.5f, 1.5f}, {25.5f, 1.5f}, {1.5f, 28.5f}, {25.5f, 28.5f}};
        for (int32_t n = 0; n < 4; ++n) {
            Entity* e = maze.spawn("bot", corners[n][0], corners[n][1], NONE, true);
            e->addComponent<GulperAIControllerCpt>()->playerIndex = n + 1;
            bots.push_back(e);
            source<GhostCpt>(game, 13.5f + static_cast<float>(n), 15.5f);
        }
        for (int32_t i = 0; i < 16; ++i) source<PickableCpt>(game, 1.5f + static_cast<float>(i), 3.5f + static_cast<float>(i));
        source<PowerDownPelletCpt>(game, 9.5f, 9.5f);
        pellet = source<PowerUpPelletCpt>(game, 13.5f, 13.5f);
        pellet->addComponent<DirectionCpt>()->motion = Vector2(1, 0);
        pellet->addComponent<PowerUpPelletAIControllerCpt>();
        maze.start();
    }
    KestoTest::GameTestWorld game;
    KestoTest::TestMaze maze;
    std::vector<Entity*> bots;
    Entity* pellet = nullptr;
};

void BM_BotDecisionRound(benchmark::State& state) {
    Scene scene;
    GulperAIControllerSystem& ai = *scene.game.world().m_gulperAIControllerSystem;
    int64_t now = 1000;
    for (auto _ : state) {
        for (Entity* e : scene.bots) {
            GulperAIControllerCpt* bot = e->getComponent<GulperAIControllerCpt>();
            bot->lastDecisionTile = Vector2i{-1, -1};
            bot->decisionBlockerCooldown = 0;
        }
        scene.game.engine->setGameTime(now += 16);
        ai.decideAll(16);
    }
    state.counters["bots"] = static_cast<double>(scene.bots.size());
}
BENCHMARK(BM_BotDecisionRound)->Unit(benchmark::kMicrosecond);

void BM_PelletSteerFrame(benchmark::State& state) {
    Scene scene;
    PowerUpPelletAIControllerSystem& ai = *scene.game.world().m_powerUpAIControllerSystem;
    for (auto _ : state) ai.steer(16);
}
BENCHMARK(BM_PelletSteerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
