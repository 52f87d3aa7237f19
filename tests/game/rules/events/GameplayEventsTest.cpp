// The gameplay events as every device applies them in a running match: their validity tests and
// their handling through the match's event services.

#include "support/MatchEvents.h"
#include "support/PlayerTestServices.h"
#include "support/TestMaze.h"

#include "game/characters/CharacterComponents.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventHandlers.h"
#include "game/world/ActorFactory.h"
#include "game/characters/DeadSystem.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace KestoTest;

namespace {

class GameplayEventsTest : public testing::Test {
protected:
    // Every test starts from cleared player records, slot 0 as the local player and a started maze
    // with two non-ghost characters (GUIDs 101 and 102) and one ghost (103). The tests' events
    // name characters by these ids.
    GameplayEventsTest() {
        resetPlayerRecords();
        game.engine->getOnlineMgr().setLocalPlayerIndex(0);
        std::vector<std::string> rows(10, std::string(10, ' '));
        // The text rows run from the top of the maze down, so tile row 5 is text row 9 - 5 = 4.
        // The 'o' therefore lands on tile (5, 5), the one that a PickableEvent names further down.
        rows[9 - 5][5] = 'o';
        maze = std::make_unique<TestMaze>(game, rows);
        maze->defineCharacter("ghost");
        maze->start();
        victim = character(101, false);
        killer = character(102, false);
        ghost = character(103, true);
    }
    // All three characters share one definition and one spot; GhostCpt is what makes one of them a
    // ghost. The GUID is set by hand so that events can be built from fixed numbers.
    Kesto::Entity* character(int32_t id, bool isGhost) {
        Kesto::Entity* e = maze->spawn("ghost", 2.5f, 2.5f, NONE, !isGhost);
        if (isGhost) e->addComponent<GhostCpt>();
        setEntityGuid(e, static_cast<ActorGUID>(id));
        return e;
    }

    // The order matters: events is built from game, and maze, declared after game, is destroyed
    // before it.
    TestMatchSetup match;
    GameTestWorld game;
    MatchEvents events{game};
    std::unique_ptr<TestMaze> maze;
    Kesto::Entity* victim = nullptr;
    Kesto::Entity* killer = nullptr;
    Kesto::Entity* ghost = nullptr;
};

// Cause 1 passes with no killer (-1) or with a GUID that nobody holds (999), while cause 2 needs a
// killer that exists. A victim must exist whatever the cause, and causes 0 and 8 are refused even
// with both characters known.
TEST_F(GameplayEventsTest, ADeathIsValidForALivingActiveVictimAndAKnownKillerUnlessTheGlitchKilled) {
    const struct {
        const char* what;
        int32_t victim, killer, cause;
        bool valid;
    } rows[] = {
        {"glitch, no killer", 101, -1, 1, true},
        {"glitch, killer unknown", 101, 999, 1, true},
        {"ghost, killer unknown", 101, 999, 2, false},
        {"ghost, no killer", 101, -1, 2, false},
        {"ghost, known killer", 101, 102, 2, true},
        {"air strike, known killer", 101, 102, 7, true},
        {"cause 0", 101, 102, 0, false},
        {"unknown cause", 101, 102, 8, false},
        {"unknown victim", 999, 102, 2, false},
        {"no victim", -1, 102, 1, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(checkEvent(events, PlayerDeathEvent::make(row.victim, row.killer, row.cause, 0)), row.valid) << row.what;
    }
    // One unchanged event is tested against three changed worlds. Each change is undone before the
    // next, so a refusal has a single reason.
    const PlayerDeathEvent valid = PlayerDeathEvent::make(101, 102, 2, 0);
    victim->removeTag(kTagActive, true);
    EXPECT_FALSE(checkEvent(events, valid)) << "inactive victim";
    victim->addTag(kTagActive, true);
    DeadSystem::setDead(victim, true, 5);
    EXPECT_FALSE(checkEvent(events, valid)) << "dead victim";
    DeadSystem::setDead(victim, false);
    game.engine->setGameStarted(false);
    EXPECT_FALSE(checkEvent(events, valid)) << "before the level started";
}

// The second event differs from the first only in its last argument, 900 instead of 40. The stored
// time is read back after the first death, so the test does not depend on how that time is
// derived.
TEST_F(GameplayEventsTest, ADeathOfAnAlreadyDeadVictimIsDropped) {
    events.postEvent(PlayerDeathEvent::make(101, 102, 2, 40));
    game.frame();
    ASSERT_TRUE(DeadSystem::isDead(victim));
    const int64_t diedAt = victim->getComponent<DeadCpt>()->timeOfDeath;
    events.postEvent(PlayerDeathEvent::make(101, 102, 2, 900));
    game.frame();
    EXPECT_EQ(victim->getComponent<DeadCpt>()->timeOfDeath, diedAt);
}

TEST_F(GameplayEventsTest, GameplayEventsBeforeTheLevelStartsChangeNothing) {
    game.engine->setGameStarted(false);
    game.time.now = 1000;
    CharacterStateEvent state = CharacterStateEvent::make();
    state.senderSlot = 2;
    state.position = {1.0f, 1.0f};
    MatchEventServices::get().onCharacterStateEvent(events, state);
    EXPECT_EQ(PlayerSlots::get()[2].timeStamp, 0) << "not even the sender's last-heard time";
    events.postEvent(PickableEvent::make(false, -1, -1, 5, 5));
    events.postEvent(PlayerDeathEvent::make(101, 102, 2, 0));
    events.postEvent(SpawnGulpDotsEvent::make(1000, 1));
    events.dispatchEvents();
    EXPECT_NE(game.engine->getTiledWorld()->getTile(5, 5), nullptr);
    EXPECT_FALSE(DeadSystem::isDead(victim));
    // Once started, a state touches its sender, and the local player's re-arms the heartbeat.
    game.startPlay();
    MatchEventServices::get().onCharacterStateEvent(events, state);
    EXPECT_EQ(PlayerSlots::get()[2].timeStamp, 1000);
    // The counter is compared with its value just before the call, since the state handled above
    // may already have moved it.
    const int32_t resets = MatchEventServices::get().state().aliveTimerResets;
    state.senderSlot = 0;
    MatchEventServices::get().onCharacterStateEvent(events, state);
    EXPECT_EQ(MatchEventServices::get().state().aliveTimerResets, resets + 1);
}

TEST_F(GameplayEventsTest, PositionsThatAreNotFiniteAreRefused) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // The ghost must be dead beforehand: a respawn that got through would then show as isDead()
    // turning false.
    DeadSystem::setDead(ghost, true, 1);
    for (float v : bad) {
        CharacterStateEvent state = CharacterStateEvent::make();
        state.position = {v, 1.0f};
        EXPECT_FALSE(checkEvent(events, state));
        state.position = {1.0f, v};
        EXPECT_FALSE(checkEvent(events, state));
        EXPECT_FALSE(checkEvent(events, RespawnGhostEvent::make(v, 3.0f, 103)));
        EXPECT_FALSE(checkEvent(events, RespawnGhostEvent::make(3.0f, v, 103)));
        events.postEvent(RespawnGhostEvent::make(v, 3.0f, 103));
        game.frame();
        EXPECT_TRUE(DeadSystem::isDead(ghost));
    }
    CharacterStateEvent fine = CharacterStateEvent::make();
    fine.position = {1.0f, 2.0f};
    EXPECT_TRUE(checkEvent(events, fine));
}

} // namespace
