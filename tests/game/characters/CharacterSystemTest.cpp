/*
 * Drives the character system through its public calls and checks what they leave behind: state
 * components, speed boosts, posted events and deaths. Characters are spawned into an open maze,
 * and a test calls the step it is about directly rather than running whole frames. Meetings go
 * through a contact built from the two positions, and their result depends on what the installed
 * services say about power and invincibility. Event tests feed payloads in by hand, including
 * malformed ones. The last part ties the animation name constants to their texts.
 */
#include "engine/core/log/Log.h"
#include "game/characters/CharacterAnimNames.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/collisions/CollisionHooks.h"
#include "game/characters/collisions/CollisionsSolver.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/world/OnlineComponents.h"
#include "game/rules/GameMode.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/GameParams.h"
#include "game/characters/DeadSystem.h"
#include "game/world/MatchServices.h"
#include "support/GameTestWorld.h"
#include "support/TestMaze.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestCharacterDef;
using KestoTest::TestMaze;

namespace {

// Identifiers of the characters made here: a kind in the high byte, as the actor factory hands them.
constexpr ActorGUID kFirstGuid = 0x05000000u;

// Log lines written while it lives reach the captured standard output.
struct ConsoleLog {
    // The capture must be closed by take() before another ConsoleLog is made, because GoogleTest
    // allows only one capture of standard output at a time. The destructor takes the console away
    // but does not end the capture.
    ConsoleLog() {
        setLogConsole(stdout);
        testing::internal::CaptureStdout();
    }
    ~ConsoleLog() { setLogConsole(nullptr); }
    std::string take() { return testing::internal::GetCapturedStdout(); }
};

const Vector2 kNone{0, 0}, kLeft{-1, 0}, kRight{1, 0}, kUp{0, 1};
const std::vector<std::string> kOpen = {"############", "#..........#", "#..........#", "#..........#",
                                        "#..........#", "#..........#", "#..........#", "############"};

// Powers and the bot take-over as a test sets them.
class TestServices : public CharacterServices {
public:
    TestServices() { CharacterServices::install(this); }
    ~TestServices() override { CharacterServices::install(nullptr); }
    // Each pointer names the one entity that has the property; the others get -1 or 0, meaning
    // none. findPoweredUpGulper uses the same pointer as the power-up type, so the two answers
    // cannot contradict each other.
    int32_t getPowerUpType(Entity* gulper) override { return gulper == energized ? 0 : -1; }
    int32_t getPowerDownType(Entity* gulper) override { return gulper == baited ? 2 : -1; }
    float getInvincibility(Entity* gulper) override { return gulper == invincible ? 500.0f : 0.0f; }
    Entity* findPoweredUpGulper() override { return energized; }
    bool completeWithBots() override { return bots; }
    // Only noted down, so a test can see that the call came and how often.
    void comeBackAsGulper(Entity* gulper) override { cameBack.push_back(gulper); }
    Entity* energized = nullptr;
    Entity* baited = nullptr;
    Entity* invincible = nullptr;
    bool bots = false;
    std::vector<Entity*> cameBack;
};

class CharacterSystemTest : public testing::Test {
protected:
    CharacterSystemTest() : maze(game, kOpen) { maze.start(); }
    // Tests change the shared battle settings; putting the defaults back keeps the changes from
    // reaching the next test.
    ~CharacterSystemTest() override { getBattleConfig() = BattleConfig(); }

