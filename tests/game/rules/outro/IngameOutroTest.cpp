/*
 * Plays out the end of a game in a small world with two title characters and a ghost, and checks
 * what the outro does at its start and as its two counters run down. startOutro() ends the game,
 * turns and focuses the winner, stops the music and sets 2000 ms until the characters freeze and
 * 3000 ms until the interface is told. The tests then feed time in through update() or through
 * whole world frames. The calls to the game land in a services object that counts them.
 */
#include "support/GameTestWorld.h"
#include "support/CharacterLayouts.h"
#include "support/PlayerTestServices.h"
#include "support/StandInPowers.h"

#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/movement/Direction.h"
#include "game/rules/GameMode.h"
#include "game/rules/RulesSystems.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

using namespace Kesto;
using namespace KestoTest;

namespace {

class OutroServices : public GameModeServices {
public:
    OutroServices() { install(this); }
    ~OutroServices() override { install(nullptr); }
    bool isWinScreenStopped() override { return winScreenStopped; }
    bool winScreenStopped = true;
};

class IngameOutroTest : public testing::Test {
protected:
    IngameOutroTest() {
        game.world().activateAll();
        makeTitleCharacterLayout(game, "gulper");
        makeGhostLayout(game, "ghost");
        winner = game.spawnActive("gulper", 3.5f, 4.5f);
        winner->getComponent<GulperCpt>()->playerIndex = 1;
        winner->getComponent<DirectionCpt>()->motion = directionToVector(LEFT);
        other = game.spawnActive("gulper", 8.5f, 4.5f);
        other->getComponent<GulperCpt>()->playerIndex = 0;
        aGhost = game.spawnActive("ghost", 6.5f, 6.5f);
        game.startPlay();
    }
    IngameOutroSystem& outro() { return *game.world().m_ingameOutroSystem; }
    static bool frozen(Entity* e) { return e->getComponent<CharacterCpt>()->isEjected; }

