#include "game/rules/RulesSystems.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/ActorFactory.h"

#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/presentation/PresentationComponents.h"
#include "game/rules/powers/PowerServices.h"
#include "game/root/GameWorld.h"
#include "game/world/LifeCycleComponents.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"
#include "tests/support/GameTestWorld.h"
#include "tests/support/CharacterLayouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

class SoundRecorder : public PowerServices {
public:
    void onPowerSound(PowerSound sound) override { sounds.push_back(sound); }
    std::vector<PowerSound> sounds;
};

// A running offline battle: a field holder "GulperP1" at (5, 5), other title characters and
// ghosts placed by the tests, and the field's layouts.
class FieldWorld : public testing::Test {
protected:
    FieldWorld() {
        PowerServices::install(&sounds);
        Entity* field = game.makeLayout("ElectricField");
        field->addComponent<TransformCpt>(nullptr, false);
        field->addComponent<ElectricFieldCpt>(&fieldGD, false);
        field->addComponent<Skinned3DObjectCpt>(nullptr, false);
        Entity* plane = game.makeLayout("ElectricPlane");
        plane->addComponent<TransformCpt>(nullptr, false);
        plane->addComponent<Skinned3DObjectCpt>(nullptr, false);
        for (const char* name : {"GulperP1", "GulperP2"}) {
            Entity* gulper = makeTitleCharacterLayout(game, name);
            gulper->addComponent<MoveStateCpt>(nullptr, false);
            gulper->addComponent<Skinned3DObjectCpt>(nullptr, false);
        }
        makeGhostLayout(game, "Ghost")->addComponent<Skinned3DObjectCpt>(nullptr, false);
        game.startPlay();
        holder = game.spawnActive("GulperP1", 5.0f, 5.0f);
        gulperOf(holder).powerUpType = 1;
        gulperOf(holder).playerIndex = 0;
    }
    ~FieldWorld() override { PowerServices::install(nullptr); }

    ElectricFieldSystem& fields() { return *game.world().m_electricFieldSystem; }
    static GulperCpt& gulperOf(Entity* e) { return *e->getComponent<GulperCpt>(); }
    Entity* spawn(const char* layout, float x, float y, float scale) {
        Entity* e = game.spawnActive(layout, x, y);
        e->getComponent<Skinned3DObjectCpt>()->scale[0] = scale;
        return e;
    }
    ElectricFieldCpt* startField() {
        ElectricFieldCpt* field = fields().apply(holder);
        game.engine->activateSpawnedActors();
        return field;
    }
    void setPhase(int32_t phase, int32_t elapsed) {
        gulperOf(holder).powerPhase = phase;
        gulperOf(holder).phaseElapsed = elapsed;
    }
    // A death of the entity by the field was posted.
    bool isDead(const Entity* e) const {
        for (const auto& posted : game.events.posted) {
            if (posted.type != BaseEvent<PlayerDeathEvent>::getTypeId() || posted.payload.size() < 20) continue;
            int32_t victim = 0, cause = 0;
            std::memcpy(&victim, posted.payload.data() + 8, 4);
            std::memcpy(&cause, posted.payload.data() + 16, 4);
            if (victim == static_cast<int32_t>(getEntityGuid(e)) && cause == 5) return true;
        }
        return false;
    }

    GameTestWorld game;
    SoundRecorder sounds;
    ElectricFieldCptGD fieldGD;
    Entity* holder = nullptr;
};