    CharacterSystem& characters() { return *game.world().m_characterSystem; }
    // A character of its own template at (x, y) with the motion; a title character unless ghost.
    Entity* character(float x, float y, Vector2 motion, bool ghost = false, const TestCharacterDef& def = TestCharacterDef()) {
        const std::string name = "c" + std::to_string(m_count);
        maze.defineCharacter(name.c_str(), def);
        Entity* e = maze.spawn(name.c_str(), x, y, NONE, !ghost);
        if (ghost) e->addComponent<GhostCpt>();
        e->getComponent<DirectionCpt>()->motion = motion;
        // m_count is raised only here, after the name has used it: the first character is c0 with
        // identifier 0x05000000, the second c1 with 0x05000001.
        setEntityGuid(e, kFirstGuid + static_cast<ActorGUID>(m_count++));
        return e;
    }
    static CharacterCpt* c(Entity* e) { return e->getComponent<CharacterCpt>(); }
    // A contact seen from a: its normal points from b towards a.
    static CollisionContact contactBetween(Entity* a, Entity* b) {
        CollisionContact contact;
        contact.kind = CollisionContact::Body;
        contact.time = 1.0f;
        // For a at (4.5, y) and b at (5.5, y) the normal is (-1, 0), the way a is to be pushed.
        // The two must not share a position, as a zero vector has no direction to normalize.
        Vector2 n = a->getComponent<TransformCpt>()->position - b->getComponent<TransformCpt>()->position;
        n.normalize();
        contact.normal = n;
        return contact;
    }
    void meet(Entity* a, Entity* b) {
        characters().onGulpersMeet(contactBetween(a, b), a, b, a->getComponent<TransformCpt>()->position,
                                   b->getComponent<TransformCpt>()->position);
    }
    std::vector<KestoTest::RecordingEventHooks::Posted> postedOf(uint16_t type) {
        std::vector<KestoTest::RecordingEventHooks::Posted> out;
        for (const auto& p : game.events.posted) {
            if (p.type == type) out.push_back(p);
        }
        return out;
    }

