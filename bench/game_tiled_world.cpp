// A 28 x 31 level (a wall tile on the border and on every other cell of the inner grid, a dot
// actor with a box on every open cell) seen through a camera that shows 14 x 8 cells, so that most
// dots are parked in the entity grid: one 5 x 5-cell area query over every stage (active actors,
// parked actors, tiles), and one tile culling and actor activation pass as the camera pans.
#include "tests/support/GameTestWorld.h"

#include "engine/core/device/DeviceMgr.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/world/EntityAreaQuery.h"
#include "game/world/TiledWorld.h"

#include <benchmark/benchmark.h>

using namespace Kesto;

namespace {

constexpr int32_t kWidth = 28;
constexpr int32_t kHeight = 31;

// The 1280 x 720 screen the camera is set up for.
class DesignScreenDevice : public DeviceMgr {
public:
    DesignScreenDevice() {
        setLandscape(true);
        setPhysicalSizeCurrent(1280, 720);
    }
};

struct PannedLevel {
    PannedLevel() : level(kWidth, kHeight) {
        game.makeLayout("bg");
        game.makeLayout("CameraModifier");
        Entity* wall = game.makePrototype("wall");
        wall->addTag(kTagTile, false);
        wall->addComponent<TransformCpt>(nullptr, false);
        Entity* dot = game.makePrototype("dot");
        dot->addComponent<TransformCpt>(nullptr, false);
        dot->addComponent<BoundingBoxCpt>(nullptr, false)->box = AARectangle(-0.25f, -0.25f, 0.25f, 0.25f);
        dot->addComponent<CullingCpt>(nullptr, false)->box = AARectangle(-0.25f, -0.25f, 0.25f, 0.25f);
        const size_t walls = level.addLayer(LevelLayout::kLayerBG);
        const size_t actors = level.addLayer(LevelLayout::kLayerLD);
        for (int32_t row = 0; row < kHeight; ++row) {
            for (int32_t column = 0; column < kWidth; ++column) {
                const bool border = row == 0 || column == 0 || row == kHeight - 1 || column == kWidth - 1;
                if (border || (row % 2 == 0 && column % 2 == 0)) level.set(walls, column, row, wall);
                else level.set(actors, column, row, dot);
            }
        }
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
        game.engine->getCamera().setZoom(100.0f);
        game.engine->getCamera().setPosition(Vector2(7.0f, 15.5f));
        game.engine->getTiledWorld()->computeVisibleRect();
        game.engine->startLevel();
        pass();
    }
    ~PannedLevel() { game.engine->unloadLevel(); }

    void pass() {
        game.engine->getTiledWorld()->updateCulling();
        game.engine->desactivateActors();
        game.engine->activateActors();
    }

    DesignScreenDevice device;
    KestoTest::GameTestWorld game;
    KestoTest::TestLevel level;
};

void BM_AreaQuery5x5(benchmark::State& state) {
    PannedLevel panned;
    int32_t step = 0;
    size_t found = 0;
    for (auto _ : state) {
        // The query's corner walks the level: a quarter of the queries overlap the active area.
        const float x = static_cast<float>(step % (kWidth - 5)) + 0.5f;
        const float y = static_cast<float>((step / (kWidth - 5)) % (kHeight - 5)) + 0.5f;
        ++step;
        for (EntityAreaQuery q = EntityAreaQuery::begin(AARectangle(x, y, x + 5.0f, y + 5.0f), false); !q.isDone(); q.next()) {
            benchmark::DoNotOptimize(q.current());
            ++found;
        }
    }
    state.counters["entities/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["active"] = static_cast<double>(panned.game.engine->getActiveActors().size());
    state.counters["parked"] = static_cast<double>(panned.game.engine->getActorGrid().size());
}
BENCHMARK(BM_AreaQuery5x5);

void BM_CullingAndActivationPass(benchmark::State& state) {
    PannedLevel panned;
    Game::Camera& camera = panned.game.engine->getCamera();
    float direction = 0.25f;
    for (auto _ : state) {
        // A quarter cell per frame, back and forth across the level.
        const Vector2 at(camera.getPosition().x + direction, camera.getPosition().y);
        camera.setPosition(at);
        if (at.x >= static_cast<float>(kWidth) - 7.0f || at.x <= 7.0f) direction = -direction;
        panned.pass();
    }
    state.counters["active"] = static_cast<double>(panned.game.engine->getActiveActors().size());
    state.counters["parked"] = static_cast<double>(panned.game.engine->getActorGrid().size());
}
BENCHMARK(BM_CullingAndActivationPass);

} // namespace
