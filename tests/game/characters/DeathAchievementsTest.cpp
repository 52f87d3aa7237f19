// What a death tells the achievements: the local player's own death, a ghost or an opponent eaten
// by a local player, a glitch kill, and a kill by bump within the bump window.
#include "game/characters/AchievementHooks.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/world/ActorFactory.h"
#include "support/GameTestWorld.h"
#include "support/TestMaze.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestMaze;

namespace {

// A walled room with six open columns. That fits the three characters a case spawns at most, which
// stand side by side at x 1.5, 2.5 and 3.5.
const std::vector<std::string> kOpen = {"########", "#......#", "#......#", "########"};

// Records the hook calls in one string, a word and a space for each. One comparison therefore
// checks which hooks ran, how often and in what order. The constructor installs the object
// globally and the destructor clears the hook, so two must not live at the same time.
class Recorded : public AchievementHooks {
public:
    Recorded() { AchievementHooks::install(this); }
    ~Recorded() override { AchievementHooks::install(nullptr); }
    void countGhostBusterSeries() override { seen += "ghost "; }
    void countChomperSeries() override { seen += "chomp "; }
    void countBumperSeries() override { seen += "bump "; }
    void countHungerSeries() override { seen += "dot "; }
    void reportFedUp() override { seen += "full "; }
    void setDiedThisRound() override { seen += "died "; }
    // Writes a word for false as well, so a call with false differs from no call at all.
    void setGlitchKill(bool glitch) override { seen += glitch ? "glitch " : "noglitch "; }
    std::string seen;
};

// The roles differ by the components make() adds. Ghost and Wanderer both get a GhostCpt, but
// Ghost alone gets a GhostControllerCpt.
enum Who { Local,
           Bot,
           Ghost,
           Wanderer };

struct Case {
    const char* name;
    Who victim;
    Who killer;
    DeathCause cause;
    // The victim was last bumped by the local character this many ms before the death (-1: never).
    int64_t bumpedMsAgo;
    const char* seen;
    // Early in the run (500 ms), with a local character that has no online id yet.
    bool earlyAndAnonymous = false;
};

class DeathAchievements : public testing::TestWithParam<Case> {
protected:
    DeathAchievements() : maze(game, kOpen) { maze.start(); }
    Entity* make(Who who, bool withId = true) {
        // The counter gives every character its own definition name, its own column and its own
        // guid.
        const std::string name = "c" + std::to_string(count);
        maze.defineCharacter(name.c_str());
        Entity* e = maze.spawn(name.c_str(), 1.5f + float(count), 1.5f, NONE, who == Local || who == Bot);
        if (withId) setEntityGuid(e, 0x05000000u + static_cast<ActorGUID>(count));
        ++count;
        if (who == Local) e->addComponent<LocalPlayerControllerCpt>()->controllerNum = 1;
        if (who == Ghost || who == Wanderer) e->addComponent<GhostCpt>();
        if (who == Ghost) e->addComponent<GhostControllerCpt>();
        return e;
    }

    GameTestWorld game;
    TestMaze maze;
    Recorded hooks;
    int count = 0;
};

TEST_P(DeathAchievements, AreTold) {
    const Case& c = GetParam();
    Entity* local = make(Local, !c.earlyAndAnonymous);
    // Local reuses the one local entity, while any other role makes a new one. A case with Bot as
    // victim and as killer therefore has two different bots.
    Entity* victim = c.victim == Local ? local : make(c.victim);
    Entity* killer = c.killer == Local ? local : make(c.killer);
    game.frame();
    // At 500 ms even a bump time of zero would lie inside the 2000 ms window. That case checks
    // that a victim nobody bumped is not credited to a local character without a guid.
    game.time.now = c.earlyAndAnonymous ? 500 : 10000;
    if (c.bumpedMsAgo >= 0) {
        victim->getComponent<CharacterCpt>()->lastBumperId = static_cast<int32_t>(getEntityGuid(local));
        // For 1500 this gives 10000 - 1500 = 8500.
        victim->getComponent<CharacterCpt>()->lastBumpTime = game.time.now - c.bumpedMsAgo;
    }
    CharacterServices::get().countDeathAchievements(victim, killer, c.cause);
    EXPECT_EQ(hooks.seen, c.seen);
}

// The window includes its end: a bump 2000 ms old still counts and one 2001 ms old does not. The
// lambda turns the name into part of the test name, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Achievements, DeathAchievements,
    testing::Values(Case{"LocalPlayerEatenByAGhost", Local, Ghost, DeathCause::EatenByGhost, -1, "died "},
                    Case{"OpponentEatenByTheLocalPlayer", Bot, Local, DeathCause::EatenByGulper, -1, "chomp "},
                    Case{"GhostEatenByTheEnergizedLocalPlayer", Ghost, Local, DeathCause::EatenByEnergizer, -1, "ghost "},
                    Case{"PlayerGhostEatenByTheLocalPlayer", Wanderer, Local, DeathCause::EatenByGulper, -1, "chomp "},
                    Case{"OpponentLaseredByTheLocalPlayer", Bot, Local, DeathCause::Laser, -1, "noglitch "},
                    Case{"OpponentInTheGlitch", Bot, Bot, DeathCause::Glitch, -1, "glitch "},
                    Case{"OpponentEatenSoonAfterALocalBump", Bot, Ghost, DeathCause::EatenByGhost, 1500, "noglitch bump "},
                    Case{"OpponentInTheGlitchRightAtTheWindowsEnd", Bot, Bot, DeathCause::Glitch, 2000, "glitch bump "},
                    Case{"OpponentEatenLongAfterALocalBump", Bot, Ghost, DeathCause::EatenByGhost, 2001, "noglitch "},
                    Case{"OpponentNeverBumpedEarlyInTheRun", Bot, Ghost, DeathCause::EatenByGhost, -1, "noglitch ", true}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The first call adds "dot " and the second adds "dot full ", so a full load is reported on top of
// the count and not instead of it.
TEST(HungerAchievements, EveryDotCountsAndAFullLoadIsReported) {
    Recorded hooks;
    CharacterServices::get().countHunger(false);
    CharacterServices::get().countHunger(true);
    EXPECT_EQ(hooks.seen, "dot dot full ");
}

} // namespace