    GameTestWorld game;
    TestMaze maze;
    TestServices services;
    int m_count = 0;
};

// A ghost looks 0.75 times its speed ahead in its direction of motion. With the template speeds
// taken unchanged that is 3 tiles for 4.0 and 0.45 for 0.6, on either side of the 0.5 between the
// pair. Sideways, an offset of 0.9 still counts as its line and 1.0 does not.
TEST_F(CharacterSystemTest, AGhostThreatensATitleCharacterInItsLineWithinItsReach) {
    const struct {
        const char* what;
        float speed;
        Vector2 offset; // of the title character from the ghost
        bool flagged;
    } rows[] = {
        {"ahead, fast ghost", 4.0f, {0.5f, 0.0f}, true},
        {"ahead, slow ghost", 0.6f, {0.5f, 0.0f}, false},
        {"behind", 4.0f, {-0.5f, 0.0f}, false},
        {"one tile beside", 4.0f, {0.5f, 1.0f}, false},
        {"beside but within the line", 4.0f, {0.5f, 0.9f}, true},
    };
    for (const auto& row : rows) {
        TestCharacterDef def;
        def.speed = row.speed;
        Entity* ghost = character(3.5f, 3.5f, kRight, true, def);
        Entity* gulper = character(3.5f + row.offset.x, 3.5f + row.offset.y, kNone);
        // The reach uses the computed speed, which may differ from the template's; the checks
        // below make sure the rows still lie on the intended side of 0.5.
        const float reach = 0.75f * game.world().m_movementSystem->computeSpeed(ghost).speed;
        characters().processThreats();
        EXPECT_EQ(c(ghost)->isThreatening, row.flagged) << row.what << " reach " << reach;
        EXPECT_EQ(c(gulper)->isThreatened, row.flagged) << row.what;
        EXPECT_FALSE(c(gulper)->isThreatening) << row.what;
        if (row.speed < 1.0f) {
            EXPECT_LT(reach, 0.5f) << row.what;
        }
        if (row.flagged) {
            EXPECT_GT(reach, 0.5f) << row.what;
        }
        // The next row uses the same tiles, and a ghost left behind could threaten its title
        // character as well.
        game.world().getEntityMgr().destroyEntity(ghost, true);
        game.world().getEntityMgr().destroyEntity(gulper, true);
    }
}

// Opposite motions, or none on both sides, give the strong push of 1.2; the same or crossing
// motions give 0.8. Whatever they did before, the left one leaves to the left and the right one to
// the right.
TEST_F(CharacterSystemTest, BumpFactors) {
    const struct {
        const char* what;
        Vector2 motionA, motionB;
        float factor;
    } rows[] = {
        {"head-on", kRight, kLeft, 1.2f},
        {"both standing", kNone, kNone, 1.2f},
        {"from behind", kRight, kRight, 0.8f},
        {"from the side", kUp, kLeft, 0.8f},
    };
    // Earlier pairs stay in the maze, so each row gets its own line, y = 1.5 to 4.5.
    float y = 1.5f;
    for (const auto& row : rows) {
        Entity* a = character(4.5f, y, row.motionA);
        Entity* b = character(5.5f, y, row.motionB);
        meet(a, b);
        const BumpStateCpt* ba = a->getComponent<BumpStateCpt>();
        const BumpStateCpt* bb = b->getComponent<BumpStateCpt>();
        ASSERT_TRUE(ba && bb) << row.what;
        EXPECT_FLOAT_EQ(ba->speedFactor, row.factor) << row.what;
        EXPECT_FLOAT_EQ(bb->speedFactor, row.factor) << row.what;
        EXPECT_EQ(ba->bumperId, static_cast<int32_t>(getEntityGuid(b))) << row.what;
        EXPECT_EQ(bb->bumperId, static_cast<int32_t>(getEntityGuid(a))) << row.what;
        EXPECT_TRUE(a->getComponent<DirectionCpt>()->motion == kLeft) << row.what;
        EXPECT_TRUE(b->getComponent<DirectionCpt>()->motion == kRight) << row.what;
        EXPECT_FLOAT_EQ(c(a)->speedBoost, getBattleConfig().speedBoostOnBump) << row.what;
        y += 1.0f;
    }
    // Both are simulated here: one push event for each.
    EXPECT_EQ(postedOf(BaseEvent<GulperPushedEvent>::getTypeId()).size(), 8u);
}

// The push away from b would send a from x = 1.5 into the wall on its left. As it stands still it
// gets no bump and keeps its move state, while b is bumped all the same.
TEST_F(CharacterSystemTest, AStandingCharacterPushedTowardAWallIsNotBumped) {
    Entity* a = character(1.5f, 3.5f, kNone);
    Entity* b = character(2.5f, 3.5f, kLeft);
    meet(a, b);
    EXPECT_EQ(a->getComponent<BumpStateCpt>(), nullptr);
    EXPECT_NE(a->getComponent<MoveStateCpt>(), nullptr);
    EXPECT_NE(b->getComponent<BumpStateCpt>(), nullptr);
    // Moving, it is sent back along its own axis, away from the other.
    Entity* m = character(1.5f, 5.5f, kLeft);
    Entity* n = character(2.5f, 5.5f, kLeft);
    meet(m, n);
    ASSERT_NE(m->getComponent<BumpStateCpt>(), nullptr);
    EXPECT_TRUE(m->getComponent<DirectionCpt>()->motion == kLeft);
}

TEST_F(CharacterSystemTest, TheEchoOfABumpByActorZeroChangesNothing) {
    Entity* a = character(4.5f, 3.5f, kRight);
    Entity* b = character(5.5f, 3.5f, kLeft);
    setEntityGuid(a, 0); // identifier 0 is a real actor
    meet(a, b);
    ASSERT_EQ(b->getComponent<BumpStateCpt>()->bumperId, 0);
    // Because 0 is a valid identifier here, bumperId 0 cannot serve as a mark for "nobody". The
    // repeated push, with another direction and factor, must be recognised as coming from the same
    // bumper: factor 1.2 and the motion to the right remain.
    characters().bumpCharacter(b, a, kUp, 0, 0.8f);
    EXPECT_FLOAT_EQ(b->getComponent<BumpStateCpt>()->speedFactor, 1.2f);
    EXPECT_TRUE(b->getComponent<DirectionCpt>()->motion == kRight);
    // The received echo of the same push changes nothing either.
    setEntityGuid(a, kFirstGuid + 100);
    // The event is reported as accepted although nothing is applied: true stands for a valid
    // event, not for a changed bump.
    EXPECT_TRUE(characters().onGulperPushed(GulperPushedEvent::make(0, static_cast<int32_t>(kFirstGuid + 100),
                                                                    static_cast<int32_t>(getEntityGuid(b)), 0.0f, 1.0f, 0.8f)));
    EXPECT_FLOAT_EQ(b->getComponent<BumpStateCpt>()->speedFactor, 1.2f);
    EXPECT_TRUE(b->getComponent<DirectionCpt>()->motion == kRight);
}

// Worked 16 ms steps: 1.5 loses 0.45 and ends at 1.05. For 0.1 the share would be 0.03, so the
// minimum of 0.05 applies. 0.01 would fall below zero and is held at 0.
TEST_F(CharacterSystemTest, BoostDecay) {
    const struct {
        float boost, expected;
    } rows[] = {
        {1.5f, 1.05f}, // loses 0.3 of itself per 16 ms
        {0.1f, 0.05f}, // below 0.05 / 0.3 it loses the minimum 0.05
        {0.01f, 0.0f}, // and stops at exactly 0
        {0.0f, 0.0f},
    };
    for (const auto& row : rows) {
        Entity* e = character(3.5f, 3.5f, kNone);
        c(e)->speedBoost = row.boost;
        characters().updateSpeedBonuses(16);
        EXPECT_NEAR(c(e)->speedBoost, row.expected, 1e-6f) << row.boost;
        // EXPECT_NEAR would accept a tiny remainder; this demands a true zero.
        if (row.expected == 0.0f) {
            EXPECT_EQ(c(e)->speedBoost, 0.0f) << row.boost;
        }
        game.world().getEntityMgr().destroyEntity(e, true);
    }
}

TEST_F(CharacterSystemTest, KillCharacterPostsA32ByteDeathEvent) {
    Entity* victim = character(3.5f, 3.5f, kNone);
    setEntityGuid(victim, 0x01000007u);
    // The time needs more than 32 bits, so a payload that cut it to 4 bytes would fail below.
    game.engine->setGameTime(123456789012LL);
    game.events.posted.clear();
    characters().killCharacter(victim, 0x02000003u, DeathCause::EatenByEnergizer);
    auto posted = postedOf(BaseEvent<PlayerDeathEvent>::getTypeId());
    ASSERT_EQ(posted.size(), 1u);
    const std::vector<uint8_t>& bytes = posted[0].payload;
    // A change to the event must keep this layout: victim at 8, killer at 12, cause at 16 and the
    // 8-byte time at 24, after 4 bytes in between which keep it aligned. 24 + 8 gives the size of
    // 32, asserted before the copies read that far.
    ASSERT_EQ(bytes.size(), 32u);
    int32_t victimId = 0, killerId = 0, cause = 0;
    int64_t time = 0;
    std::memcpy(&victimId, &bytes[8], 4);
    std::memcpy(&killerId, &bytes[12], 4);
    std::memcpy(&cause, &bytes[16], 4);
    std::memcpy(&time, &bytes[24], 8);
    EXPECT_EQ(static_cast<uint32_t>(victimId), 0x01000007u);
    EXPECT_EQ(static_cast<uint32_t>(killerId), 0x02000003u);
    EXPECT_EQ(cause, 4);
    EXPECT_EQ(time, 123456789012LL);

    // Dead or inactive victims post nothing.
    DeadSystem::setDead(victim, true, 1);
    characters().killCharacter(victim, 3, DeathCause::Laser);
    Entity* inactive = character(5.5f, 3.5f, kNone);
    inactive->removeTag(kTagActive, true);
    characters().killCharacter(inactive, 3, DeathCause::Laser);
    EXPECT_EQ(postedOf(BaseEvent<PlayerDeathEvent>::getTypeId()).size(), 1u);
}

TEST_F(CharacterSystemTest, TheKillerStopsByCause) {
    // The table gives the time the killer stands still afterwards. Eating a victim that carries a
    // power-down pellet shortens the usual 1000 to 250, the electric field stops the killer for
    // 250 as well, and glitch or air strike deaths do not stop it at all.
    const struct {
        DeathCause cause;
        bool powerDownVictim;
        int64_t stop; // -1: keeps moving
    } rows[] = {
        {DeathCause::None, false, 1000},
        {DeathCause::Glitch, false, -1},
        {DeathCause::EatenByGhost, false, 1000},
        {DeathCause::EatenByGulper, false, 1000},
        {DeathCause::EatenByEnergizer, false, 1000},
        {DeathCause::EatenByGulper, true, 250},
        {DeathCause::EatenByEnergizer, true, 250},
        {DeathCause::ElectricField, false, 250},
        {DeathCause::Laser, false, 1000},
        {DeathCause::AirStrike, false, -1},
    };
    // Killer and victim of a row share a column, two tiles apart. After 9.5 the column goes back
    // to 1.5, so the tenth row uses the first row's again.
    float x = 1.5f;
    for (const auto& row : rows) {
        Entity* killer = character(x, 2.5f, kRight);
        Entity* victim = character(x, 4.5f, kNone);
        if (row.powerDownVictim) victim->addComponent<PowerDownPelletCpt>();
        const PlayerDeathEvent event = PlayerDeathEvent::make(static_cast<int32_t>(getEntityGuid(victim)),
                                                              static_cast<int32_t>(getEntityGuid(killer)), static_cast<int32_t>(row.cause), 50);
        EXPECT_TRUE(characters().onPlayerDeath(event));
        EXPECT_TRUE(DeadSystem::isDead(victim));
        const StopStateCpt* stop = killer->getComponent<StopStateCpt>();
        if (row.stop < 0) {
            EXPECT_EQ(stop, nullptr) << static_cast<int>(row.cause);
        } else {
            ASSERT_NE(stop, nullptr) << static_cast<int>(row.cause);
            EXPECT_EQ(stop->duration, row.stop) << static_cast<int>(row.cause) << " " << row.powerDownVictim;
        }
        // A second event for the same victim changes nothing.
        EXPECT_FALSE(characters().onPlayerDeath(event));
        x += 1.0f;
        if (x > 10.0f) x = 1.5f;
    }
}

TEST_F(CharacterSystemTest, TheEaterOfTwoTitleCharactersWhicheverComesFirst) {
    // Each pair is met once; the energized (or baiting) one is given first or second.
    for (const bool eaterFirst : {true, false}) {
        for (const bool bait : {false, true}) {
            // The four pairs get different places, as they all stay in the maze: x tells bait from
            // energizer, y tells the order of the arguments.
            const float y = eaterFirst ? 2.5f : 4.5f;
            const float x = bait ? 6.5f : 2.5f;
            Entity* eater = character(x, y, kRight);
            Entity* victim = character(x + 1.0f, y, kLeft);
            // There are two ways to be the eater: being energized oneself, or meeting one who is
            // baited. In both cases the eater stops for 1000 and is marked as having eaten, while
            // the victim is held for 10000.
            if (bait) {
                services.baited = victim;
            } else {
                services.energized = eater;
            }
            if (eaterFirst) {
                meet(eater, victim);
            } else {
                meet(victim, eater);
            }
            const std::string what = std::string(eaterFirst ? "eater first" : "eater second") + (bait ? ", bait" : "");
            ASSERT_NE(eater->getComponent<StopStateCpt>(), nullptr) << what;
            ASSERT_NE(victim->getComponent<StopStateCpt>(), nullptr) << what;
            EXPECT_EQ(eater->getComponent<StopStateCpt>()->duration, 1000) << what;
            EXPECT_EQ(victim->getComponent<StopStateCpt>()->duration, 10000) << what;
            EXPECT_TRUE(c(eater)->hasEaten) << what;
            EXPECT_FALSE(c(victim)->hasEaten) << what;
            // Both are cleared so that findPoweredUpGulper does not still return the eater of an
            // earlier pair.
            services.energized = services.baited = nullptr;
        }
    }
    // An invincible victim is bumped instead.
    Entity* eater = character(2.5f, 6.5f, kRight);
    Entity* victim = character(3.5f, 6.5f, kLeft);
    services.energized = eater;
    services.invincible = victim;
    meet(victim, eater);
    EXPECT_NE(victim->getComponent<BumpStateCpt>(), nullptr);
    EXPECT_NE(eater->getComponent<BumpStateCpt>(), nullptr);
}

TEST_F(CharacterSystemTest, TheCollisionHooksReachTheCharacterSystem) {
    Entity* victim = character(3.5f, 3.5f, kNone);
    game.events.posted.clear();
    // Going through the hooks must have the same effect as calling the system directly: one death
    // event, and a bump for the pair.
    CollisionHooks::get().killCharacter(victim, 9, DeathCause::EatenByGhost);
    EXPECT_EQ(postedOf(BaseEvent<PlayerDeathEvent>::getTypeId()).size(), 1u);
    Entity* a = character(5.5f, 3.5f, kRight);
    Entity* b = character(6.5f, 3.5f, kLeft);
    CollisionHooks::get().onGulpersMeet(contactBetween(a, b), a, b, {5.5f, 3.5f}, {6.5f, 3.5f});
    EXPECT_NE(a->getComponent<BumpStateCpt>(), nullptr);
}

TEST_F(CharacterSystemTest, DotsAreCappedAndGiveTheFullSpeedBonus) {
    getBattleConfig().maxGulpDots = 10;
    getBattleConfig().maxGulpdotSpeedFactor = 1.5f;
    Entity* e = character(3.5f, 3.5f, kNone);
    // The bonus is the share of the maximum: 5 of 10 dots give half of 1.5, which is 0.75. Seven
    // more would make 12 but stop at 10, which gives exactly 1.5. It is read after
    // updateSpeedBonuses, which derives it from the dots.
    for (int i = 0; i < 5; ++i) characters().addCarriedDot(*c(e));
    characters().updateSpeedBonuses(16);
    EXPECT_FLOAT_EQ(c(e)->carriedDots, 5.0f);
    EXPECT_FLOAT_EQ(c(e)->dotSpeedBonus, 0.75f);
    for (int i = 0; i < 7; ++i) characters().addCarriedDot(*c(e));
    characters().updateSpeedBonuses(16);
    EXPECT_EQ(c(e)->carriedDots, 10.0f);
    EXPECT_EQ(c(e)->dotSpeedBonus, 1.5f);
    EXPECT_EQ(GameMode::getMaxDots(), 10);
}

TEST_F(CharacterSystemTest, ALeaverBecomesABotWithTheSameIdentifier) {
    Entity* leaver = character(3.5f, 3.5f, kNone);
    setEntityGuid(leaver, 0x01000002u);
    leaver->addComponent<OnlinePlayerCpt>();
    services.bots = true;
    // With bots switched on, the entity lives on: the online component goes, an AI controller
    // comes with a playerIndex one above the 2 passed in, and the identifier stays, so events
    // naming it still find it.
    characters().onPlayerLeft(leaver, 2, 100);
    EXPECT_EQ(leaver->getComponent<OnlinePlayerCpt>(), nullptr);
    ASSERT_NE(leaver->getComponent<GulperAIControllerCpt>(), nullptr);
    EXPECT_EQ(leaver->getComponent<GulperAIControllerCpt>()->playerIndex, 3);
    EXPECT_EQ(getEntityGuid(leaver), 0x01000002u);
    ASSERT_EQ(services.cameBack.size(), 1u);
    EXPECT_EQ(services.cameBack[0], leaver);
    EXPECT_FALSE(DeadSystem::isDead(leaver));

    // Without bots the leaver dies and gets no controller.
    services.bots = false;
    Entity* gone = character(5.5f, 3.5f, kNone);
    characters().onPlayerLeft(gone, 1, 100);
    EXPECT_TRUE(DeadSystem::isDead(gone));
    EXPECT_EQ(gone->getComponent<GulperAIControllerCpt>(), nullptr);
}

TEST_F(CharacterSystemTest, PeerEventsAreCheckedBeforeTheyAct) {
    Entity* a = character(4.5f, 3.5f, kNone);
    Entity* b = character(5.5f, 3.5f, kNone);
    const int32_t ia = static_cast<int32_t>(getEntityGuid(a)), ib = static_cast<int32_t>(getEntityGuid(b));
    // NaN compares false with every number, so a check that only asks for "too large" or "too
    // small" would let it through; hence its own rows.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        int32_t pusher, pushed;
        float dx, dy, factor;
        const char* log; // nullptr: no log line
    } pushes[] = {
        {"unknown pusher", 999, ib, 1, 0, 0.8f, nullptr},
        {"no pushed", ia, -1, 1, 0, 0.8f, nullptr},
        {"NaN direction", ia, ib, nan, 0, 0.8f, "not a unit vector"},
        {"infinite direction", ia, ib, inf, 0, 0.8f, "not a unit vector"},
        {"long direction", ia, ib, 3, 0, 0.8f, "not a unit vector"},
        {"zero direction", ia, ib, 0, 0, 0.8f, "not a unit vector"},
        {"huge factor", ia, ib, 1, 0, 100.0f, "speed factor"},
        {"negative factor", ia, ib, 1, 0, -1.0f, "speed factor"},
        {"NaN factor", ia, ib, 1, 0, nan, "speed factor"},
    };
    // Unknown identifiers are refused quietly, bad numbers with a log line; both must leave b
    // without a bump.
    for (const auto& row : pushes) {
        ConsoleLog log;
        EXPECT_FALSE(characters().onGulperPushed(GulperPushedEvent::make(0, row.pusher, row.pushed, row.dx, row.dy, row.factor)))
            << row.what;
        const std::string out = log.take();
        if (row.log) {
            EXPECT_NE(out.find(row.log), std::string::npos) << row.what << ": " << out;
        } else {
            EXPECT_EQ(out.find("refused"), std::string::npos) << row.what << ": " << out;
        }
        EXPECT_EQ(b->getComponent<BumpStateCpt>(), nullptr) << row.what;
    }
    // The counterpart to the refused rows: the same two characters, a unit direction and factor
    // 0.8. It shows that the refusals came from the bad values and not from the pair.
    EXPECT_TRUE(characters().onGulperPushed(GulperPushedEvent::make(0, ia, ib, 1, 0, 0.8f)));
    ASSERT_NE(b->getComponent<BumpStateCpt>(), nullptr);
    EXPECT_EQ(b->getComponent<BumpStateCpt>()->bumperId, ia);

