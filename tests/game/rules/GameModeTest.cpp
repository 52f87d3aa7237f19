/*
 * Puts stub battle and learn modes behind the static GameMode calls and checks which of them
 * answers for a given mode word. The fixture holds the match setup, player services, both stubs
 * and a game world. A test writes match.mode and the player slots, calls GameMode, then reads the
 * slots, the stub logs and what the services recorded. Slots, services and the save game keep
 * their values between calls, so the tests that loop over rows put them back before each row. The
 * later tests cover the end of a game, its saved league and gift counts, its arrival as an event,
 * and a player leaving.
 */
#include "support/GameTestWorld.h"
#include "support/MemorySaveStores.h"
#include "support/PlayerTestServices.h"
#include "support/SaveRecordText.h"

#include "game/rules/BattleMode.h"
#include "game/rules/GameMode.h"
#include "game/rules/LearnMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/world/GameParams.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/SaveCopies.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/SkinMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace KestoTest;

namespace {

// Rules that answer with values of their own and log the calls that answer nothing.
class StubBattle : public BattleMode {
public:
    // The stub becomes the installed battle mode for as long as it lives. The destructor installs
    // nullptr, so no pointer to a destroyed stub stays behind for the next test.
    StubBattle() { install(this); }
    ~StubBattle() override { install(nullptr); }
    void reset() override { log += "battle reset;"; }
    void onLevelLoad(RulesEngine&, int32_t restart) override { log += "battle load " + std::to_string(restart) + ";"; }
    void createLevelEntity(RulesEngine&, bool flag) override { log += "battle entity " + std::to_string(flag) + ";"; }
    bool isLastStage() override { return true; }
    uint32_t getPowerUpActor() override { return 11; }
    uint32_t getPowerDownActor() override { return 12; }
    bool isHurryUp() override { return true; }
    // Both arguments go into the text, so a swapped or dropped one shows: index 3 and variant 1
    // give "b31".
    std::string getLevelPath(int32_t i, int32_t v) override { return "b" + std::to_string(i) + std::to_string(v); }
    void preloadActors(void*, std::atomic<int32_t>*, float) override { log += "battle preload;"; }
    int32_t getLevelIndex() override { return 5; }
    int32_t getInitialPowerUpTime() override { return 100; }
    int32_t getInitialPowerDownTime() override { return 200; }
    int32_t getRespawnPowerUpTime() override { return 300; }
    int32_t getRespawnPowerDownTime() override { return 400; }
    float getMaxDotSpeedFactor() override { return 1.5f; }
    int32_t getMaxDots() override { return 50; }
    // Each argument gets its own decimal place: slot 2, a bot, outside the arena gives 1000 + 200
    // + 10 + 1 = 1211.
    uint32_t getPlayerActor(int32_t slot, bool isBot, bool nonArena) override {
        return static_cast<uint32_t>(1000 + slot * 100 + isBot * 10 + nonArena);
    }
    std::string log;
};

// The learn counterpart, with values that differ from the battle stub's wherever a number or path
// is returned, so a call sent to the wrong mode cannot pass. It overrides no respawn time, so the
// 1000 expected for learn in the table below does not come from here.
class StubLearn : public LearnMode {
public:
    StubLearn() { install(this); }
    ~StubLearn() override { install(nullptr); }
    void reset() override { log += "learn reset;"; }
    void onLevelLoad(RulesEngine&, int32_t restart) override { log += "learn load " + std::to_string(restart) + ";"; }
    void createLevelEntity(RulesEngine&, bool flag) override { log += "learn entity " + std::to_string(flag) + ";"; }
    bool isLastStage() override { return lastStage; }
    uint32_t getPowerUpActor() override { return 21; }
    bool isHurryUp() override { return true; }
    std::string getLevelPath(int32_t i, int32_t v) override { return "l" + std::to_string(i) + std::to_string(v); }
    void preloadActors(void*, std::atomic<int32_t>*, float) override { log += "learn preload;"; }
    // The two answers show whether the flag was passed on: the table calls with true and expects
    // 1.
    int32_t getLevelIndex(bool first) override { return first ? 1 : 2; }
    float getMaxDotSpeedFactor() override { return 2.5f; }
    int32_t getMaxDots() override { return 60; }
    bool arePowerUpsEnabled() override { return false; }
    bool isFruitEnabled() override { return false; }
    void pickSkinVariant() override { log += "learn skin;"; }
    void saveLessonPassed() override { ++lessonsSaved; }
    // Stays true in these tests, so the end-of-game rows for learn run as the last stage.
    bool lastStage = true;
    int lessonsSaved = 0;
    std::string log;
};

// Counts the skin picks that go to the services instead of the learn mode. A battle is expected to
// pick here once, learn through its own stub, and another mode not at all.
class SkinCountingServices : public TestModeServices {
public:
    void pickNextSkinVariant() override { ++skinVariants; }
    int skinVariants = 0;
};

class GameModeTest : public testing::Test {
protected:
    // The constructor body runs after the members below are built, so the player records are reset
    // with the stubs and the game already in place.
    GameModeTest() { resetPlayerRecords(); }
    PlayerSlots& slots() { return PlayerSlots::get(); }

