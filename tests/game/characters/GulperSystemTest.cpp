#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/ReadLua.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/gulper/CharacterAnimNames.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/world/OnlineComponents.h"
#include "game/playerdata/SkinMgr.h"
#include "game/world/AnimAssembly.h"
#include "game/presentation/PresentationComponents.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/powers/PowerServices.h"
#include "game/world/GameParams.h"
#include "game/characters/DeadSystem.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "support/GameTestWorld.h"
#include "support/CharacterLayouts.h"
#include "support/StandInPowers.h"
#include "support/TestMaze.h"
#include "tests/support/GameAnimClips.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestMaze;

namespace {

// A walled room of eight by four open cells. Characters stand at cell centres, which makes the
// distances between them round numbers.
const std::vector<std::string> kOpen = {"##########", "#........#", "#........#", "#........#", "#........#", "##########"};

// Answers the online questions from plain fields, so a test can switch between offline and online
// while it runs. It starts offline, and tests that go online set the flag back themselves.
class OnlineMatch : public MatchServices {
public:
    OnlineMatch() { MatchServices::install(this); }
    ~OnlineMatch() override { MatchServices::install(nullptr); }
    bool isOnlineGame() override { return online; }
    int32_t getGameKind() override { return kind; }
    bool online = false;
    int32_t kind = 0;
};

// Counts what the title characters ask of sounds and the rest of the game.
class CountingServices : public CharacterServices {
public:
    // Replaces the installed services for the life of the fixture. Calls that are not overridden
    // here still run the base class code.
    CountingServices() { CharacterServices::install(this); }
    ~CountingServices() override { CharacterServices::install(nullptr); }
    void playEnergized3Sec() override { ++beeps; }
    void setLabelText(Entity* label, const std::string& text) override { (void)label, labels.push_back(text); }
    void markGhostWillComeBack(Entity* ghost) override { comingBack.push_back(ghost); }
    int beeps = 0;
    std::vector<std::string> labels;
    std::vector<Entity*> comingBack;
};

// The default powers with a timing a test sets; a refusal when asked.
class TestPowers : public KestoTest::StandInPowers {
public:
    // Counts the attempt before looking at refuse, so refused starts are in the count too. A null
    // result is how a refusal reaches the caller.
    PowerCptBase* applyPowerUp(int32_t type, Entity* holder) override {
        ++starts;
        return refuse ? nullptr : StandInPowers::applyPowerUp(type, holder);
    }
    PowerCptBase* applyPowerDown(int32_t type, Entity* holder) override {
        ++starts;
        return refuse ? nullptr : StandInPowers::applyPowerDown(type, holder);
    }
    // Every default power gets the timing.
    void setTiming(int32_t in, int32_t base, int32_t out, int32_t firstBeep = 750) {
        // The last value is the wait from the opening of the ending window to the first beep, not
        // a time measured from the start of the power.
        for (auto& power : defaultPowers) {
            power.timing.animInDuration = in;
            power.timing.powerBaseDuration = base;
            power.timing.animOutDuration = out;
            power.timing.endingFeedbackPeriod = firstBeep;
        }
    }
    bool refuse = false;
    int starts = 0;
};

class GulperSystemTest : public testing::Test {
protected:
    GulperSystemTest() : maze(game, kOpen) {
        maze.start();
        // No in phase, 10000 ms active and 500 ms out. The ending window opens 3000 ms before the
        // active phase ends, so at 7000.
        powers.setTiming(0, 10000, 500);
    }
    ~GulperSystemTest() override {
        // Both objects are shared by the whole process. Without the reset, a changed beep period
        // or a round winner would leak into the next test.
        getBattleConfig() = BattleConfig();
        PlayerSlots::get() = PlayerSlots();
    }

    GulperSystem& gulpers() { return *game.world().m_gulperSystem; }
    // A title character with a collision component at (x, y).
    Entity* gulper(float x, float y, Vector2 motion = {0, 0}) {
        // The name takes the counter before it goes up and the guid takes it after: the first
        // character is "g0" with guid 0x05000001.
        const std::string name = "g" + std::to_string(m_count++);
        maze.defineCharacter(name.c_str());
        Entity* e = maze.spawn(name.c_str(), x, y, NONE, true);
        // Needed by typeOf, which reads the collision component without a null check.
        e->addComponent<CollisionCpt>();
        e->getComponent<DirectionCpt>()->motion = motion;
        setEntityGuid(e, 0x05000000u + static_cast<ActorGUID>(m_count));
        return e;
    }
    static GulperCpt& g(Entity* e) { return *e->getComponent<GulperCpt>(); }
    // Side 0 stands for the whole character; the other sides are not looked at.
    static int32_t typeOf(Entity* e) { return e->getComponent<CollisionCpt>()->sideTypes[0]; }