    // -1 and 8 lie just outside the accepted causes; 7 still passes further down.
    for (const int32_t cause : {-1, 8, 1000}) {
        ConsoleLog log;
        EXPECT_FALSE(characters().onPlayerDeath(PlayerDeathEvent::make(ia, ib, cause, 0))) << cause;
        EXPECT_NE(log.take().find("cause"), std::string::npos) << cause;
        EXPECT_FALSE(DeadSystem::isDead(a)) << cause;
    }
    EXPECT_FALSE(characters().onPlayerDeath(PlayerDeathEvent::make(12345, ib, 2, 0)));
    EXPECT_TRUE(characters().onPlayerDeath(PlayerDeathEvent::make(ia, 12345, 7, 0))); // a missing killer is fine
    EXPECT_TRUE(DeadSystem::isDead(a));
}

TEST_F(CharacterSystemTest, BumpsEndAfterTheirDuration) {
    Entity* a = character(4.5f, 3.5f, kRight);
    Entity* b = character(5.5f, 3.5f, kLeft);
    meet(a, b);
    ASSERT_NE(a->getComponent<BumpStateCpt>(), nullptr);
    // The bump still holds when exactly its duration has passed and ends one step later. The
    // duration is read first, as the component is gone afterwards.
    const int32_t duration = a->getComponent<BumpStateCpt>()->getBumpDuration();
    characters().updateBumps(duration);
    EXPECT_NE(a->getComponent<BumpStateCpt>(), nullptr);
    characters().updateBumps(1);
    EXPECT_EQ(a->getComponent<BumpStateCpt>(), nullptr);
    EXPECT_NE(a->getComponent<MoveStateCpt>(), nullptr);
}