    // Members are built from top to bottom and destroyed in reverse, so the game goes first, while
    // the services and both stub modes still exist. Keep the game last.
    TestMatchSetup match;
    TestPlayerServices players;
    SkinCountingServices services;
    StubBattle battle;
    StubLearn learn;
    GameTestWorld game;
};

// Turns a flag into text, so that rows of every return type can share one string comparison.
std::string str(bool b) { return b ? "true" : "false"; }

TEST_F(GameModeTest, EachOperationForwardsByTheModeWordOrGivesTheFallback) {
    // These two switches are off so that a battle's answer differs from the fallback: power-ups
    // and ghosts are expected to be false in a battle but true in mode 7.
    services.setup.powerUpsActivated = false;
    services.setup.enableGhost = false;
    getBattleConfig().fruitEnabled = true;
    std::atomic<int32_t> progress{0};
    GameEngine& engine = *game.engine;
    // One row per operation, with the text expected in battle, learn and another mode. Rows for
    // calls that return nothing clear both logs, make the call and return the logs joined, so a
    // call reaching the wrong mode, or both, changes the text. Clearing is needed because each row
    // runs once per mode. Floats appear with the six decimals of std::to_string, as in "1.500000".
    const struct {
        const char* operation;
        std::function<std::string()> call;
        const char* battle;
        const char* learn;
        const char* other;
    } rows[] = {
        {"getModeName", [] { return std::string(GameMode::getModeName()); }, "battle", "learn", "battle"},
        {"isLastStage", [] { return str(GameMode::isLastStage()); }, "true", "true", "false"},
        {"arePowerUpsEnabled", [] { return str(GameMode::arePowerUpsEnabled()); }, "false", "false", "true"},
        {"arePowerDownsEnabled", [] { return str(GameMode::arePowerDownsEnabled()); }, "true", "false", "true"},
        {"isFruitEnabled", [] { return str(GameMode::isFruitEnabled()); }, "true", "false", "true"},
        {"isOtherMode", [] { return str(GameMode::isOtherMode()); }, "false", "false", "true"},
        {"areGhostsAllowed", [] { return str(GameMode::areGhostsAllowed()); }, "false", "true", "true"},
        {"getPowerUpActor", [] { return std::to_string(GameMode::getPowerUpActor()); }, "11", "21", "0"},
        {"getPowerDownActor", [] { return std::to_string(GameMode::getPowerDownActor()); }, "12", "0", "0"},
        {"isHurryUp", [] { return str(GameMode::isHurryUp()); }, "true", "true", "false"},
        {"getLevelPath", [] { return GameMode::getLevelPath(3, 1); }, "b31", "l31", ""},
        {"getLevelIndex", [] { return std::to_string(GameMode::getLevelIndex(true)); }, "5", "1", "0"},
        {"getInitialPowerUpTime", [] { return std::to_string(GameMode::getInitialPowerUpTime()); }, "100", "0", "0"},
        {"getInitialPowerDownTime", [] { return std::to_string(GameMode::getInitialPowerDownTime()); }, "200", "0", "0"},
        {"getRespawnPowerUpTime", [] { return std::to_string(GameMode::getRespawnPowerUpTime()); }, "300", "1000", "0"},
        {"getRespawnPowerDownTime", [] { return std::to_string(GameMode::getRespawnPowerDownTime()); }, "400", "1000", "0"},
        {"getMaxDotSpeedFactor", [] { return std::to_string(GameMode::getMaxDotSpeedFactor()); }, "1.500000", "2.500000", "0.000000"},
        {"getMaxDots", [] { return std::to_string(GameMode::getMaxDots()); }, "50", "60", "0"},
        {"getPlayerActor", [] { return std::to_string(GameMode::getPlayerActor(2, true, true)); }, "1211", "0", "0"},
        {"onLevelLoad", [&] { battle.log.clear(), learn.log.clear(); GameMode::onLevelLoad(engine, 1); return battle.log + learn.log; },
         "battle load 1;", "learn load 1;", ""},
        {"createLevelEntity", [&] { battle.log.clear(), learn.log.clear(); GameMode::createLevelEntity(engine, true); return battle.log + learn.log; },
         "battle entity 1;", "learn entity 1;", ""},
        {"preloadActors", [&] { battle.log.clear(), learn.log.clear(); GameMode::preloadActors(nullptr, &progress, 1.0f); return battle.log + learn.log; },
         "battle preload;", "learn preload;", ""},
        {"pickSkinVariant", [&] { learn.log.clear(); services.skinVariants = 0; GameMode::pickSkinVariant(); return learn.log + std::to_string(services.skinVariants); },
         "1", "learn skin;0", "0"},
        {"reset", [&] { battle.log.clear(), learn.log.clear(); GameMode::reset(); return battle.log + learn.log; },
         "battle reset;", "learn reset;", ""},
    };
    // The order matches the expected columns. 7 is neither named mode, so it exercises the
    // fallbacks.
    const int32_t modes[] = {GameMode::kBattle, GameMode::kLearn, 7};
    for (const auto& row : rows) {
        for (int32_t column = 0; column < 3; ++column) {
            match.mode = modes[column];
            const char* expected = column == 0 ? row.battle : column == 1 ? row.learn
                                                                          : row.other;
            // The call returns a std::string, so this compares the characters and not the address
            // of the expected literal.
            EXPECT_EQ(row.call(), expected) << row.operation << " in mode " << modes[column];
        }
    }
    // Power-downs of a battle stop while the glitch is active; a negative mode word is "other" too.
    match.mode = GameMode::kBattle;
    // The table has just shown power-downs enabled in a battle with the same setup, so the glitch
    // flag alone turns the answer to false.
    services.glitch = true;
    EXPECT_FALSE(GameMode::arePowerDownsEnabled());
    match.mode = -1;
    EXPECT_TRUE(GameMode::isOtherMode());
    EXPECT_STREQ(GameMode::getModeName(), "battle");
}

TEST_F(GameModeTest, ResetClearsTheRoundsAndExpectsEveryOnlinePlayer) {
    // Each pass first dirties all the fields that reset must change. The expected flags start
    // false, so only the online pass shows them being raised; offline they must end false.
    for (const bool online : {false, true}) {
        match.online = online;
        for (int32_t k = 0; k < 4; ++k) slots()[k].roundsWon = k + 1, slots()[k].roundWinner = true, slots()[k].expected = false;
        slots().draw = true;
        slots().levelIndex = 4;
        slots().roundCounter = 6;
        GameMode::reset();
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(slots()[k].roundsWon, 0);
            EXPECT_FALSE(slots()[k].roundWinner);
            EXPECT_EQ(slots()[k].expected, online);
        }
        EXPECT_FALSE(slots().draw);
        EXPECT_EQ(slots().levelIndex, 0);
        // The round counter restarts at 1, not 0, while the level index goes back to 0 and
        // nextLesson then moves it to 1.
        EXPECT_EQ(slots().roundCounter, 1);
        GameMode::nextLesson();
        EXPECT_EQ(slots().levelIndex, 1);
    }
    // In another mode, reset leaves the record alone.
    match.mode = 3;
    // The loop left draw false, so it is raised again to make an unwanted reset visible.
    slots().draw = true;
    GameMode::reset();
    EXPECT_TRUE(slots().draw);
}

