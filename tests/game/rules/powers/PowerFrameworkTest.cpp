#include "game/rules/RulesSystems.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/powers/PowerServices.h"
#include "game/rules/powers/PowerTextKeys.h"

#include "engine/core/hash/HashedName.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/online/OnlineMgr.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/events/EventMgr.h"
#include "game/root/GameWorld.h"
#include "game/world/LifeCycleComponents.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"
#include "tests/support/GameTestWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Kesto;
using namespace KestoTest;

namespace {

// Counts the title characters' end-of-kind calls.
class RecordingCharacterServices : public CharacterServices {
public:
    void endAllPowerUps() override { ++powerUpEnds; }
    void endAllPowerDowns() override { ++powerDownEnds; }
    int powerUpEnds = 0;
    int powerDownEnds = 0;
};

// An online match, this device being host or client.
class OnlineMatch : public MatchServices {
public:
    bool isOnlineGame() override { return true; }
};

// A running battle with the power layouts, a title character "GulperP1" and the services above.
class PowerWorld : public testing::Test {
protected:
    PowerWorld() {
        CharacterServices::install(&characters);
        for (const char* name : {"Bait", "Muzzle", "OppositeControls", "SlowDown", "Energizer", "ElectricField", "Laser"}) {
            Entity* prototype = game.makeLayout(name);
            prototype->addComponent<TransformCpt>(nullptr, false);
        }
        game.makeLayout("Bait")->addComponent<BaitCpt>(&baitGD, false);
        game.makeLayout("Muzzle")->addComponent<MuzzleCpt>(nullptr, false);
        game.makeLayout("OppositeControls")->addComponent<OppositeControlsCpt>(nullptr, false);
        game.makeLayout("SlowDown")->addComponent<SlowDownCpt>(&slowGD, false);
        Entity* energizer = game.makeLayout("Energizer");
        energizer->addComponent<EnergizedPowerupCpt>(nullptr, false);
        energizer->addComponent<FollowerCpt>(nullptr, false);
        for (const char* name : {"targetbait", "ironballsmall", "ironballlarge"}) game.makeLayout(name)->addComponent<TransformCpt>(nullptr, false);
        game.makeLayout("ironballlarge")->addComponent<FollowerCpt>(nullptr, false);
        Entity* gulper = game.makeLayout("GulperP1");
        gulper->addComponent<TransformCpt>(nullptr, false);
        gulper->addComponent<GulperCpt>(nullptr, false);
        game.startPlay();
        holder = game.spawnActive("GulperP1", 3.5f, 2.5f);
    }
    ~PowerWorld() override {
        CharacterServices::install(nullptr);
        MatchServices::install(nullptr);
    }

    GameWorld& world() { return game.world(); }
    GulperCpt& gulperOf(Entity* e) { return *e->getComponent<GulperCpt>(); }
    // The spawned actors enter the world's filters.
    void activateSpawned() { game.engine->activateSpawnedActors(); }
    static bool isMarkedForDestruction(const Entity* e) { return e && e->getComponent<DestroyEntityCpt>() && !e->hasTag(kTagActive); }
    template <class S>
    size_t endEventsOf() const {
        size_t count = 0;
        for (const auto& posted : game.events.posted) {
            if (posted.type == BaseEvent<PowerEndEvent<S>>::getTypeId()) ++count;
        }
        return count;
    }

    GameTestWorld game;
    RecordingCharacterServices characters;
    BaitCptGD baitGD;
    SlowDownCptGD slowGD;
    Entity* holder = nullptr;
};

// A power runs while its holder holds its type; once the holder's type changes, the host or the
// offline device posts one 6-byte end event per frame while the actor lasts; a client posts
// nothing and still counts the power as over.
TEST_F(PowerWorld, TheHostPostsOneSixByteEndEventAndAClientWaits) {
    const struct {
        const char* what;
        bool online;
        bool host;
        size_t events;
    } rows[] = {{"offline", false, false, 1}, {"host", true, true, 1}, {"client", true, false, 0}};
    OnlineMatch online;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MatchServices::install(row.online ? &online : nullptr);
        game.engine->getOnlineMgr().setHost(row.host);
        gulperOf(holder).powerDownType = 3;
        MuzzleCpt* muzzle = world().m_muzzleSystem->apply(holder);
        ASSERT_NE(muzzle, nullptr);
        EXPECT_EQ(muzzle->holder, holder);
        EXPECT_EQ(muzzle->getPowerType(), 3);
        activateSpawned();
        ASSERT_EQ(world().m_muzzleSystem->getFilter()->size(), 1u);
        game.events.posted.clear();
        world().m_muzzleSystem->update(16);
        EXPECT_TRUE(game.events.posted.empty());
        EXPECT_FALSE(world().m_muzzleSystem->checkEnd(*muzzle));

        gulperOf(holder).powerDownType = -1;
        world().m_muzzleSystem->update(16);
        ASSERT_EQ(endEventsOf<MuzzleSystem>(), row.events);
        EXPECT_EQ(game.events.posted.size(), row.events);
        if (row.events) {
            EXPECT_EQ(game.events.posted[0].payload.size(), 6u);
            int16_t target = 0;
            std::memcpy(&target, game.events.posted[0].payload.data() + 2, sizeof target);
            EXPECT_EQ(target, -1);
        }
        EXPECT_TRUE(world().m_muzzleSystem->checkEnd(*muzzle));

        // Every device then handles the host's event: the actor goes and the pellets are released.
        const int32_t releases = world().m_powerDownPelletSystem->getReleaseCount();
        world().m_muzzleSystem->end(nullptr);
        EXPECT_TRUE(isMarkedForDestruction(muzzle->getEntity()));
        EXPECT_EQ(world().m_muzzleSystem->getFilter()->size(), 0u);
        EXPECT_EQ(world().m_powerDownPelletSystem->getReleaseCount(), releases + 1);
        game.events.posted.clear();
    }
    EXPECT_EQ(characters.powerDownEnds, 3);
    EXPECT_EQ(characters.powerUpEnds, 0);
}