TEST_F(CharacterSystemTest, NewCharactersGetTheirStateAndOffsets) {
    // The offset is a counter shared by all characters, growing by 0.05 per call. It is reset
    // first because earlier characters may have moved it, and afterwards to leave no trace.
    CharacterSystem::resetCharacterOffset();
    EXPECT_FLOAT_EQ(CharacterSystem::nextCharacterOffset(), 0.0f);
    EXPECT_FLOAT_EQ(CharacterSystem::nextCharacterOffset(), 0.05f);
    EXPECT_NEAR(CharacterSystem::nextCharacterOffset(), 0.10f, 1e-6f);
    CharacterSystem::resetCharacterOffset();

    Entity* e = character(3.5f, 3.5f, kNone);
    // Preset stopped with a MoveStateCpt left over from its template.
    e->removeComponent<MoveStateCpt>(true);
    // stateTypeId will say stopped while a move component is present; initCharacter has to follow
    // the type, removing the wrong component and adding the right one.
    c(e)->stateTypeId = Component<StopStateCpt>::GetTypeId();
    e->addComponentFromGD(Component<MoveStateCpt>::GetTypeId());
    characters().initCharacter(e);
    EXPECT_EQ(e->getComponent<MoveStateCpt>(), nullptr);
    EXPECT_NE(e->getComponent<StopStateCpt>(), nullptr);
    Entity* fresh = character(5.5f, 3.5f, kNone);
    // Without a preset type the character falls back to moving, and the type is written back to
    // match the component.
    c(fresh)->stateTypeId = kNoComponentType;
    fresh->removeComponent<MoveStateCpt>(true);
    characters().initCharacter(fresh);
    EXPECT_NE(fresh->getComponent<MoveStateCpt>(), nullptr);
    EXPECT_EQ(c(fresh)->stateTypeId, Component<MoveStateCpt>::GetTypeId());
}

} // namespace