// Runs onEndGame with results 0 (a win), 1 (no winner) and 2 (a restart). In the first row slot 1
// wins: its rounds go from 1 to 2, slot 2 keeps its 3, the round-winner mark moves from slot 3 to
// slot 1, and one outro is asked for slot 1. A restart leaves the rounds and the mark alone, asks
// for no outro and raises the restart request.
TEST_F(GameModeTest, EndOfGameByResult) {
    using Counts = GameModeServices::Counts;
    struct Row {
        const char* what;
        int32_t mode, kind, result;
        uint16_t winner;
        // slot 2 a bot; the others local humans
        int32_t roundsWonOf1, roundsWonOf2;
        // The slot that holds the round-winner mark afterwards, or -1 when none does.
        int32_t roundWinner;
        bool draw, restart;
        // The slots outros were asked for: -1 when nobody in the slots won, and an empty list on a
        // restart.
        std::vector<int32_t> outros;
        // Whether the local player won, with the winner's new number of rounds: a bot going from 3
        // to 4 gives false and 4, and no valid winner gives false and 0.
        std::vector<std::pair<bool, int32_t>> achievements;
        Counts counts;
        int lessonsSaved;
    };
    // Before each row: rounds won (0, 1, 3, 0), slot 3 the last round's winner, no draw.
    const Row rows[] = {
        {"arena win of the local player", 0, 3, 0, 1, 2, 3, 1, false, false, {1}, {{true, 2}}, {1, 1, 1, 1, 1, 1}, 0},
        {"arena win of a bot", 0, 3, 0, 2, 1, 4, 2, false, false, {2}, {{false, 4}}, {1, 0, 0, 0, 1, 1}, 0},
        {"couch win", 0, 2, 0, 1, 2, 3, 1, false, false, {1}, {{true, 2}}, {0, 0, 0, 0, 0, 1}, 0},
        {"no winner", 0, 2, 1, GameMode::kNoWinner, 1, 3, -1, true, false, {-1}, {{false, 0}}, {0, 0, 0, 0, 0, 1}, 0},
        {"restart keeps the rounds", 0, 3, 2, 1, 1, 3, 3, false, true, {}, {}, {1, 0, 0, 0, 1, 1}, 0},
        {"tutorial win", 1, 0, 0, 0, 1, 3, 0, false, false, {0}, {}, {0, 0, 0, 0, 0, 1}, 1},
        {"tutorial restart", 1, 0, 2, 0, 1, 3, 3, false, true, {}, {}, {0, 0, 0, 0, 0, 0}, 0},
        {"winner outside the slots", 0, 2, 0, 9, 1, 3, -1, false, false, {-1}, {{false, 0}}, {0, 0, 0, 0, 0, 1}, 0},
    };
    for (const Row& row : rows) {
        // The services and the learn stub live through all the rows, so their records are emptied
        // here. Otherwise the outros and achievements of one row would be added to those of the
        // next.
        resetPlayerRecords();
        services.counts = Counts();
        services.weeklyGiftMenuSeen = false;
        services.outros.clear();
        services.achievements.clear();
        learn.lessonsSaved = 0;
        game.engine->startMatch(); // flags cleared (no player has a device: no character)
        for (int32_t k = 0; k < 4; ++k) slots()[k].connectionState = PlayerSlot::kConnected;
        slots()[0].kind = PlayerSlot::kBot; // the local player is slot 1
        slots()[2].kind = PlayerSlot::kBot;
        // Slots 1 and 2 start with different counts, so a round credited to the wrong slot shows.
        // Slot 3 holds the winner mark, so a win has to take it away and a restart has to leave
        // it.
        slots()[1].roundsWon = 1;
        slots()[2].roundsWon = 3;
        slots()[3].roundWinner = true;
        match.mode = row.mode;
        match.kind = row.kind;

        testing::internal::CaptureStdout();
        GameMode::onEndGame(row.result, 42, row.winner);
        const std::string out = testing::internal::GetCapturedStdout();

        EXPECT_FALSE(slots().nextGame) << row.what;
        // The level value reaches the learn mode in every row, battles included.
        EXPECT_EQ(learn.levelValue, 42) << row.what;
        EXPECT_EQ(slots()[1].roundsWon, row.roundsWonOf1) << row.what;
        EXPECT_EQ(slots()[2].roundsWon, row.roundsWonOf2) << row.what;
        EXPECT_EQ(slots().getRoundWinner(), row.roundWinner) << row.what;
        EXPECT_EQ(slots().draw, row.draw) << row.what;
        EXPECT_EQ(game.engine->isRestartRequested(), row.restart) << row.what;
        EXPECT_EQ(services.outros, row.outros) << row.what;
        EXPECT_EQ(services.achievements, row.achievements) << row.what;
        const Counts& c = services.counts;
        // Compared as lists so that a failure prints all six counters at once.
        EXPECT_EQ((std::vector<int32_t>{c.dailyBonusGames, c.victories, c.gamesPlayed, c.skinSaves, c.leagueSaves, c.progressionSaves}),
                  (std::vector<int32_t>{row.counts.dailyBonusGames, row.counts.victories, row.counts.gamesPlayed,
                                        row.counts.skinSaves, row.counts.leagueSaves, row.counts.progressionSaves}))
            << row.what;
        // Depends on the mode alone: a battle sets it even on a draw or a restart.
        EXPECT_EQ(services.weeklyGiftMenuSeen, row.mode == GameMode::kBattle) << row.what;
        EXPECT_EQ(learn.lessonsSaved, row.lessonsSaved) << row.what;
        // Only slot 9 gives a warning. The kNoWinner value is also no slot, but it is a regular
        // outcome and must stay silent.
        EXPECT_EQ(out.find("warning") != std::string::npos, row.winner == 9) << row.what << ": " << out;
    }
}