// The holder gone, inactive, dead or not a title character ends the power as surely as a change
// of type; a power-up reads the power-up type.
TEST_F(PowerWorld, APowerIsOverWhenItsHolderCanNoLongerHoldIt) {
    Entity* plain = game.spawnActive("Muzzle", 1.0f, 1.0f);
    const struct {
        const char* what;
        std::function<void(MuzzleCpt&)> change;
        bool over;
    } rows[] = {
        {"holding", [](MuzzleCpt&) {}, false},
        {"type changed", [&](MuzzleCpt&) { gulperOf(holder).powerDownType = 2; }, true},
        {"power-up type only", [&](MuzzleCpt&) { gulperOf(holder).powerUpType = 3; }, false},
        {"no holder", [](MuzzleCpt& m) { m.holder = nullptr; }, true},
        {"holder not active", [&](MuzzleCpt&) { holder->removeTag(kTagActive, true); }, true},
        {"holder dead", [&](MuzzleCpt&) { DeadSystem::setDead(holder, true, 1); }, true},
        {"holder no title character", [&](MuzzleCpt& m) { m.holder = plain; }, true},
    };
    for (const auto& row : rows) {
        gulperOf(holder).powerDownType = 3;
        gulperOf(holder).powerUpType = -1;
        holder->addTag(kTagActive, true);
        DeadSystem::setDead(holder, false);
        MuzzleCpt* muzzle = world().m_muzzleSystem->apply(holder);
        ASSERT_NE(muzzle, nullptr);
        row.change(*muzzle);
        EXPECT_EQ(world().m_muzzleSystem->isOver(*muzzle), row.over) << row.what;
    }
    EnergizedPowerupCpt* energizer = world().m_energizedPowerupSystem->apply(holder);
    ASSERT_NE(energizer, nullptr);
    gulperOf(holder).powerUpType = 0;
    EXPECT_FALSE(world().m_energizedPowerupSystem->isOver(*energizer));
    gulperOf(holder).powerUpType = 1;
    EXPECT_TRUE(world().m_energizedPowerupSystem->isOver(*energizer));
}

// Outside a running game (not started, or ended) or without a holder no power starts and no actor
// is made; the services route to the same systems while an engine exists.
TEST_F(PowerWorld, ApplyOutsideARunningGameGivesNothing) {
    const struct {
        const char* what;
        bool started;
        bool over;
        bool withHolder;
    } rows[] = {{"not started", false, false, true}, {"ended", true, true, true}, {"no holder", true, false, false}};
    for (const auto& row : rows) {
        game.engine->setGameStarted(row.started);
        game.engine->setGameOver(row.over);
        Entity* who = row.withHolder ? holder : nullptr;
        const size_t spawned = game.engine->getSpawnedActors().size();
        EXPECT_EQ(world().m_baitSystem->apply(who), nullptr) << row.what;
        EXPECT_EQ(world().m_slowDownSystem->apply(who), nullptr) << row.what;
        EXPECT_EQ(PowerServices::get().applyPowerDown(2, who), nullptr) << row.what;
        EXPECT_EQ(PowerServices::get().applyPowerUp(0, who), nullptr) << row.what;
        EXPECT_EQ(PowerServices::get().spawnFollower(HashedName("ironballsmall").value, who), nullptr) << row.what;
        EXPECT_EQ(game.engine->getSpawnedActors().size(), spawned) << row.what;
    }
    game.startPlay();
    EXPECT_NE(PowerServices::get().applyPowerDown(3, holder), nullptr);
    EXPECT_EQ(PowerServices::get().applyPowerDown(4, holder), nullptr);
    EXPECT_EQ(PowerServices::get().applyPowerUp(-1, holder), nullptr);
    // A layout that makes no actor starts nothing either.
    testing::internal::CaptureStdout();
    EXPECT_EQ(PowerServices::get().applyPowerUp(3, holder), nullptr);
    testing::internal::GetCapturedStdout();
}