    // Declared before the world, so the services are installed before the world is built and
    // uninstalled after it is gone.
    OutroServices services;
    GameTestWorld game;
    Entity* winner = nullptr;
    Entity* other = nullptr;
    Entity* aGhost = nullptr;
};

TEST_F(IngameOutroTest, TheWinnerFacesTheCameraAndCharactersFreezeAt2000AndTheInterfaceHearsAt3000) {
    outro().startOutro(1);
    EXPECT_TRUE(game.engine->isGameOver());
    EXPECT_EQ(winner->getComponent<DirectionCpt>()->motion, directionToVector(DOWN));
    EXPECT_EQ(winner->getComponent<DirectionCpt>()->wishedDirection, directionToVector(DOWN));
    EXPECT_EQ(services.counts.winnerSounds, 1);
    EXPECT_EQ(services.counts.cameraFocuses, 1);
    EXPECT_FLOAT_EQ(services.lastFocusX, 3.5f);
    EXPECT_FLOAT_EQ(services.lastFocusY, 4.5f);
    EXPECT_EQ(services.counts.musicStops, 1);
    int freezeAt = 0, uiAt = 0;
    // 200 updates of 16 ms make 3200 ms, a little past the second deadline, so a repeated notice
    // would show in lessonOvers.
    for (int update = 1; update <= 200; ++update) {
        outro().update(16);
        if (!freezeAt && frozen(winner)) freezeAt = update;
        if (!uiAt && services.counts.lessonOvers > 0) uiAt = update;
    }
    // 125 * 16 = 2000 exactly. For the interface 187 * 16 = 2992 is still short, so it hears on
    // update 188, at 3008 ms.
    EXPECT_EQ(freezeAt, 125);
    EXPECT_EQ(uiAt, 188);
    EXPECT_EQ(services.counts.lessonOvers, 1);
    EXPECT_TRUE(frozen(other) && frozen(aGhost));
}

TEST_F(IngameOutroTest, ThroughTheWorldsFramesTheOutroRunsAfterTheGameEnded) {
    outro().startOutro(1);
    // Frames 125 and 188 bring the same results as the 16 ms updates above, here reached as 124 +
    // 1 and then 62 + 1.
    game.frames(124);
    EXPECT_FALSE(frozen(winner));
    game.frame();
    EXPECT_TRUE(frozen(winner));
    game.frames(62);
    EXPECT_EQ(services.counts.lessonOvers, 0);
    game.frame();
    EXPECT_EQ(services.counts.lessonOvers, 1);
}

TEST_F(IngameOutroTest, NoWinnerMovesNoCameraAndALongStallDoesBothAtOnce) {
    outro().startOutro(-1);
    EXPECT_EQ(services.counts.cameraFocuses, 0);
    EXPECT_EQ(services.counts.winnerSounds, 0);
    EXPECT_EQ(winner->getComponent<DirectionCpt>()->motion, directionToVector(LEFT));
    EXPECT_TRUE(game.engine->isGameOver());
    EXPECT_EQ(services.counts.musicStops, 1);
    // One update of 3500 ms passes both deadlines, so both actions must happen in it. The second
    // such update shows that a spent counter does not fire again.
    outro().update(3500);
    EXPECT_TRUE(frozen(winner));
    EXPECT_EQ(services.counts.lessonOvers, 1);
    outro().update(3500);
    EXPECT_EQ(services.counts.lessonOvers, 1);
}

TEST_F(IngameOutroTest, AShowingWinScreenIsNotToldAgainAndALevelStartResets) {
    services.winScreenStopped = false;
    outro().startOutro(0);
    // The counter still runs down to 0 while the win screen shows; just the notice to the
    // interface is left out.
    outro().update(3000);
    EXPECT_EQ(services.counts.lessonOvers, 0);
    EXPECT_EQ(outro().getUITimer(), 0);
    outro().startOutro(0);
    // Leaves 2000 and 1000 ms on the counters, so the full values below can come from nothing but
    // the restart.
    outro().update(1000);
    outro().startOutro(0); // a second start restarts both counters
    EXPECT_EQ(outro().getUITimer(), 3000);
    EXPECT_EQ(outro().getFreezeTimer(), 2000);
    game.world().startLevel();
    EXPECT_EQ(outro().getUITimer(), 0);
    EXPECT_EQ(outro().getFreezeTimer(), 0);
}

// The end of the game ends every power: nobody keeps a power-up or a power-down through the outro.
TEST_F(IngameOutroTest, TheEndOfTheGameEndsEveryPowerUpAndPowerDown) {
    StandInPowers powers;
    CharacterServices& characters = CharacterServices::get();
    characters.applyPowerUp(winner, 1);
    characters.applyPowerDown(other, 2);
    // Both powers must really be held here, otherwise the -1 values after the outro's start would
    // prove nothing.
    ASSERT_EQ(winner->getComponent<GulperCpt>()->powerUpType, 1);
    ASSERT_EQ(other->getComponent<GulperCpt>()->powerDownType, 2);
    outro().startOutro(1);
    EXPECT_EQ(winner->getComponent<GulperCpt>()->powerUpType, -1);
    EXPECT_EQ(winner->getComponent<GulperCpt>()->power, nullptr);
    EXPECT_EQ(other->getComponent<GulperCpt>()->powerDownType, -1);
    EXPECT_EQ(other->getComponent<GulperCpt>()->power, nullptr);
}

TEST_F(IngameOutroTest, AnEndOfGameReachesTheOutroThroughTheGameMode) {
    // The player records are reset before and after, so this test neither depends on earlier
    // results nor leaves its own behind.
    resetPlayerRecords();
    GameMode::onEndGame(GameMode::kResultWinner, -1, 1);
    EXPECT_TRUE(game.engine->isGameOver());
    EXPECT_EQ(outro().getUITimer(), 3000);
    EXPECT_EQ(outro().getFreezeTimer(), 2000);
    EXPECT_EQ(services.counts.cameraFocuses, 1);
    resetPlayerRecords();
}

} // namespace