    GameTestWorld game;
    TestMaze maze;
    OnlineMatch match;
    CountingServices services;
    TestPowers powers;
    int m_count = 0;
};

// Phases are numbered 0 for in, 1 for active and 2 for out. Applying a power enters phase 0, and
// it is an update that moves it on, even when the in phase lasts 0 ms.
TEST_F(GulperSystemTest, APowerWithoutAnInPhaseIsActiveInItsFirstUpdate) {
    GulperCpt& a = g(gulper(2.5f, 2.5f));
    GulperSystem::applyPowerUp(a, PowerType::kEnergized);
    ASSERT_NE(a.power, nullptr);
    EXPECT_EQ(a.powerPhase, 0);
    // 10000 ms active less the 3000 ms ending window.
    EXPECT_EQ(a.endingFeedbackStart, 7000);
    a.updatePower(16);
    EXPECT_EQ(a.powerPhase, 1);
    EXPECT_EQ(a.phaseElapsed, 16); // the update's dt counts in the active phase
    EXPECT_FALSE(a.isPowerEnding());
    // The elapsed time is set by hand to probe both sides of the edge: 6999 is not yet ending, and
    // exactly 7000 is.
    a.phaseElapsed = 6999;
    EXPECT_FALSE(a.isPowerEnding());
    EXPECT_EQ(a.getPowerUpEndingProgress(), 0.0f);
    a.phaseElapsed = 7000;
    EXPECT_TRUE(a.isPowerEnding());
    a.phaseElapsed = 8500;
    // Two different scales. The ending progress runs over the window, (8500 - 7000) / 3000 = 0.5,
    // while the phase progress runs over the whole active phase, 8500 / 10000 = 0.85.
    EXPECT_FLOAT_EQ(a.getPowerUpEndingProgress(), 0.5f);
    EXPECT_FLOAT_EQ(a.getPowerPhaseProgress(), 0.85f);
}

TEST_F(GulperSystemTest, EndingBeepsSpeedUpForAPowerUpAndStayFlatForAPowerDown) {
    getBattleConfig().powerUpBeepingSoundPeriod = 750;
    // Both kinds run on the same timing, so any difference in the beeps comes from the kind of
    // power.
    for (const bool powerUp : {true, false}) {
        GulperCpt& a = g(gulper(2.5f, 2.5f));
        if (powerUp) {
            GulperSystem::applyPowerUp(a, PowerType::kLaser);
        } else {
            GulperSystem::applyPowerDown(a, PowerType::kSlowDown);
        }
        // Cleared after the power starts, so that what is counted comes from the updates alone.
        services.beeps = 0;
        std::vector<std::pair<int32_t, int32_t>> beeps; // (phaseElapsed, next period)
        int32_t firstBeepAt = -1;
        // Stops at the out phase. The limit of 2000 steps of 10 ms is twice the active time, so a
        // phase that never ends fails the test instead of hanging it.
        for (int i = 0; i < 2000 && a.powerPhase < 2; ++i) {
            const int before = services.beeps;
            a.updatePower(10);
            if (services.beeps != before) {
                if (firstBeepAt < 0) firstBeepAt = a.phaseElapsed;
                // Read after the update, so the elapsed time already includes this step and the
                // period is the wait until the next beep.
                beeps.emplace_back(a.phaseElapsed, a.feedbackPeriod);
            }
        }
        ASSERT_FALSE(beeps.empty()) << powerUp;
        // The window opens at 7000 and the first beep comes 750 later; the frame that opens the
        // window counts whole (10 ms steps: 6990 to 7000 counts too).
        EXPECT_EQ(firstBeepAt, 7000 + 750 - 10) << powerUp;
        for (const auto& [elapsed, period] : beeps) {
            if (!powerUp) {
                // A power-down keeps the configured 750 ms through the whole window.
                EXPECT_EQ(period, 750) << elapsed;
                continue;
            }
            const float t = std::min(1.0f, (elapsed - 7000) / 3000.0f);
            // The wait falls along a square curve from 750 ms at the start of the window to 100 ms
            // at its end. At 8500, t is 0.5, so 0.25 * 650 + 100 = 262.5, cut to 262.
            EXPECT_EQ(period, static_cast<int32_t>((1 - t) * (1 - t) * 650.0f + 100.0f)) << elapsed;
        }
        if (powerUp) {
            EXPECT_LT(beeps.back().second, 200); // nearly every 100 ms as the window closes
        }
        EXPECT_EQ(a.powerPhase, 2);
    }
}

// With a definition's default timing (no in or out phase, 8000 ms active, first beep 750 ms after
// the ending window opens): active from the first frame, beeps from 5000 ms, out at 8000 ms.
TEST_F(GulperSystemTest, ThePowerDefaultsActAtOnceBeepFromFiveSecondsAndEndAtEight) {
    getBattleConfig().powerUpBeepingSoundPeriod = 750;
    // Replaces the timing set by the fixture with that of a default-constructed definition.
    for (auto& power : powers.defaultPowers) power.timing = PowerUpGD();
    GulperCpt& a = g(gulper(2.5f, 2.5f));
    GulperSystem::applyPowerUp(a, PowerType::kEnergized);
    ASSERT_NE(a.power, nullptr);
    // 8000 ms active less the same 3000 ms window.
    EXPECT_EQ(a.endingFeedbackStart, 5000);
    a.updatePower(10);
    EXPECT_EQ(a.powerPhase, 1);
    EXPECT_EQ(a.phaseElapsed, 10);
    services.beeps = 0;
    int32_t firstBeepAt = -1;
    // No step limit here: the loop relies on the phase moving on. The update above counted 10 ms,
    // so 799 more updates of 10 ms reach 8000.
    while (a.powerPhase == 1) {
        const int before = services.beeps;
        a.updatePower(10);
        if (services.beeps != before && firstBeepAt < 0) firstBeepAt = a.phaseElapsed;
    }
    // The frame that opens the window (4990 to 5000 ms) counts whole.
    EXPECT_EQ(firstBeepAt, 5000 + 750 - 10);
    EXPECT_EQ(a.powerPhase, 2);
    EXPECT_EQ(a.phaseElapsed, 0); // entered in the frame that reached 8000 ms of the active phase
}

// The same steps run once as client and once as host. The host ends the power when the out phase
// is over, while the client goes on holding it past that time.
TEST_F(GulperSystemTest, OnAnOnlineClientTheOutPhaseWaitsForTheHost) {
    for (const bool host : {false, true}) {
        Entity* e = gulper(2.5f, 2.5f);
        e->addComponent<LocalPlayerControllerCpt>();
        GulperCpt& a = g(e);
        match.online = true;
        game.engine->getOnlineMgr().setHost(host);
        GulperSystem::applyPowerUp(a, PowerType::kEnergized);
        a.updatePower(16);
        // One large step takes the active phase past its 10000 ms, and the update lands in the out
        // phase.
        a.updatePower(10000);
        ASSERT_EQ(a.powerPhase, 2);
        // 600 ms is longer than the 500 ms out phase, so time alone can no longer be what keeps
        // the power.
        a.updatePower(600);
        EXPECT_EQ(a.holdsPowerUp(), !host) << host;
        // The phase number stays at 2 even on the host, where the power is gone. Use holdsPowerUp
        // to find out whether a power runs, not the phase.
        EXPECT_EQ(a.powerPhase, 2);
        match.online = false;
    }
}

// An energized power decides the type ahead of invincibility, and invincibility decides it ahead
// of the plain type. Each step below takes away the top layer and checks the one beneath it.
TEST_F(GulperSystemTest, CollisionTypesFollowThePowerAndTheInvincibility) {
    getBattleConfig().invicibilityTime = 2000.0f;
    const struct {
        bool online;
        int32_t energized, invincible, plain;
    } rows[] = {{false, 9, 13, 0}, {true, 10, 14, 6}};
    for (const auto& row : rows) {
        match.online = row.online;
        // With the online row this makes the device a client.
        game.engine->getOnlineMgr().setHost(false);
        Entity* e = gulper(2.5f, 2.5f);
        GulperCpt& a = g(e);
        // Set before the power starts, so both are present at once and the energized type has to
        // win.
        a.invincibility = 100.0f;
        GulperSystem::applyPowerUp(a, PowerType::kEnergized);
        EXPECT_EQ(typeOf(e), row.energized);
        // Ending the power must work out the type again at once, without waiting for an update.
        GulperSystem::endPowerUp(a);
        EXPECT_EQ(typeOf(e), row.invincible);
        // Invincibility counts down with the time speed factor: 2 x 40 ms, then 2 x 10 ms more.
        game.engine->setTimeSpeedFactor(2.0f);
        gulpers().update(40);
        EXPECT_FLOAT_EQ(a.invincibility, 20.0f);
        EXPECT_EQ(typeOf(e), row.invincible);
        gulpers().update(10);
        // 20 - 2 x 10 leaves exactly zero, and zero already counts as over: the type is plain in
        // the same update.
        EXPECT_LE(a.invincibility, 0.0f);
        EXPECT_EQ(typeOf(e), row.plain);
        // The engine is shared by the rows and by the checks after the loop, so the normal speed
        // has to return.
        game.engine->setTimeSpeedFactor(1.0f);
        game.engine->destroyActor(e);
        game.frame();
    }
    match.online = false;
    // The other powers: held power-ups, then baited and muzzled; the plain power-downs change nothing.
    Entity* e = gulper(2.5f, 2.5f);
    GulperCpt& a = g(e);
    // These rows run offline and without invincibility, so a power that does not set a type of its
    // own shows as 0.
    const struct {
        bool up;
        int32_t type, expected;
    } powerRows[] = {{true, 1, 15}, {true, 3, 15}, {false, 2, 17}, {false, 3, 19}, {false, 0, 0}, {false, 1, 0}};
    for (const auto& row : powerRows) {
        if (row.up) {
            GulperSystem::applyPowerUp(a, row.type);
        } else {
            GulperSystem::applyPowerDown(a, row.type);
        }
        EXPECT_EQ(typeOf(e), row.expected) << row.up << row.type;
        // Both kinds are ended in each row, though one of them was never started. Ending a power
        // that is not held must therefore do no harm.
        GulperSystem::endPowerUp(a);
        GulperSystem::endPowerDown(a);
    }
}

// The repeated start must not reach the power services, nor restart the timeline. Either one would
// let a holder stretch a power by applying it again.
TEST_F(GulperSystemTest, ApplyingTheHeldPowerUpAgainChangesNothing) {
    GulperCpt& a = g(gulper(2.5f, 2.5f));
    GulperSystem::applyPowerUp(a, PowerType::kEnergized);
    a.updatePower(16);
    a.updatePower(500);
    const int starts = powers.starts;
    GulperSystem::applyPowerUp(a, PowerType::kEnergized);
    EXPECT_EQ(powers.starts, starts);
    EXPECT_EQ(a.powerPhase, 1);
    // 16 + 500: the elapsed time runs on as if the second call had not happened.
    EXPECT_EQ(a.phaseElapsed, 516);
    // -1 ends it.
    GulperSystem::applyPowerUp(a, PowerType::kNone);
    EXPECT_FALSE(a.holdsPowerUp());
    EXPECT_EQ(a.power, nullptr);
    EXPECT_EQ(a.speedMultiplier, 0.0f);
}

// The bonus needs a living character besides the killer, which is why a third one is present: it
// keeps the match going after the victim dies.
TEST_F(GulperSystemTest, KillBonusLengthensTheHoldersPhaseOnce) {
    Entity* killer = gulper(2.5f, 2.5f);
    Entity* victim = gulper(4.5f, 2.5f);
    Entity* other = gulper(6.5f, 2.5f);
    powers.defaultPowers[0].timing.gulperKillTimeBonus = 2500;
    GulperCpt& k = g(killer);
    GulperSystem::applyPowerUp(k, PowerType::kEnergized);
    k.updatePower(16);
    k.phaseElapsed = 1000;
    // Comes before the kill. The grant uses up the victim's grantsPowerUpTime flag, so one victim
    // cannot pay twice.
    game.world().m_characterSystem->armPowerUpTimeBonus();
    DeadSystem::setDead(victim, true);
    gulpers().refreshPowerUpTimer(killer, victim, DeathCause::EatenByEnergizer);
    // The bonus works by lowering the elapsed time. 2500 is more than the 1000 already spent, and
    // the result is 0, not a negative time.
    EXPECT_EQ(k.phaseElapsed, 0);
    EXPECT_FALSE(victim->getComponent<CharacterCpt>()->grantsPowerUpTime);
    // Whole seconds, cut and not rounded up: 2500 ms shows as 2.
    EXPECT_EQ(getTimeBonusSeconds(2500), 2);
    EXPECT_EQ(makeTimeBonusText(2500).rfind("2", 0), 0u) << makeTimeBonusText(2500);
    // The label effect is asked for on the killer.
    const auto* children = killer->getComponent<ChildTransformCpt>();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->pending.size(), 1u);
    EXPECT_EQ(children->pending[0].templateHash, HashedName("fx_powerup_time_gained").value);
    // A second kill of the same victim grants nothing more.
    k.phaseElapsed = 3000;
    gulpers().refreshPowerUpTimer(killer, victim, DeathCause::EatenByEnergizer);
    EXPECT_EQ(k.phaseElapsed, 3000);
    // With only the killer alive nothing is granted.
    victim->getComponent<CharacterCpt>()->grantsPowerUpTime = true;
    DeadSystem::setDead(other, true);
    gulpers().refreshPowerUpTimer(killer, victim, DeathCause::EatenByEnergizer);
    EXPECT_EQ(k.phaseElapsed, 3000);
    EXPECT_TRUE(victim->getComponent<CharacterCpt>()->grantsPowerUpTime);
}

