// The view system's per-frame work on a 100 x 100 level holding 10,000 decorations (one per cell,
// foreground and background alternating) and 50 gameplay movers that cross it, seen on a
// 1920 x 1080 screen at zoom 51 (about 38 x 21 cells): the grid update, culling and sort of one
// frame with the camera standing and with the camera panning, and beside them the sort of the
// visible set alone. The level camera frames the whole level when it loads; the bench brings it
// close again (as a battle's close-up does), so that most of the level lies outside the view, and
// prints how many entities were culled (parked in the grid, off screen) and how many are visible.
#include "tests/support/GameTestWorld.h"

#include "engine/core/device/DeviceMgr.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/Camera.h"
#include "game/world/WorldComponents.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Kesto;

namespace {

constexpr int32_t kSide = 100;
constexpr int kMovers = 50;

class FullHdDevice : public DeviceMgr {
public:
    FullHdDevice() {
        setLandscape(true);
        setPhysicalSizeCurrent(1920, 1080);
    }
};

struct DecoratedLevel {
    DecoratedLevel() : level(kSide, kSide) {
        game.makeLayout("bg");
        game.makeLayout("CameraModifier");
        for (const char* name : {"deco_a", "deco_b", "deco_c", "mover"}) {
            Entity* prototype = game.makeLayout(name);
            prototype->addComponent<TransformCpt>(nullptr, false);
            prototype->addComponent<ViewLayerCpt>(nullptr, false);
            prototype->addComponent<ViewBoundingBoxCpt>(nullptr, false)->box = AARectangle(-0.5f, -0.5f, 0.5f, 0.5f);
        }
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
        game.engine->startLevel();
        views = game.world().m_viewSystem;
        const char* decorations[] = {"deco_a", "deco_b", "deco_c"};
        for (int32_t row = 0; row < kSide; ++row) {
            for (int32_t column = 0; column < kSide; ++column) {
                const int32_t i = row * kSide + column;
                Entity* e = game.spawnActive(decorations[i % 3], static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
                e->getComponent<ViewLayerCpt>()->layerType = (i % 2) ? DECO_FG : DECO_BG;
            }
        }
        for (int i = 0; i < kMovers; ++i) {
            Entity* e = game.spawnActive("mover", static_cast<float>(i * 2) + 0.5f, static_cast<float>((i * 37) % kSide) + 0.5f);
            movers.push_back(e->getComponent<TransformCpt>());
            velocities.push_back(Vector2(i % 2 ? 0.1f : -0.1f, i % 3 ? 0.07f : -0.07f));
        }
        // The loaded level is framed whole; the close view leaves most of it out.
        camera().setZoom(Game::Camera::kDefaultZoom);
        camera().setPosition(Vector2(50.0f, 50.0f));
        frame();
    }
    ~DecoratedLevel() { game.engine->unloadLevel(); }

    Game::Camera& camera() { return game.engine->getCamera(); }
    void moveMovers() {
        for (size_t i = 0; i < movers.size(); ++i) {
            TransformCpt* t = movers[i];
            t->previousPosition = t->position;
            Vector2 p = t->position + velocities[i];
            if (p.x < 0.5f || p.x > kSide - 0.5f) velocities[i].x = -velocities[i].x;
            if (p.y < 0.5f || p.y > kSide - 0.5f) velocities[i].y = -velocities[i].y;
            t->position = p;
        }
    }
    void frame() {
        views->updateQuadTree();
        views->culling();
        views->sort();
    }

    FullHdDevice device;
    KestoTest::GameTestWorld game;
    KestoTest::TestLevel level;
    ViewSystem* views = nullptr;
    std::vector<TransformCpt*> movers;
    std::vector<Vector2> velocities;
};

void report(benchmark::State& state, DecoratedLevel& scene) {
    state.counters["visible"] = static_cast<double>(scene.views->getDrawList().size());
    state.counters["culled"] = static_cast<double>(scene.views->getGridCount());
}

void BM_ViewFrameCameraStanding(benchmark::State& state) {
    DecoratedLevel scene;
    for (auto _ : state) {
        scene.moveMovers();
        scene.frame();
    }
    report(state, scene);
}
BENCHMARK(BM_ViewFrameCameraStanding)->Unit(benchmark::kMicrosecond);

void BM_ViewFrameCameraPanning(benchmark::State& state) {
    DecoratedLevel scene;
    float direction = 0.25f;
    for (auto _ : state) {
        // A quarter cell per frame, back and forth between the level's sides.
        const Vector2 at(scene.camera().getPosition().x + direction, 50.0f);
        scene.camera().setPosition(at);
        if (at.x >= 80.0f || at.x <= 20.0f) direction = -direction;
        scene.moveMovers();
        scene.frame();
    }
    report(state, scene);
}
BENCHMARK(BM_ViewFrameCameraPanning)->Unit(benchmark::kMicrosecond);

void BM_SortOfTheVisibleSetAlone(benchmark::State& state) {
    DecoratedLevel scene;
    for (auto _ : state) scene.views->sort();
    report(state, scene);
}
BENCHMARK(BM_SortOfTheVisibleSetAlone)->Unit(benchmark::kMicrosecond);

} // namespace