// The end of a battle counts in the save game's leagues: a battle-arena game for the daily bonus,
// a win of a local human as a victory; the leagues are then saved.
TEST_F(GameModeTest, ArenaGamesAndWinsCountInTheSavedLeaguesAndTheWeeklyGift) {
    // Kind 3 is the arena and kind 2 the couch. Slot 1 wins in both the first and the last row,
    // yet the couch win adds neither a daily bonus game nor a victory.
    const struct {
        const char* what;
        int32_t kind;
        uint16_t winner;
        uint32_t games, victories;
    } rows[] = {
        {"arena win of the local player", 3, 1, 1, 1},
        {"arena win of a bot", 3, 2, 1, 0},
        {"couch win", 2, 1, 0, 0},
    };
    for (const auto& row : rows) {
        // The stores belong to one row, so a file saved by an earlier row cannot satisfy the
        // checks below.
        KestoTest::MemorySaveStores stores;
        SaveCopies::clearRefusedNames();
        // The save game is shared between the rows. Without this reset the second arena game would
        // bring the daily bonus count to 2 instead of 1.
        SaveGame::get().resetProfiles();
        resetPlayerRecords();
        game.engine->startMatch();
        for (int32_t k = 0; k < 4; ++k) slots()[k].connectionState = PlayerSlot::kConnected;
        slots()[0].kind = PlayerSlot::kBot; // the local player is slot 1
        slots()[2].kind = PlayerSlot::kBot;
        match.mode = GameMode::kBattle;
        match.kind = row.kind;
        GameMode::onEndGame(0, 42, row.winner);
        const League& league = SaveGame::get().getLeagueMgr().getCurrentLeague();
        EXPECT_EQ(league.m_currentDailyBonusGamesNumber, row.games) << row.what;
        EXPECT_EQ(league.m_totalVictories, row.victories) << row.what;
        // A local human's win is one game towards this week's gift, saved at once.
        const SkinPlayerInProgress& gift = SaveGame::get().getSkinMgr().getCurrentGift();
        EXPECT_EQ(gift.m_progression, row.victories) << row.what;
        // Written exactly when the local player wins in the arena. This is an ASSERT because the
        // next step reads the file back.
        ASSERT_EQ(stores.local.has("SkinMgr.xml"), row.victories == 1) << row.what;
        if (row.victories == 1) {
            // Rebuilds the record from the saved text and compares it with the one in memory, so
            // the save must come after the gift was advanced.
            EXPECT_EQ(KestoTest::recordOf<SkinMgr>(stores.local.files["SkinMgr.xml"]).getCurrentGift(), gift) << row.what;
        }
        ASSERT_EQ(stores.local.has("LeagueMgr.xml"), row.games == 1) << row.what;
        // The couch win saves no league file, so there is nothing to read back.
        if (row.games == 0) continue;
        EXPECT_EQ(KestoTest::recordOf<LeagueMgr>(stores.local.files["LeagueMgr.xml"]).getCurrentLeague(), league) << row.what;
    }
    SaveGame::get().resetProfiles();
}