// An end event that finds no power still releases the pellets; one that finds a power whose
// holder is gone destroys it without ending anybody's power.
TEST_F(PowerWorld, AnEndEventWithoutAPowerStillReleasesThePellets) {
    const int32_t releases = world().m_powerUpPelletSystem->getReleaseCount();
    world().m_laserSystem->end(nullptr);
    EXPECT_EQ(world().m_powerUpPelletSystem->getReleaseCount(), releases + 1);
    EXPECT_EQ(characters.powerUpEnds, 0);

    EnergizedPowerupCpt* energizer = world().m_energizedPowerupSystem->apply(holder);
    ASSERT_NE(energizer, nullptr);
    activateSpawned();
    energizer->holder = nullptr;
    world().m_energizedPowerupSystem->end(nullptr);
    EXPECT_TRUE(isMarkedForDestruction(energizer->getEntity()));
    EXPECT_EQ(characters.powerUpEnds, 0);
    EXPECT_EQ(world().m_powerUpPelletSystem->getReleaseCount(), releases + 2);
}

// The event handling of the match reaches the system of the event's kind.
TEST_F(PowerWorld, TheMatchEventServicesEndTheKindOfTheEvent) {
    gulperOf(holder).powerDownType = 2;
    BaitCpt* bait = world().m_baitSystem->apply(holder);
    ASSERT_NE(bait, nullptr);
    activateSpawned();
    EventMgr mgr;
    const PowerEndPayload event;
    MatchEventServices::get().onPowerEndEvent(mgr, PowerSystemKind::Muzzle, event);
    EXPECT_FALSE(isMarkedForDestruction(bait->getEntity()));
    MatchEventServices::get().onPowerEndEvent(mgr, PowerSystemKind::Bait, event);
    EXPECT_TRUE(isMarkedForDestruction(bait->getEntity()));
    EXPECT_EQ(characters.powerDownEnds, 1);
}

// The bait's marker hangs on the holder while it lasts; the end takes both away.
TEST_F(PowerWorld, BaitEndRemovesTheBaitAndItsMarker) {
    gulperOf(holder).powerDownType = 2;
    BaitCpt* bait = world().m_baitSystem->apply(holder);
    ASSERT_NE(bait, nullptr);
    ASSERT_NE(bait->targetBait, nullptr);
    Entity* marker = bait->targetBait;
    Entity* actor = bait->getEntity();
    EXPECT_EQ(ChildTransformSystem::getChild(holder, HashedName("targetbait").value), marker);
    EXPECT_EQ(bait->getPowerGD(), &baitGD);
    activateSpawned();
    world().m_baitSystem->end(nullptr);
    EXPECT_EQ(bait->targetBait, nullptr);
    EXPECT_TRUE(isMarkedForDestruction(marker));
    EXPECT_TRUE(isMarkedForDestruction(actor));
}

// The slow-down drags both iron balls at its definition's distances and takes both away at its end.
TEST_F(PowerWorld, SlowDownEndRemovesBothIronBalls) {
    slowGD.smallBallDistance = 0.75f;
    gulperOf(holder).powerDownType = 1;
    SlowDownCpt* slow = world().m_slowDownSystem->apply(holder);
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(slow->smallBall, nullptr);
    ASSERT_NE(slow->largeBall, nullptr);
    EXPECT_FLOAT_EQ(slow->smallBall->m_followDistance, 0.75f);
    EXPECT_FLOAT_EQ(slow->largeBall->m_followDistance, 1.8f);
    EXPECT_EQ(slow->smallBall->m_target, holder);
    Entity* small = slow->smallBall->getEntity();
    Entity* large = slow->largeBall->getEntity();
    EXPECT_TRUE(small->getComponent<TransformCpt>()->position == Vector2(3.5f, 2.5f));
    activateSpawned();
    world().m_slowDownSystem->end(nullptr);
    EXPECT_EQ(slow->smallBall, nullptr);
    EXPECT_EQ(slow->largeBall, nullptr);
    EXPECT_TRUE(isMarkedForDestruction(small));
    EXPECT_TRUE(isMarkedForDestruction(large));
    EXPECT_TRUE(isMarkedForDestruction(slow->getEntity()));
}