// A ghost of x scale 1 (body radius 0.5) 2.9 tiles away dies in a field of radius 2.5, not 2.3.
TEST_F(FieldWorld, AGhostDiesWhenItsBodyReachesTheRadius) {
    const struct {
        float radius;
        bool dies;
    } rows[] = {{2.5f, true}, {2.3f, false}};
    ElectricFieldCpt* field = startField();
    ASSERT_NE(field, nullptr);
    setPhase(1, 100);
    Entity* ghost = spawn("Ghost", 7.9f, 5.0f, 1.0f);
    for (const auto& row : rows) {
        game.events.posted.clear();
        fieldGD.radiusAtStart = fieldGD.radiusAtEnd = field->minRadius = row.radius;
        fields().update(16);
        EXPECT_FLOAT_EQ(fields().getFieldRadius(), row.radius);
        EXPECT_EQ(isDead(ghost), row.dies) << row.radius;
    }
}

// The holder, invincible title characters and the dead are never killed; nothing dies outside
// the active phase.
TEST_F(FieldWorld, TheHolderTheInvincibleAndTheDeadAreSpared) {
    fieldGD.radiusAtStart = fieldGD.radiusAtEnd = 3.0f;
    Entity* invincible = spawn("GulperP2", 6.0f, 5.0f, 1.0f);
    gulperOf(invincible).invincibility = 500.0f;
    Entity* ghost = spawn("Ghost", 5.0f, 6.0f, 1.0f);
    Entity* deadGhost = spawn("Ghost", 4.0f, 5.0f, 1.0f);
    DeadSystem::setDead(deadGhost, true, 1);
    ElectricFieldCpt* field = startField();
    ASSERT_NE(field, nullptr);
    for (int32_t phase : {0, 2}) {
        setPhase(phase, 0);
        fields().update(16);
        EXPECT_FALSE(field->active) << phase;
        EXPECT_FALSE(isDead(ghost)) << phase;
    }
    setPhase(1, 0);
    fields().update(16);
    EXPECT_TRUE(field->active);
    EXPECT_FALSE(isDead(holder));
    EXPECT_FALSE(isDead(invincible));
    EXPECT_TRUE(isDead(ghost));
    EXPECT_FALSE(isDead(deadGhost));
    EXPECT_TRUE(fields().isEntityInAnyField(invincible, 0.0f));
    EXPECT_TRUE(fields().isInAnyField(Vector2(7.9f, 5.0f), 0.0f, 0.0f));
    EXPECT_FALSE(fields().isInAnyField(Vector2(8.0f, 5.0f), 0.0f, 0.0f));
    EXPECT_TRUE(fields().isInAnyField(Vector2(8.0f, 5.0f), 0.05f, 0.05f));
}

// After a wormhole passage the field is harmless and replays its appearing (animIn 500) until
// more than 500 ms have been counted; it kills again from the next frame.
TEST_F(FieldWorld, AfterAWormholeTheFieldIsHarmlessForItsAppearing) {
    fieldGD.animInDuration = 500;
    fieldGD.radiusAtStart = fieldGD.radiusAtEnd = 2.0f;
    ElectricFieldCpt* field = startField();
    ASSERT_NE(field, nullptr);
    setPhase(1, 0);
    fields().update(100);
    EXPECT_TRUE(field->active);
    holder->getComponent<MoveStateCpt>()->teleported = true;
    fields().update(100);
    holder->getComponent<MoveStateCpt>()->teleported = false;
    EXPECT_FALSE(field->active);
    EXPECT_EQ(field->shownPhase, 0);
    EXPECT_FLOAT_EQ(field->shownProgress, 0.2f);
    Entity* ghost = spawn("Ghost", 6.0f, 5.0f, 1.0f);
    for (int i = 0; i < 4; ++i) fields().update(100); // 500 ms counted: still appearing
    EXPECT_FALSE(field->active);
    EXPECT_FLOAT_EQ(field->shownProgress, 1.0f);
    EXPECT_FALSE(isDead(ghost));
    fields().update(100); // past 500 ms: the suspension ends, still harmless this frame
    EXPECT_EQ(field->shownPhase, 1);
    EXPECT_FALSE(field->active);
    EXPECT_FALSE(isDead(ghost));
    fields().update(100);
    EXPECT_TRUE(field->active);
    EXPECT_TRUE(isDead(ghost));
    EXPECT_EQ(sounds.sounds, (std::vector<PowerSound>{PowerSound::ElectricFieldLoopStop, PowerSound::ElectricFieldLoop}));
}