namespace {

TEST_F(CharacterSystemTest, WholeCastOperations) {
    Entity* a = character(3.5f, 3.5f, kNone);
    Entity* b = character(5.5f, 3.5f, kNone, true);
    // Starting at 0.5 shows that the boost is added, not set; the ghost starts from 0 and ends
    // with just the boost.
    c(a)->speedBoost = 0.5f;
    characters().onGlitchStart();
    EXPECT_FLOAT_EQ(c(a)->speedBoost, 0.5f + getBattleConfig().speedBoostOnHurry);
    EXPECT_FLOAT_EQ(c(b)->speedBoost, getBattleConfig().speedBoostOnHurry);
    characters().armPowerUpTimeBonus();
    EXPECT_TRUE(c(a)->grantsPowerUpTime && c(b)->grantsPowerUpTime);
    CharacterSystem::setEjected(b);
    // Null is accepted and leaves the earlier ejection as it is.
    CharacterSystem::setEjected(nullptr);
    EXPECT_TRUE(c(b)->isEjected);
    EXPECT_FALSE(c(a)->isEjected);

    getBattleConfig().comeBackEnabled = false;
    EXPECT_FALSE(CharacterSystem::isComeBackAllowed());
    getBattleConfig().comeBackEnabled = true;
    EXPECT_TRUE(CharacterSystem::isComeBackAllowed());
    // The setting alone is not enough: a finished game refuses the come-back even with it on.
    game.engine->setGameOver(true);
    EXPECT_FALSE(CharacterSystem::isComeBackAllowed());
}

struct AnimName {
    uint32_t hash;
    const char* text;
};

class CharacterAnimNameTest : public testing::TestWithParam<AnimName> {};

TEST_P(CharacterAnimNameTest, IsTheHashOfItsTextAndKnownByTheNameDatabaseOnceTheSystemRuns) {
    GameTestWorld game;
    // Turning a hash back into its text needs the name to be registered, which has happened once
    // the systems are active, so this comes before the lookup.
    game.world().activateAll();
    EXPECT_EQ(GetParam().hash, djb2Hash(GetParam().text));
    EXPECT_STREQ(lookupHashedName(GetParam().hash), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    States, CharacterAnimNameTest,
    testing::Values(AnimName{CharacterAnimNames::kIdleUp, "Idle_Up"}, AnimName{CharacterAnimNames::kIdleDown, "Idle_Down"},
                    AnimName{CharacterAnimNames::kIdleLeft, "Idle_Left"}, AnimName{CharacterAnimNames::kIdleRight, "Idle_Right"},
                    AnimName{CharacterAnimNames::kWalkUp, "Walk_Up"}, AnimName{CharacterAnimNames::kWalkDown, "Walk_Down"},
                    AnimName{CharacterAnimNames::kWalkLeft, "Walk_Left"}, AnimName{CharacterAnimNames::kWalkRight, "Walk_Right"},
                    AnimName{CharacterAnimNames::kDieAndBlink, "DieAndBlink"}, AnimName{CharacterAnimNames::kHaloDie, "Halo_Die"}),
    [](const testing::TestParamInfo<AnimName>& info) {
        // The result becomes part of the test's name, so it must be unique and is kept to letters:
        // Idle_Up turns into IdleUp. std::remove only moves the kept characters forward, and erase
        // cuts off the rest.
        std::string name = info.param.text;
        name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
        return name;
    });

} // namespace