// An actor of a power that follows something sits on its holder.
TEST_F(PowerWorld, APowerActorThatFollowsSitsOnItsHolder) {
    EnergizedPowerupCpt* energizer = world().m_energizedPowerupSystem->apply(holder);
    ASSERT_NE(energizer, nullptr);
    EXPECT_EQ(energizer->getEntity()->getComponent<FollowerCpt>()->m_target, holder);
    activateSpawned();
    holder->getComponent<TransformCpt>()->position = Vector2(4.0f, 2.5f);
    world().m_followerSystem->update(16);
    EXPECT_TRUE(energizer->getEntity()->getComponent<TransformCpt>()->position == Vector2(4.0f, 2.5f));
}

// The phase queries read the holder of the power in play.
TEST_F(PowerWorld, ThePhaseQueriesReadTheHolder) {
    EXPECT_EQ(world().m_baitSystem->getPhase(), 0);
    EXPECT_EQ(world().m_baitSystem->getPhaseProgress(), 0.0f);
    gulperOf(holder).powerDownType = 2;
    ASSERT_NE(world().m_baitSystem->apply(holder), nullptr);
    activateSpawned();
    gulperOf(holder).powerPhase = 1;
    gulperOf(holder).phaseElapsed = 2000;
    EXPECT_EQ(world().m_baitSystem->getPhase(), 1);
    EXPECT_FLOAT_EQ(world().m_baitSystem->getPhaseProgress(), 0.25f);
    gulperOf(holder).powerPhase = 2; // animOutDuration 0
    EXPECT_FLOAT_EQ(world().m_baitSystem->getPhaseProgress(), 1.0f);
}

// Inverted controls act in the active phase only, and only for that power-down.
TEST(OppositeControlsTest, ControlsAreInvertedOnlyInPhaseOne) {
    const struct {
        int32_t type;
        int32_t phase;
        bool inverted;
    } rows[] = {{0, 0, false}, {0, 1, true}, {0, 2, false}, {1, 1, false}, {-1, 1, false}};
    for (const auto& row : rows) EXPECT_EQ(areControlsInverted(row.type, row.phase), row.inverted) << row.type << " " << row.phase;
}

// The definitions visit their own keys, then the kill bonuses (power-ups), then the timing record.
TEST(PowerDefinitionTest, DefinitionsReadTheirKeysAndKeepTheDefaults) {
    const SlowDownCptGD slow;
    EXPECT_FLOAT_EQ(slow.smallBallDistance, 1.0f);
    EXPECT_FLOAT_EQ(slow.largeBallDistance, 1.8f);
    EXPECT_EQ(slow.powerBaseDuration, 8000);
    EXPECT_EQ(slow.endingFeedbackPeriod, 750);
    EXPECT_EQ(slow.animInDuration, 0);
    EXPECT_EQ(std::string(SlowDownCptGD::classDesc().name), "SlowDownCptGD");
    EXPECT_EQ(std::string(BaitCptGD::classDesc().name), "BaitCptGD");
    EXPECT_EQ(std::string(EnergizedPowerupCptGD::classDesc().name), "EnergizedPowerupCptGD");
}

// Text keys of types and choices; a number outside the tables gives none and adds nothing.
TEST(PowerTextKeysTest, KnownNumbersHaveKeysAndOthersNone) {
    EXPECT_STREQ(powerUpTextKey(-1), "STR_POWERUP_NONE");
    EXPECT_STREQ(powerUpTextKey(2), "STR_POWERUP_LASER");
    EXPECT_STREQ(powerDownTextKey(1), "STR_POWERDOWN_SLOW");
    EXPECT_STREQ(powerDownTextKey(0), "STR_POWERDOWN_OPPOSITE_CONTROLS");
    EXPECT_STREQ(powerUpChoiceTextKey(4), "STR_POWERUP_AIRSTRIKE");
    EXPECT_STREQ(powerDownChoiceTextKey(5), "STR_POWERUP_RANDOM");
    EXPECT_STREQ(powerDownChoiceTextKey(0), "STR_POWERDOWN_NONE");
    for (int32_t n : {7, -2, 1000000, INT32_MIN}) {
        for (int repeat = 0; repeat < 2; ++repeat) {
            EXPECT_EQ(powerUpTextKey(n), nullptr);
            EXPECT_EQ(powerDownTextKey(n), nullptr);
            EXPECT_EQ(powerUpChoiceTextKey(n), nullptr);
            EXPECT_EQ(powerDownChoiceTextKey(n), nullptr);
            EXPECT_EQ(powerDownSmokeEffect(n), 0u);
        }
    }
    EXPECT_EQ(powerUpChoiceOf(3), 4);
    EXPECT_EQ(powerDownChoiceOf(-1), 0);
    EXPECT_EQ(powerDownSmokeEffect(-1), 0u);
    EXPECT_EQ(powerDownSmokeEffect(2), djb2Hash("gulper_over_smoke_powerdown3"));
}

} // namespace