// With animInDuration 0 the suspension lasts one frame and its progress is a number.
TEST_F(FieldWorld, AnAppearingOfNoLengthSuspendsForOneFrame) {
    ElectricFieldCpt* field = startField();
    ASSERT_NE(field, nullptr);
    setPhase(1, 0);
    // A frame of no time shows the appearing whole, not 0 / 0.
    holder->getComponent<MoveStateCpt>()->teleported = true;
    fields().update(0);
    EXPECT_EQ(field->shownPhase, 0);
    EXPECT_FLOAT_EQ(field->shownProgress, 1.0f);
    fields().update(16);
    holder->getComponent<MoveStateCpt>()->teleported = false;
    EXPECT_FALSE(field->active);
    EXPECT_EQ(field->shownPhase, 1);
    EXPECT_FLOAT_EQ(field->shownProgress, 0.0f);
    fields().update(16);
    EXPECT_TRUE(field->active);
}

// The radius shrinks from radiusAtStart to radiusAtEnd over the active phase, never below the
// floor; the models take it as their scale.
TEST_F(FieldWorld, TheRadiusFollowsThePhases) {
    ElectricFieldCpt* field = startField();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->planeModel, nullptr);
    EXPECT_FLOAT_EQ(field->radius, 10.0f);
    EXPECT_FLOAT_EQ(field->minRadius, 2.5f);
    const struct {
        int32_t phase;
        int32_t elapsed;
        float radius;
    } rows[] = {{0, 0, 10.0f}, {1, 0, 10.0f}, {1, 4000, 6.25f}, {1, 8000, 2.5f}, {2, 0, 2.5f}};
    for (const auto& row : rows) {
        setPhase(row.phase, row.elapsed);
        fields().update(0);
        EXPECT_FLOAT_EQ(field->radius, row.radius) << row.phase << " " << row.elapsed;
        EXPECT_FLOAT_EQ(field->getEntity()->getComponent<Skinned3DObjectCpt>()->scale[1], row.radius);
        EXPECT_FLOAT_EQ(field->planeModel->scale[2], row.radius);
    }
    EXPECT_EQ(fields().getPhase(), 2);
    // A start radius below the end radius keeps the radius at the floor.
    fieldGD.radiusAtStart = 1.0f;
    setPhase(1, 1000);
    fields().update(0);
    EXPECT_FLOAT_EQ(field->radius, 2.5f);
}

// Without a field the queries answer nothing; a missing field layout starts nothing.
TEST_F(FieldWorld, NoFieldAnswersNothing) {
    EXPECT_EQ(fields().getFieldRadius(), 0.0f);
    EXPECT_FALSE(fields().isInAnyField(Vector2(5, 5), 100.0f, 0.0f));
    EXPECT_FALSE(fields().isEntityInAnyField(holder, 100.0f));
    EXPECT_EQ(fields().getPhaseProgress(), 0.0f);
}

// A missing field layout (no actor from the factory) starts nothing and breaks nothing.
TEST(FieldLayoutTest, AMissingLayoutStartsNoField) {
    GameTestWorld game;
    Entity* gulper = game.makeLayout("GulperP1");
    gulper->addComponent<TransformCpt>(nullptr, false);
    gulper->addComponent<GulperCpt>(nullptr, false);
    game.startPlay();
    Entity* holder = game.spawnActive("GulperP1", 1.0f, 1.0f);
    testing::internal::CaptureStdout();
    EXPECT_EQ(game.world().m_electricFieldSystem->apply(holder), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(game.engine->getSpawnedActors().empty());
    game.world().m_electricFieldSystem->update(16);
    game.world().m_electricFieldSystem->end(nullptr);
}

} // namespace
