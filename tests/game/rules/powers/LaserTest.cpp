#include "game/rules/RulesSystems.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/hash/HashedName.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/presentation/PresentationComponents.h"
#include "game/world/ActorFactory.h"
#include "game/root/GameWorld.h"
#include "game/world/WorldComponents.h"
#include "tests/support/GameTestWorld.h"
#include "tests/support/CharacterLayouts.h"
#include "tests/support/TestMaze.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// A corridor from column 1 to 10 at row 1 (an optional wormhole at column 8), a laser holder
// "GulperP1" at (1.5, 1.5) looking right in its active phase, and a title character "GulperP2"
// to walk into the beam.
class LaserWorld {
public:
    explicit LaserWorld(bool wormhole)
        : maze(game, {"############", wormhole ? "#.......>..#" : "#..........#", "############"}, {{8, 1, 1, 1}}) {
        Entity* laser = game.makeLayout("Laser");
        laser->addComponent<TransformCpt>(nullptr, false);
        laser->addComponent<LaserCpt>(&gd, false);
        laser->addComponent<BoundingBoxCpt>(nullptr, false);
        modelGD.offset[2] = 0.75f;
        laser->addComponent<Skinned3DObjectCpt>(&modelGD, false);
        Entity* particle = game.makeLayout("laser_particles_generic");
        particle->addComponent<TransformCpt>(nullptr, false);
        particle->addComponent<DrawableCpt>(nullptr, false);
        particle->addComponent<ViewTransformCpt>(nullptr, false);
        for (const char* name : {"GulperP1", "GulperP2"}) {
            makeTitleCharacterLayout(game, name)->addComponent<BoundingBoxCpt>(nullptr, false);
        }
        maze.start();
        holder = character("GulperP1", 1.5f, 1.5f);
        holder->getComponent<DirectionCpt>()->motion = Vector2(1.0f, 0.0f);
        GulperCpt& g = *holder->getComponent<GulperCpt>();
        g.playerIndex = 1;
        g.powerUpType = 2;
        g.powerPhase = 1;
    }
    Entity* character(const char* layout, float x, float y) {
        Entity* e = game.spawnActive(layout, x, y);
        e->getComponent<BoundingBoxCpt>()->box = AARectangle(-0.4f, -0.4f, 0.4f, 0.4f);
        return e;
    }
    LaserSystem& lasers() { return *game.world().m_laserSystem; }
    LaserCpt* start() {
        LaserCpt* laser = lasers().apply(holder);
        game.engine->activateSpawnedActors();
        return laser;
    }
    // Deaths by the laser posted for the entity.
    int deathsOf(const Entity* e) const {
        int count = 0;
        for (const auto& posted : game.events.posted) {
            if (posted.type != BaseEvent<PlayerDeathEvent>::getTypeId() || posted.payload.size() < 20) continue;
            int32_t victim = 0, cause = 0;
            std::memcpy(&victim, posted.payload.data() + 8, 4);
            std::memcpy(&cause, posted.payload.data() + 16, 4);
            if (victim == static_cast<int32_t>(getEntityGuid(e)) && cause == 6) ++count;
        }
        return count;
    }

    // The view made for the particle actor, and its drawable's name hash (0: none).
    std::pair<GameElement*, uint32_t> viewOf(const Entity* actor) const {
        for (const auto& made : game.views.drawableViews) {
            if (made.entity == actor) return {made.view, made.drawableHash};
        }
        return {nullptr, 0};
    }

    GameTestWorld game;
    LaserCptGD gd;
    Skinned3DObjectCptGD modelGD;
    TestMaze maze;
    Entity* holder = nullptr;
};

