// One frame of the game world: the 72 systems of the game in their 78 named steps over a world of
// 2,000 entities (1,500 moving actors, 400 tiles, 50 parents each with one child), the game
// running; microseconds per frame.
#include "tests/support/GameTestWorld.h"
#include "game/root/GameWorld.h"

#include <benchmark/benchmark.h>

using namespace Kesto;

namespace {

void BM_GameWorldFrame(benchmark::State& state) {
    KestoTest::GameTestWorld game;
    game.startPlay();
    game.makeLayout("actor")->addComponent<TransformCpt>(nullptr, false);
    game.makeLayout("child")->addComponent<TransformCpt>(nullptr, false);
    std::vector<Entity*> movers;
    for (int i = 0; i < 1500; ++i) movers.push_back(game.spawnActive("actor", float(i % 40) + 0.5f, float(i / 40) + 0.5f));
    for (int i = 0; i < 400; ++i) game.spawnActive("actor", float(i % 20), float(i / 20))->addTag(kTagTile, true);
    for (int i = 0; i < 50; ++i) {
        Entity* parent = game.spawnActive("actor", float(i), 50.0f);
        game.world().m_childTransformSystem->createChild(parent, HashedName("child").value);
    }
    game.frame();
    game.engine->activateSpawnedActors();
    if (game.world().getEntityMgr().getLiveCount() != 2000) state.SkipWithError("expected 2,000 entities");
    for (auto _ : state) {
        for (Entity* e : movers) e->getComponent<TransformCpt>()->position.x += 0.01f;
        game.frame();
    }
    state.counters["entities"] = static_cast<double>(game.world().getEntityMgr().getLiveCount());
    state.counters["systems"] = static_cast<double>(game.world().getScheduler().getSystems().size() - 1);
}
BENCHMARK(BM_GameWorldFrame)->Unit(benchmark::kMicrosecond);

} // namespace