TEST_F(GameModeTest, AnEndOfGameEventReachesTheModeWithItsWinnerSlot) {
    slots()[1].connectionState = PlayerSlot::kConnected;
    game.startPlay();
    EventMgr mgr(&game.engine->getOnlineMgr());
    // The event carries result 0 and winner slot 1. Slot 1 starts with no rounds, so a count of 1
    // shows that the slot came through and was credited once.
    MatchEventServices::get().onEndGameEvent(mgr, EndGameEvent::make(0, 7, 1));
    EXPECT_EQ(slots()[1].roundsWon, 1);
    EXPECT_EQ(services.outros, std::vector<int32_t>{1});
    // A winner slot of -1 on the wire is the documented "none".
    testing::internal::CaptureStdout();
    // The empty output shows that -1 is taken as no winner and not as a slot out of range, which
    // would print a warning as slot 9 does above.
    MatchEventServices::get().onEndGameEvent(mgr, EndGameEvent::make(1, 7, -1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(slots().draw);
}

TEST_F(GameModeTest, APlayerWhoLeavesIsForgottenAndItsCharacterRemoved) {
    PlayerConnection connection = PlayerConnection::make(2, "Bo", 0);
    game.engine->getOnlineMgr().addOrUpdatePlayer(connection);
    game.makeLayout("GulperP3");
    Kesto::Entity* character = game.spawnActive("GulperP3", 1, 1);
    ASSERT_NE(character, nullptr);
    // The lookup by guid 2 has to find the character beforehand, or the nullptr expected after the
    // player leaves would prove nothing.
    game.engine->registerActorGuid(2, character);
    match.kind = 1;
    GameMode::onPlayerLeft(2);
    EXPECT_EQ(game.engine->getOnlineMgr().findPlayer(2), nullptr);
    EXPECT_EQ(game.engine->findActorByGuid(2), nullptr);
    // The character is marked for destruction, not deleted on the spot, so its components can
    // still be read here.
    EXPECT_NE(character->getComponent<DestroyEntityCpt>(), nullptr);
    // The character system marks it dead at the current game time.
    ASSERT_NE(character->getComponent<DeadCpt>(), nullptr);
    EXPECT_EQ(services.disconnected, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
    // A slot without a character or outside the slots.
    GameMode::onPlayerLeft(3);
    // Slot 3 has no character but its departure is still reported, which brings the list to two
    // entries. Slot 6 only prints a message and adds none.
    testing::internal::CaptureStdout();
    GameMode::onPlayerLeft(6);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is not a player slot"), std::string::npos);
    EXPECT_EQ(services.disconnected.size(), 2u);
}

} // namespace