// A character that stands in the beam for less than the charge is not killed and the laser goes
// back to pointing; once the beam fires it fires for its whole duration, even emptied.
TEST(LaserTest, TheChargeBreaksOffAndAFiringBeamFiresItsFullDuration) {
    LaserWorld w(false);
    LaserCpt* laser = w.start();
    ASSERT_NE(laser, nullptr);
    Entity* target = w.character("GulperP2", 5.5f, 1.5f);
    for (int i = 0; i < 12; ++i) w.lasers().update(16); // 176 ms of charge
    EXPECT_TRUE(laser->targetSeen);
    EXPECT_GT(laser->chargeTime, 0.0f);
    EXPECT_FALSE(laser->firing);
    EXPECT_EQ(laser->shownParticles, 1);
    target->getComponent<TransformCpt>()->position = Vector2(5.5f, 5.5f);
    w.lasers().update(16);
    w.lasers().update(16);
    EXPECT_EQ(laser->chargeTime, 0.0f);
    EXPECT_FALSE(laser->firing);
    EXPECT_EQ(laser->shownParticles, 0);
    EXPECT_EQ(w.deathsOf(target), 0);

    target->getComponent<TransformCpt>()->position = Vector2(5.5f, 1.5f);
    int frames = 0;
    while (!laser->firing && frames < 40) {
        w.lasers().update(16);
        ++frames;
    }
    ASSERT_TRUE(laser->firing);
    EXPECT_GE(w.deathsOf(target), 1);
    EXPECT_TRUE(w.lasers().isFiring());
    // Emptied, the beam still fires until charge + beam duration have passed.
    target->getComponent<TransformCpt>()->position = Vector2(5.5f, 5.5f);
    float firedFor = 0.0f;
    while (laser->firing && firedFor < 1000.0f) {
        w.lasers().update(10);
        firedFor += 10.0f;
    }
    EXPECT_GE(laser->chargeTime == 0.0f ? firedFor : 0.0f, 250.0f);
    EXPECT_FALSE(laser->firing);
}

// The holder is never a hit; an invincible title character is a hit that starts a charge but is
// not killed.
TEST(LaserTest, TheHolderAndTheInvinciblAreNotKilled) {
    LaserWorld w(false);
    LaserCpt* laser = w.start();
    ASSERT_NE(laser, nullptr);
    w.lasers().update(16);
    EXPECT_FALSE(laser->targetSeen);
    Entity* target = w.character("GulperP2", 4.5f, 1.5f);
    target->getComponent<GulperCpt>()->invincibility = 10000.0f;
    for (int i = 0; i < 30; ++i) w.lasers().update(16);
    EXPECT_TRUE(laser->targetSeen);
    EXPECT_EQ(w.deathsOf(target), 0);
    EXPECT_EQ(w.deathsOf(w.holder), 0);
}

// The beam stops 0.5 before the wall, or 2.5 when a wormhole lies on the way.
TEST(LaserTest, AWormholeShortensTheBeam) {
    for (bool wormhole : {false, true}) {
        LaserWorld w(wormhole);
        LaserCpt* laser = w.start();
        ASSERT_NE(laser, nullptr);
        w.lasers().update(16);
        const float free = freeDistanceAlong(Vector2(1.5f, 1.5f), RIGHT);
        EXPECT_FLOAT_EQ(laser->beamLength, free - (wormhole ? 2.5f : 0.5f)) << wormhole;
        EXPECT_FLOAT_EQ(laser->beamEnd.x, 1.5f + laser->beamLength);
        EXPECT_FLOAT_EQ(w.lasers().getBeamLengthInWidths(), laser->beamLength / 0.5f);
    }
}

