// A 28 x 31 battle level (walls as tiles on the border and every other cell of the inner grid,
// a dot on every open cell, four spawn cells and four ghosts): milliseconds to lay it out (and
// tear it down again), and milliseconds for one match frame on it.
#include "tests/support/GameTestWorld.h"

#include <benchmark/benchmark.h>

using namespace Kesto;

namespace {

// Times the loading of one generated level and, separately, the frames of a match played on it.
// Both benchmarks build a game world first and then a BattleLevel, whose constructor registers its
// prototypes in that world and fills the grid the engine is pointed at. Loading repeats in each
// iteration of the first benchmark but happens once, before the timed loop, in the second.
constexpr int32_t kWidth = 28;
constexpr int32_t kHeight = 31;

struct BattleLevel {
    explicit BattleLevel(KestoTest::GameTestWorld& game) : level(kWidth, kHeight) {
        game.makeLayout("bg");
        game.makeLayout("CameraModifier");
        Entity* wall = game.makePrototype("wall");
        wall->addTag(kTagTile, false);
        wall->addComponent<TransformCpt>(nullptr, false);
        wall->addComponent<CollisionCpt>(nullptr, false)->sideTypes = {1, 1, 1, 1};
        Entity* dot = game.makePrototype("dot");
        dot->addComponent<TransformCpt>(nullptr, false);
        dot->addComponent<PickableCpt>(nullptr, false);
        dot->addTag(kTagGulpDot, false);
        Entity* ghost = game.makePrototype("ghost");
        ghost->addComponent<TransformCpt>(nullptr, false);
        ghost->addComponent<GhostCpt>(nullptr, false);
        ghost->addComponent<CharacterCpt>(nullptr, false);
        Entity* gulper = game.makePrototype("gulper");
        gulper->addComponent<GulperCpt>(nullptr, false);
        const size_t walls = level.addLayer(LevelLayout::kLayerBG);
        const size_t actors = level.addLayer(LevelLayout::kLayerLD);
        for (int32_t row = 0; row < kHeight; ++row) {
            for (int32_t column = 0; column < kWidth; ++column) {
                const bool border = row == 0 || column == 0 || row == kHeight - 1 || column == kWidth - 1;
                // Inner walls need an even row and an even column, so odd rows and columns stay
                // open as corridors: (2, 2) is a wall, (2, 3) a dot. With the border that makes
                // 114 + 14 * 13 = 296 walls in 868 cells.
                if (border || (row % 2 == 0 && column % 2 == 0)) level.set(walls, column, row, wall);
                else level.set(actors, column, row, dot);
            }
        }
        // The inner corners (1, 1), (26, 1), (1, 29) and (26, 29) lie on odd rows, so none of them
        // is a wall cell.
        const int32_t corners[4][2] = {{1, 1}, {kWidth - 2, 1}, {1, kHeight - 2}, {kWidth - 2, kHeight - 2}};
        for (const auto& c : corners) level.set(actors, c[0], c[1], gulper);
        // Columns 12 to 15 of row 15, an odd row and therefore open.
        for (int32_t i = 0; i < 4; ++i) level.set(actors, 12 + i, 15, ghost);
    }
    KestoTest::TestLevel level;
};

void BM_LoadBattleLevel(benchmark::State& state) {
    KestoTest::GameTestWorld game;
    BattleLevel battle(game);
    std::atomic<int32_t> progress{0};
    for (auto _ : state) {
        game.engine->setLevel(&battle.level);
        progress = 0;
        game.engine->loadLevel(0, &progress, 0.8f);
        // Unloading has to happen before the next load but stays out of the measured time.
        state.PauseTiming();
        game.engine->unloadLevel();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadBattleLevel)->Unit(benchmark::kMillisecond);

void BM_MatchFrameOnBattleLevel(benchmark::State& state) {
    KestoTest::GameTestWorld game;
    BattleLevel battle(game);
    game.engine->setLevel(&battle.level);
    game.engine->loadLevel(0, nullptr, 1.0f);
    game.engine->startMatch();
    game.engine->start();
    // Frames continue one match, so each starts from the state the previous one left.
    for (auto _ : state) game.matchFrame();
    state.counters["entities"] = static_cast<double>(game.world().getEntityMgr().getLiveCount());
}
BENCHMARK(BM_MatchFrameOnBattleLevel)->Unit(benchmark::kMillisecond);

} // namespace