// The ghost is replaced by a new entity made from its player's layout. Identity, dots, offset,
// motion and position move across, and the old entity is marked for destruction.
TEST_F(GulperSystemTest, AGhostComesBackAsItsPlayersTitleCharacter) {
    getBattleConfig().invicibilityTime = 1500.0f;
    // The layout number is one above the player index: this one serves index 0, the index given to
    // the ghost below.
    Entity* layout = KestoTest::makeTitleCharacterLayout(game, "battlegulper1");
    layout->addComponent<CollisionCpt>(nullptr, false);
    layout->addComponent<OnlineCpt>(nullptr, false);
    layout->addComponent<LocalPlayerControllerCpt>(nullptr, false);

    maze.defineCharacter("ghost");
    Entity* ghost = maze.spawn("ghost", 3.5f, 2.5f, NONE, false);
    ghost->addComponent<GhostCpt>()->playerIndex = 0;
    ghost->addComponent<LocalPlayerControllerCpt>()->controllerNum = 1;
    // Values that differ from a fresh character's, so that a missed copy shows up in the checks.
    ghost->getComponent<CharacterCpt>()->carriedDots = 3.0f;
    ghost->getComponent<CharacterCpt>()->characterOffset = 0.15f;
    ghost->getComponent<DirectionCpt>()->motion = {1, 0};
    setEntityGuid(ghost, 0x07000042u);

    GulperCpt* back = gulpers().comeBackAsGulper(ghost);
    ASSERT_NE(back, nullptr);
    Entity* e = back->getEntity();
    // The new character takes over the ghost's guid, so lookups by that guid can go on meaning the
    // same player.
    EXPECT_EQ(getEntityGuid(e), 0x07000042u);
    EXPECT_EQ(e->getComponent<CharacterCpt>()->carriedDots, 3.0f);
    EXPECT_FLOAT_EQ(e->getComponent<CharacterCpt>()->characterOffset, 0.15f);
    EXPECT_EQ(e->getComponent<DirectionCpt>()->motion, Vector2(1, 0));
    EXPECT_EQ(e->getComponent<TransformCpt>()->position, Vector2(3.5f, 2.5f));
    EXPECT_EQ(back->playerIndex, 0);
    // The time comes from the battle config set at the top of the test.
    EXPECT_FLOAT_EQ(back->invincibility, 1500.0f);
    EXPECT_TRUE(back->respawning);
    // A returning character skips the come-in animation that a new one starts with.
    EXPECT_FALSE(back->comeIn);
    EXPECT_EQ(typeOf(e), CollisionType::InvincibleLocal);
    EXPECT_EQ(e->getComponent<LocalPlayerControllerCpt>()->controllerNum, 1);
    // A player of this device: no online player, no entry under an online index.
    EXPECT_EQ(e->getComponent<OnlinePlayerCpt>(), nullptr);
    EXPECT_EQ(game.engine->findActorByGuid(kNoOnlinePlayer), nullptr);
    // The ghost is marked and not removed on the spot, which is why it can still be read here.
    EXPECT_NE(ghost->getComponent<DestroyEntityCpt>(), nullptr);
    // The new character must be entered as spawned, because countPlayersInGame takes that list
    // into account.
    const auto& spawned = game.engine->getSpawnedActors();
    EXPECT_NE(std::find(spawned.begin(), spawned.end(), e), spawned.end());
    // A layout that makes no title character leaves the ghost in place.
    Entity* plain = maze.spawn("ghost", 5.5f, 2.5f, NONE, false);
    plain->addComponent<GhostCpt>()->playerIndex = 3;
    // The log goes to standard output so that gtest can capture it. It has to be detached again
    // below, or later tests would print their log.
    setLogConsole(stdout);
    testing::internal::CaptureStdout();
    EXPECT_EQ(gulpers().comeBackAsGulper(plain), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no title character"), std::string::npos);
    setLogConsole(nullptr);
    // A failed comeback must leave the ghost unmarked, or the player would end up with neither
    // character.
    EXPECT_EQ(plain->getComponent<DestroyEntityCpt>(), nullptr);
}

// The table is shifted by one to take in index -1. Indices 0 to 3 have a colour, and the values
// just outside, -1 and 4, give an empty string and not a null pointer.
TEST_F(GulperSystemTest, ColourNamesOfThePlayers) {
    GulperCpt& a = g(gulper(2.5f, 2.5f));
    const char* expected[] = {"", "yellow", "green", "purple", "blue", ""};
    for (int16_t index = -1; index <= 4; ++index) {
        a.playerIndex = index;
        EXPECT_STREQ(getPlayerColorName(a), expected[index + 1]) << index;
    }
}

// The seeker has two characters exactly 2 away, left and right, and one 3 away. The pick among
// equals is random, while the farther one must never be drawn.
TEST_F(GulperSystemTest, NearestTitleCharactersAreDrawnAmongTiesAndCountedInGame) {
    maze.defineCharacter("seeker");
    Entity* seeker = maze.spawn("seeker", 4.5f, 2.5f, NONE, false);
    Entity* left = gulper(2.5f, 2.5f);
    Entity* right = gulper(6.5f, 2.5f);
    Entity* farther = gulper(4.5f, 5.5f);
    const TransformCpt& at = *seeker->getComponent<TransformCpt>();
    std::set<Entity*> picked;
    // A fixed seed for repeatable draws. Forty of them are plenty for both equals to turn up.
    std::srand(7);
    for (int i = 0; i < 40; ++i) picked.insert(gulpers().findNearestGulper(at, false, 10.0f));
    EXPECT_EQ(picked, (std::set<Entity*>{left, right}));
    // With one of the two excluded the result no longer depends on chance.
    EXPECT_EQ(gulpers().findNearestGulperExcluding(at, false, {left}, 10.0f), right);
    EXPECT_EQ(gulpers().findNearestGulper(at, false, 1.5f), nullptr);
    EXPECT_EQ(gulpers().findNearestGulper(at, false, 2.0f) != nullptr, true); // exactly at the bound counts
    GulperSystem::applyPowerUp(g(left), PowerType::kEnergized);
    // The true flag leaves out characters that hold a power-up, so left drops out and right is the
    // sole nearest.
    EXPECT_EQ(gulpers().findNearestGulper(at, true, 10.0f), right);
    EXPECT_EQ(gulpers().findPoweredUpGulper(), &g(left));
    EXPECT_EQ(CharacterServices::get().findPoweredUpGulper(), left);

    EXPECT_EQ(gulpers().countAliveGulpers(), 3u);
    // A dead character leaves both counts at first.
    DeadSystem::setDead(farther, true);
    EXPECT_EQ(gulpers().countAliveGulpers(), 2u);
    EXPECT_EQ(gulpers().countPlayersInGame(), 2);
    // Once it is listed as spawned, the dead character counts as a player in the game again,
    // though it is still not alive.
    game.engine->addSpawnedActor(farther);
    EXPECT_EQ(gulpers().countPlayersInGame(), 3);
}

// The kill touches both sides: the victim loses its power and stores the cause, and the ghost is
// marked as having eaten and is held in place for a moment.
TEST_F(GulperSystemTest, ATitleCharacterEatenByAGhostLosesItsPowersAndStopsTheGhost) {
    // Together with a player index on the ghost, this is what the comeback request is tested
    // under.
    getBattleConfig().comeBackEnabled = true;
    Entity* victim = gulper(2.5f, 2.5f);
    GulperSystem::applyPowerDown(g(victim), PowerType::kBait);
    maze.defineCharacter("ghost");
    Entity* ghost = maze.spawn("ghost", 3.5f, 2.5f, NONE, false);
    ghost->addComponent<GhostCpt>()->playerIndex = 1;
    ghost->addComponent<GhostControllerCpt>()->playerIndex = 2;
    gulpers().onGulperKilled(victim, ghost, DeathCause::EatenByGhost);
    EXPECT_FALSE(g(victim).holdsPowerDown());
    // The cause is stored as its number. The same 2 selects the "ghost" row in the death animation
    // test.
    EXPECT_EQ(g(victim).deathCause, 2);
    EXPECT_TRUE(ghost->getComponent<CharacterCpt>()->hasEaten);
    ASSERT_NE(ghost->getComponent<StopStateCpt>(), nullptr);
    EXPECT_EQ(ghost->getComponent<StopStateCpt>()->duration, 1000);
    EXPECT_EQ(services.comingBack, (std::vector<Entity*>{ghost})); // a player's ghost may come back
    // A level ghost (no player) does not.
    Entity* plainGhost = maze.spawn("ghost", 5.5f, 2.5f, NONE, false);
    plainGhost->addComponent<GhostCpt>();
    // A second victim is used, since the first has already been through a kill. The list stays at
    // one entry because this GhostCpt never got a player index.
    gulpers().onGulperKilled(gulper(6.5f, 2.5f), plainGhost, DeathCause::EatenByGhost);
    EXPECT_EQ(services.comingBack.size(), 1u);
}

// Here the power-up of a player who stays ends as well, not just the leaver's.
TEST_F(GulperSystemTest, ALeavingPlayersPowerUpEndsForEveryone) {
    Entity* leaver = gulper(2.5f, 2.5f);
    Entity* other = gulper(4.5f, 2.5f);
    GulperSystem::applyPowerUp(g(leaver), PowerType::kEnergized);
    GulperSystem::applyPowerUp(g(other), PowerType::kLaser);
    // onPlayerLeft looks the character up by online id, so the leaver is registered under the id 1
    // that is passed below.
    game.engine->registerActorGuid(1, leaver);
    GameMode::onPlayerLeft(1, 0);
    EXPECT_FALSE(g(leaver).holdsPowerUp());
    EXPECT_FALSE(g(other).holdsPowerUp());
    // Leaving counts as a death, so the character also drops out of the living ones.
    EXPECT_TRUE(DeadSystem::isDead(leaver));
    // Powers started through the character services reach the same timeline.
    EXPECT_NE(CharacterServices::get().applyPowerUp(other, PowerType::kAirStrike), nullptr);
    EXPECT_EQ(g(other).powerUpType, PowerType::kAirStrike);
    EXPECT_EQ(CharacterServices::get().getPowerUpType(other), PowerType::kAirStrike);
    EXPECT_EQ(CharacterServices::get().applyPowerDown(other, 9), nullptr); // unknown type: ignored
}

// Reading the definition turns the names into hashes and scales the colour from 0..255 to 0..1:
// 105 becomes 105 / 255, about 0.41. The missing fourth value becomes 1.
TEST_F(GulperSystemTest, ADefinitionKeepsTheHashesOfItsNamesAndItsColour) {
    ReadLua reader;
    const char* text = "g = { ghostEntityName = 'battleplayer3ghost', charparticles = 'charparticles3', color = { 255, 105, 0 } }";
    ASSERT_TRUE(reader.loadBuffer(text, 0));
    GulperCptGD gd;
    reflectTop(reader, gd, "g");
    EXPECT_EQ(gd.ghostEntityHash, HashedName("battleplayer3ghost").value);
    EXPECT_EQ(gd.charParticlesHash, HashedName("charparticles3").value);
    EXPECT_FLOAT_EQ(gd.color[0], 1.0f);
    EXPECT_FLOAT_EQ(gd.color[1], 105.0f / 255.0f);
    EXPECT_FLOAT_EQ(gd.color[2], 0.0f);
    EXPECT_FLOAT_EQ(gd.color[3], 1.0f);
    Entity* e = gulper(2.5f, 2.5f);
    e->getComponent<GulperCpt>()->setGD(&gd);
    // The component answers with the hash kept in its definition, not with a string.
    EXPECT_EQ(g(e).getGhostEntityName(), gd.ghostEntityHash);
}

// --- Animation states ------------------------------------------------------------------------------

// The generated clips outlive the world whose assemblies play them.
class GulperAnimTest : protected KestoTest::GameAnimClips, public GulperSystemTest {
protected:
    // A title character with a 3D object, past its come-in clip.
    Entity* animated(float x, float y, Vector2 motion) {
        Entity* e = gulper(x, y, motion);
        e->addComponent<Skinned3DObjectCpt>();
        animate(e);
        // While comeIn is set, an update picks the come-in state first and would hide the state
        // under test.
        g(e).comeIn = false;
        return e;
    }
    static uint32_t clip(Entity* e, int32_t layer) { return clipOn(e, layer); }
    static uint32_t hashOf(const char* name) { return HashedName(name).value; }
    // Lists the effects that were asked for but not yet created, in the order of the requests.
    // Comparisons with a list therefore check the order too.
    static std::vector<uint32_t> pendingChildren(Entity* e) {
        std::vector<uint32_t> out;
        if (const auto* children = e->getComponent<ChildTransformCpt>()) {
            for (const auto& p : children->pending) out.push_back(p.templateHash);
        }
        return out;
    }
    void dot(int32_t column, int32_t row) {
        Entity* tile = game.engine->getTiledWorld()->getTile(column, row);
        // A cell may have no tile entity yet, so one is made before the tag is put on.
        if (!tile) {
            tile = game.world().createEntity(false);
            game.engine->getTiledWorld()->setTile(column, row, tile);
        }
        tile->addTag(kTagGulpDot, false);
    }
};

TEST_F(GulperAnimTest, StatesAndClipsOfTheTable) {
    // Column 4 is the cell to the right of a character at x 3.5. Motion {1, 0} thus has a dot
    // ahead, and {-1, 0} has none.
    dot(4, 2);
    // Most power-downs have clips of their own. A muzzled character uses state 33 with or without
    // a dot ahead, and a slowed one with a dot ahead falls back to the plain state 2.
    const struct {
        const char* what;
        Vector2 motion;
        int32_t powerDown;
        int32_t state;
        const char* clip;
    } rows[] = {
        {"dot ahead", {1, 0}, -1, 2, "Gnap Dot"},
        {"no dot", {-1, 0}, -1, 3, "No Gnap"},
        {"standing", {0, 0}, -1, 1, "Idle"},
        {"confused dot", {1, 0}, 0, 28, "Gnap Dot Confused"},
        {"confused idle", {0, 0}, 0, 27, "Idle Confused"},
        {"muzzled dot", {1, 0}, 3, 33, "No Gnap Muzzle"},
        {"muzzled no dot", {-1, 0}, 3, 33, "No Gnap Muzzle"},
        {"muzzled idle", {0, 0}, 3, 32, "Idle Muzzle"},
        {"baited dot", {1, 0}, 2, 37, "Gnap Dot Bait"},
        {"baited idle", {0, 0}, 2, 36, "Idle Bait"},
        {"slowed no dot", {-1, 0}, 1, 42, "No Gnap Slow Down"},
        {"slowed idle", {0, 0}, 1, 41, "Idle Slow Down"},
        {"slowed dot", {1, 0}, 1, 2, "Gnap Dot"},
    };
    for (const auto& row : rows) {
        Entity* e = animated(3.5f, 2.5f, row.motion);
        // -1 marks the rows without a power-down.
        if (row.powerDown >= 0) GulperSystem::applyPowerDown(g(e), row.powerDown);
        gulpers().updateAnimsOf(e, nullptr);
        EXPECT_EQ(g(e).animState, row.state) << row.what;
        EXPECT_EQ(clip(e, 1), hashOf(row.clip)) << row.what;
        // Changes between these states blend from the old clip, unlike the win clip, which cuts
        // in.
        EXPECT_TRUE(blending(e, 1)) << row.what;
        game.engine->destroyActor(e);
    }
}

TEST_F(GulperAnimTest, DeathWinAndComeIn) {
    // The state number keeps the causes apart, although all four play the same "Eaten" clip on
    // layer 1 over "Idle" on layer 0.
    const struct {
        const char* what;
        int32_t cause;
        int32_t state;
    } deaths[] = {{"laser", 6, 17}, {"field", 5, 18}, {"strike", 7, 19}, {"ghost", 2, 16}};
    for (const auto& row : deaths) {
        Entity* e = animated(3.5f, 2.5f, {1, 0});
        g(e).deathCause = row.cause;
        DeadSystem::setDead(e, true);
        gulpers().updateAnimsOf(e, nullptr);
        EXPECT_EQ(g(e).animState, row.state) << row.what;
        EXPECT_EQ(clip(e, 1), hashOf("Eaten")) << row.what;
        EXPECT_EQ(clip(e, 0), hashOf("Idle")) << row.what;
    }
    // The round's winner plays "Win" at once; the others "Lose".
    game.engine->setGameOver(true);
    // The winner is looked up by player index, so slot 1 matches the character given index 1
    // below. The fixture's destructor clears the slots.
    PlayerSlots::get()[1].roundWinner = true;
    Entity* winner = animated(3.5f, 2.5f, {0, 0});
    g(winner).playerIndex = 1;
    Entity* loser = animated(5.5f, 2.5f, {0, 0});
    g(loser).playerIndex = 2;
    gulpers().updateAnimsOf(winner, nullptr);
    gulpers().updateAnimsOf(loser, nullptr);
    EXPECT_EQ(g(winner).animState, 22);
    EXPECT_EQ(clip(winner, 1), hashOf("Win"));
    EXPECT_FALSE(blending(winner, 1)) << "at once";
    EXPECT_EQ(clip(winner, 0), hashOf("Idle Down"));
    EXPECT_EQ(g(loser).animState, 23);
    // Game over would otherwise go on choosing win or lose states for the character below.
    game.engine->setGameOver(false);
    // A new character comes in first; comeIn clears when its clip has finished.
    Entity* fresh = gulper(3.5f, 3.5f, {1, 0});
    fresh->addComponent<Skinned3DObjectCpt>();
    animate(fresh);
    gulpers().updateAnimsOf(fresh, nullptr);
    EXPECT_EQ(g(fresh).animState, 24);
    EXPECT_EQ(clip(fresh, 1), hashOf("ComeIn"));
    // A second update with no clip time played must not end the come-in.
    gulpers().updateAnimsOf(fresh, nullptr);
    EXPECT_TRUE(g(fresh).comeIn);
    // Runs the clip past its end. The next update clears comeIn and goes straight on to state 3,
    // as no dot was laid in this test.
    play(fresh, 1.5f);
    gulpers().updateAnimsOf(fresh, nullptr);
    EXPECT_FALSE(g(fresh).comeIn);
    EXPECT_EQ(g(fresh).animState, 3);
}

// One character's power changes the animation of another: the holder goes to state 6, and the
// neighbour one cell away is scared.
TEST_F(GulperAnimTest, EnergizedAndScaredGroupsBringTheirEffects) {
    Entity* holder = animated(3.5f, 2.5f, {1, 0});
    Entity* near = animated(4.5f, 2.5f, {-1, 0});
    GulperSystem::applyPowerUp(g(holder), PowerType::kEnergized);
    // Updates every character together, as the neighbour's state depends on the holder's power.
    gulpers().updateAnims(16.0f);
    EXPECT_EQ(g(holder).animState, 6);
    EXPECT_EQ(pendingChildren(holder), (std::vector<uint32_t>{hashOf("fx_energized_in_behind"), hashOf("fx_energized_in_ground"),
                                                              hashOf("fx_energized_loop_ground")}));
    EXPECT_EQ(g(near).animState, 14); // scared, no dot ahead: keeps "No Gnap"
    EXPECT_EQ(clip(near, 1), hashOf("No Gnap"));
    EXPECT_EQ(pendingChildren(near), (std::vector<uint32_t>{hashOf("fx_scared")}));
    // Both start out as the opposite of the expected answer, which proves that the call writes the
    // two outputs.
    bool scared = false, ending = true;
    gulpers().getScareState(near, scared, ending);
    EXPECT_TRUE(scared);
    EXPECT_FALSE(ending);
    // The holder is not scared by its own power.
    gulpers().getScareState(holder, scared, ending);
    EXPECT_FALSE(scared);
    // The power ends: the loop goes, "fx_energized_out" comes; the scared effect goes.
    GulperSystem::endPowerUp(g(holder));
    gulpers().updateAnims(16.0f);
    EXPECT_EQ(g(holder).animState, 3);
    // The loop effect leaves the queue and the out effect joins at the end, while the two in
    // effects stay as they were.
    EXPECT_EQ(pendingChildren(holder), (std::vector<uint32_t>{hashOf("fx_energized_in_behind"), hashOf("fx_energized_in_ground"),
                                                              hashOf("fx_energized_out")}));
    EXPECT_EQ(g(near).animState, 3);
    EXPECT_TRUE(pendingChildren(near).empty());
}

// --- Faults mended -----------------------------------------------------------------------------------

TEST_F(GulperSystemTest, AReusedComponentStartsClean) {
    Entity* e = gulper(2.5f, 2.5f);
    GulperCpt& a = g(e);
    // Fills the fields with values a previous owner could have left, so that any field reset()
    // misses is caught.
    a.invincibility = 900.0f;
    a.playerIndex = 2;
    a.feedbackPeriod = 300;
    a.feedbackTimer = 120;
    a.endingFeedbackStart = 7000;
    a.reset();
    EXPECT_EQ(a.invincibility, 0.0f);
    // Not everything returns to zero: no player is -1, and comeIn returns to true so that a reused
    // character comes in like a new one.
    EXPECT_EQ(a.playerIndex, -1);
    EXPECT_EQ(a.feedbackPeriod, 0);
    EXPECT_EQ(a.feedbackTimer, 0);
    EXPECT_EQ(a.endingFeedbackStart, 0);
    EXPECT_TRUE(a.comeIn);
}

TEST_F(GulperSystemTest, ARefusedOrUnknownPowerLeavesNoTypeBehind) {
    Entity* e = gulper(2.5f, 2.5f);
    GulperCpt& a = g(e);
    // The services now return null for known types. The character must then end up holding nothing
    // and keep its plain collision type.
    powers.refuse = true;
    GulperSystem::applyPowerUp(a, PowerType::kEnergized);
    GulperSystem::applyPowerDown(a, PowerType::kBait);
    EXPECT_FALSE(a.holdsPowerUp());
    EXPECT_FALSE(a.holdsPowerDown());
    EXPECT_EQ(typeOf(e), CollisionType::GulperLocal);
    // A type stored by hand with no power running is not read, and is ended by the next step.
    a.powerUpType = PowerType::kLaser;
    a.powerPhase = 2;
    EXPECT_EQ(a.getPowerUpEndingProgress(), 0.0f);
    EXPECT_EQ(a.getPowerPhaseProgress(), 0.0f);
    a.powerUpType = PowerType::kNone;
    a.powerDownType = PowerType::kMuzzle;
    // The system's update notices a type without a running power and clears it.
    gulpers().update(16);
    EXPECT_FALSE(a.holdsPowerDown());
    EXPECT_EQ(a.getPowerPhaseProgress(), 0.0f);
    // The services accept again, so the refusals below come from the check of the type number.
    powers.refuse = false;
    setLogConsole(stdout);
    testing::internal::CaptureStdout();
    // Just below and just above the valid range, and far outside it. -1 is left out because it is
    // a valid request to end the power.
    for (const int32_t bad : {-2, 4, 1000}) {
        GulperSystem::applyPowerUp(a, bad);
        GulperSystem::applyPowerDown(a, bad);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    setLogConsole(nullptr);
    EXPECT_FALSE(a.holdsPowerUp());
    EXPECT_FALSE(a.holdsPowerDown());
    EXPECT_NE(log.find("power-up type 4 refused"), std::string::npos) << log;
    EXPECT_NE(log.find("power-down type -2 refused"), std::string::npos) << log;
}

TEST_F(GulperSystemTest, OnlyCataloguedSafeSkinSetsBecomeModelPaths) {
    Entity* e = gulper(2.5f, 2.5f);
    e->addComponent<Skinned3DObjectCpt>();
    // Index 1 gives the folder "gulper2" in the expected paths.
    g(e).playerIndex = 1;
    SkinMgr& skins = SkinMgr::get();
    // The catalogue is a shared object, so it is emptied before the test and again at the end.
    skins.clearCatalogue();
    // The two names with a slash are put in the catalogue on purpose. Being listed must not be
    // enough, so the check for a single folder has to turn them away.
    for (const char* name : {"Crown", "../etc", "a/b"}) skins.addHatToCatalogue(name, false);
    const struct {
        const char* name;
        int32_t part;
        const char* path; // null: nothing stored
    } rows[] = {
        {"Crown", 2, "assets3d/gulpers/gulper2/Hats/Crown.drc"},
        {"Default", 2, "assets3d/gulpers/gulper2/Hats/Default.drc"},
        // Names outside the catalogue or outside one folder wear the default hat.
        {"Unknown", 2, "assets3d/gulpers/gulper2/Hats/Default.drc"},
        {"../etc", 2, "assets3d/gulpers/gulper2/Hats/Default.drc"},
        {"a/b", 2, "assets3d/gulpers/gulper2/Hats/Default.drc"},
        {"Crown", 0, nullptr}, // arms are not applied here
    };
    setLogConsole(stdout);
    testing::internal::CaptureStdout();
    for (const auto& row : rows) {
        auto& parts = e->getComponent<Skinned3DObjectCpt>()->partResources;
        // Emptied for each row, so an entry found afterwards was stored by this row.
        parts.clear();
        GulperSystem::applySkinElement(e, SkinElement{row.name, row.part});
        if (row.path) {
            // The hat is part 2 in the request but is stored under key 4.
            ASSERT_EQ(parts.count(4u), 1u) << row.name;
            EXPECT_EQ(parts[4u], row.path);
        } else {
            // A part that is not applied here must not even leave a default path behind.
            EXPECT_TRUE(parts.empty()) << row.name;
        }
    }
    // The captured text is dropped. Capturing just keeps the log out of the test output.
    testing::internal::GetCapturedStdout();
    setLogConsole(nullptr);
    skins.clearCatalogue();
}

} // namespace
