// The collision pass on a 28 x 31 level (a dot tile on every open cell): microseconds for one
// checkCollisions with 16 and with 64 title characters moving a tenth of a tile per frame, back
// and forth along their rows. Dots eaten by the pass are restored (rebuild) outside the timing
// every 32 frames, so that most frames also meet tiles.
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "game/characters/BoundingBoxSystems.h"
#include "tests/support/GameTestWorld.h"
#include "game/characters/CollisionsMgr.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int32_t kWidth = 28;
constexpr int32_t kHeight = 31;

// Both pointers refer to definitions that are also listed in the EntityGD stored under hash, so a
// component built from them shares its data with the library's record.
struct Template {
    uint32_t hash = 0;
    CollisionCptGD* collision = nullptr;
    BoundingBoxCptGD* bounds = nullptr;
};

Template makeTemplate(EntityDataManager<EntityGD>* library, const char* name, uint8_t type, float half, bool tile) {
    Template t;
    t.hash = HashedName(name).value;
    auto* gd = new EntityGD(library);
    gd->m_definitions.push_back(new TransformCptGD());
    t.collision = new CollisionCptGD();
    // All four sides get the same type, so the type does not depend on which side is touched.
    t.collision->leftType = t.collision->rightType = t.collision->topType = t.collision->bottomType = type;
    t.collision->tile = tile;
    gd->m_definitions.push_back(t.collision);
    t.bounds = new BoundingBoxCptGD();
    // The box is centred on the entity's position: a half of 0.4 starts at -0.4 and is 0.8 wide,
    // reaching 0.4. Start and size are set before computeLocalBox.
    t.bounds->start = {-half, -half};
    t.bounds->width = t.bounds->height = 2.0f * half;
    t.bounds->computeLocalBox();
    gd->m_definitions.push_back(t.bounds);
    library->findOrInsertRecord(t.hash).loaded = gd;
    return t;
}

// The benchmark library may call this several times while it settles the iteration count; each
// call builds a new world, so characters and dots start from the same state. Only the loop over
// state is timed.
void BM_CheckCollisions(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    KestoTest::GameTestWorld game;
    auto* library = game.world().getOrCreateChild<EntityDataManager<EntityGD>>(std::string(), &game.world().getEntityMgr());
    const Template dot = makeTemplate(library, "dot", CollisionType::Edible, 0.1f, true);
    const Template gulper = makeTemplate(library, "gulper", CollisionType::GulperLocal, 0.4f, false);
    Entity* proto = game.makePrototype("dot");
    proto->addComponent<TransformCpt>(nullptr, false);
    proto->addComponent<CollisionCpt>(dot.collision, false);
    proto->addComponent<PickableCpt>(nullptr, false);
    proto->addTag(kTagTile, false);
    proto->addTag(kTagGulpDot, false);
    KestoTest::TestLevel level(kWidth, kHeight);
    const size_t layer = level.addLayer(LevelLayout::kLayerLD);
    // The border cells stay empty; the inner 26 x 29 cells give 754 dots, all set from one
    // prototype.
    for (int32_t row = 1; row < kHeight - 1; ++row) {
        for (int32_t column = 1; column < kWidth - 1; ++column) level.set(layer, column, row, proto);
    }
    game.engine->setLevel(&level);
    game.engine->loadLevel(0, nullptr, 1.0f);

    // count characters, two per row from row 1 on, each pair heading towards each other.
    std::vector<TransformCpt*> transforms;
    std::vector<float> speeds;
    for (int32_t i = 0; i < count; ++i) {
        Entity* e = game.world().createEntity(false);
        e->setGDHash(gulper.hash);
        auto* transform = e->addComponent<TransformCpt>();
        const float x = i % 2 ? 20.5f : 5.5f;
        // The modulo keeps rows within 1.5 to 29.5. With 64 characters, pairs 29 to 31 wrap onto
        // the first three rows, so character 58 starts exactly where character 0 does, with the
        // same speed.
        transform->setPosition({x, 1.5f + static_cast<float>((i / 2) % (kHeight - 2))});
        e->addComponent<BoundingBoxCpt>(gulper.bounds);
        BoundingBoxSystem::computeBox(e);
        e->addComponent<CollisionCpt>(gulper.collision);
        e->addComponent<GulperCpt>();
        e->addTag(kTagActive, true);
        game.engine->activateActor(e, true);
        transforms.push_back(transform);
        speeds.push_back(i % 2 ? -0.1f : 0.1f);
    }
    CollisionsMgr& mgr = game.engine->getCollisionsMgr();
    int64_t frame = 0;
    size_t contacts = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < transforms.size(); ++i) {
            TransformCpt* t = transforms[i];
            // Saved before the move, so the two positions span exactly this frame's step.
            t->previousPosition = t->position;
            // The turn is decided on the next position, before stepping: at 26.45 with speed 0.1
            // the step would reach 26.55, past 26.5, so the speed flips and the character moves to
            // 26.35.
            if (t->position.x + speeds[i] < 1.5f || t->position.x + speeds[i] > kWidth - 1.5f) speeds[i] = -speeds[i];
            t->position.x += speeds[i];
        }
        mgr.checkCollisions();
        contacts += mgr.getSolver().getResolvedContacts().size();
        // The posted events are dropped here too, so the list does not keep growing over a long
        // run.
        if (++frame % 32 == 0) {
            state.PauseTiming();
            mgr.rebuild();
            game.events.posted.clear();
            state.ResumeTiming();
        }
    }
    // frame now equals the number of timed iterations, so this is the mean per pass.
    state.counters["contacts/frame"] = static_cast<double>(contacts) / static_cast<double>(frame);
}
BENCHMARK(BM_CheckCollisions)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