// The half-width is width / 2 capped at 1; the box lies ahead of the laser; a position on the
// box's edge is in the beam; a beam's length is never negative.
TEST(LaserTest, TheBeamBoxAndItsQueries) {
    LaserWorld w(false);
    const struct {
        float width;
        float half;
    } widths[] = {{0.5f, 0.25f}, {1.0f, 0.5f}, {3.0f, 1.0f}, {0.0f, 0.0f}, {-2.0f, 0.0f}};
    for (const auto& row : widths) {
        LaserCptGD gd;
        gd.width = row.width;
        EXPECT_FLOAT_EQ(gd.halfWidth(), row.half) << row.width;
    }
    EXPECT_EQ(w.lasers().distanceToNearestBeam(Vector2()), std::numeric_limits<float>::max());
    LaserCpt* laser = w.start();
    ASSERT_NE(laser, nullptr);
    w.holder->getComponent<DirectionCpt>()->motion = Vector2(0.0f, 1.0f);
    laser->direction = UP;
    LaserSystem::shapeBeam(*laser, Vector2(1.5f, 1.5f), 4.0f, 1.0f);
    EXPECT_TRUE(w.lasers().isInAnyBeam(Vector2(2.5f, 5.5f)));
    EXPECT_TRUE(w.lasers().isInAnyBeam(Vector2(0.5f, 1.5f)));
    EXPECT_FALSE(w.lasers().isInAnyBeam(Vector2(2.6f, 3.0f)));
    EXPECT_FALSE(w.lasers().isInAnyBeam(Vector2(1.5f, 5.6f)));
    EXPECT_FLOAT_EQ(w.lasers().distanceToNearestBeam(Vector2(1.5f, 3.0f)), 0.0f);
    EXPECT_FLOAT_EQ(w.lasers().distanceToNearestBeam(Vector2(5.5f, 3.0f)), 3.0f);
    LaserSystem::shapeBeam(*laser, Vector2(1.5f, 1.5f), -3.0f, 1.0f);
    EXPECT_EQ(laser->beamLength, 0.0f);
    laser->direction = NONE;
    LaserSystem::shapeBeam(*laser, Vector2(1.5f, 1.5f), 4.0f, 1.0f);
    EXPECT_EQ(laser->beamLength, 0.0f);
    EXPECT_EQ(w.lasers().distanceToNearestBeam(Vector2(1.5f, 1.5f)), std::numeric_limits<float>::max());
}

// Each particle actor gets the view of its drawable, named after its state, its set and the holder's
// colour, lifted by the model's height offset; only the shown state's pair of views runs, and a
// character in the beam gets a running charge view of its own.
TEST(LaserTest, TheParticleViewsShowTheLasersState) {
    LaserWorld w(false);
    LaserCpt* laser = w.start();
    ASSERT_NE(laser, nullptr);
    const char* names[6] = {"laser_particles_idle_start_set_green", "laser_particles_idle_end_set_green",
                            "laser_particles_charge_start_set_green", "laser_particles_charge_end_set_green",
                            "laser_particles_fire_start_set_green", "laser_particles_fire_end_set_green"};
    for (size_t i = 0; i < 6; ++i) {
        const auto [view, hash] = w.viewOf(laser->particleActors[i]);
        ASSERT_NE(view, nullptr) << i;
        EXPECT_EQ(view, laser->particleViews[i]);
        EXPECT_EQ(hash, HashedName(names[i]).value) << names[i];
        EXPECT_FLOAT_EQ(laser->particleActors[i]->getComponent<ViewTransformCpt>()->z, 0.75f);
    }
    auto running = [&] {
        std::string states;
        for (GameElement* view : laser->particleViews) states += view->isStopped() ? '.' : 'x';
        return states;
    };
    w.lasers().update(16);
    EXPECT_EQ(running(), "xx....");

    Entity* target = w.character("GulperP2", 5.5f, 1.5f);
    w.lasers().update(16);
    w.lasers().update(16);
    EXPECT_EQ(running(), "..xx..");
    ASSERT_EQ(laser->hitParticles.size(), 1u);
    const auto [hitView, hitHash] = w.viewOf(laser->hitParticles[0].actor);
    ASSERT_NE(hitView, nullptr);
    EXPECT_FALSE(hitView->isStopped());
    EXPECT_EQ(hitHash, HashedName(names[3]).value);

    int frames = 0;
    while (!laser->firing && frames++ < 40) w.lasers().update(16);
    ASSERT_TRUE(laser->firing);
    EXPECT_EQ(running(), "....xx");
    (void)target;
    w.lasers().end(nullptr);
    for (GameElement* view : laser->particleViews) EXPECT_EQ(view, nullptr);
}

// The end takes the six particles and the laser away.
TEST(LaserTest, TheEndDestroysTheParticlesAndTheLaser) {
    LaserWorld w(false);
    LaserCpt* laser = w.start();
    ASSERT_NE(laser, nullptr);
    std::vector<Entity*> particles(laser->particleActors.begin(), laser->particleActors.end());
    for (Entity* p : particles) ASSERT_NE(p, nullptr);
    Entity* actor = laser->getEntity();
    w.lasers().end(nullptr);
    for (Entity* p : particles) EXPECT_NE(p->getComponent<DestroyEntityCpt>(), nullptr);
    EXPECT_NE(actor->getComponent<DestroyEntityCpt>(), nullptr);
}

} // namespace
