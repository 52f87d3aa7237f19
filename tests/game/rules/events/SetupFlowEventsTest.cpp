/*
 * Checks how setup, next-game, end-of-game, pause, rules-reading and matchmaking events change a
 * device's match, and that values out of range change nothing or are brought into range. Most
 * tests call the handlers of MatchEventServices directly, often next to checkEvent() for the same
 * event; a few post through an EventMgr, and one sends events between a host and a client. The
 * results land in state shared by the whole process: the user data, the match session, the player
 * slots, the battle configuration and the cube skin setting. The fixture resets part of it, so a
 * test that changes the battle configuration or the skin setting puts it back itself.
 */
#include "support/GameTestWorld.h"
#include "support/PlayerTestServices.h"

#include "game/characters/ai/BotServices.h"
#include "game/characters/movement/MovementServices.h"
#include "game/online/OnlineMgr.h"
#include "game/rules/GameMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BattleRules.h"
#include "game/playerdata/UserData.h"
#include "game/rules/events/EventHandlers.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/CubeSkinSetting.h"
#include "game/world/GameParams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace KestoTest;

namespace {

// UI state 1, the pause, is turned down while acceptPause is false; other states are accepted.
// createPlayers() does nothing, so starting a match through this setup builds no characters.
class RefusingMatch : public TestMatchSetup {
public:
    bool acceptsUIState(int32_t state) override { return state != 1 || acceptPause; }
    void createPlayers(WorldEngine&) override {}
    bool acceptPause = true;
};

class SetupFlowEventsTest : public testing::Test {
protected:
    // The user data, match session and player records outlive a test, so they are cleared before
    // the events under test arrive. Slot 0 is the local player and slots 1 to 3 get records as its
    // peers, which gives the ready values of the next-game test somewhere to be stored.
    SetupFlowEventsTest() {
        registerEventTypes();
        resetPlayerRecords();
        BattleMode::install(&rules);
        UserData::get().reset();
        MatchEventServices::get().session = MatchEventServices::MatchSession();
        mgr.setServices(&MatchEventServices::get());
        online().setLocalPlayerIndex(0);
        for (uint16_t slot : {1, 2, 3}) online().addOrUpdatePlayer(PlayerConnection::make(slot, "p", 0));
    }
    // The installed rules are a member of this fixture, so they are uninstalled here, before the
    // members are destroyed; otherwise BattleMode would keep a pointer to a dead object.
    ~SetupFlowEventsTest() override {
        BattleMode::install(nullptr);
        UserData::get().reset();
    }
    OnlineMgr& online() { return game.engine->getOnlineMgr(); }
    MatchEventServices& services() { return MatchEventServices::get(); }
    // Takes the event by value and returns the changed copy, so it can be used inside a table's
    // initializer.
    static GameSetupEvent withSkinType(GameSetupEvent e, int32_t skinType) {
        e.battle.skinType = skinType;
        return e;
    }
    // Both flag lists need at least four entries, as the loop reads indexes 0 to 3 without a
    // check. firstTo is fixed at 3, which the first test reads back, and senderSlot keeps its
    // default.
    static GameSetupEvent setup(int32_t mode, int16_t players, int32_t duration, std::vector<uint8_t> ups, std::vector<uint8_t> downs) {
        GameSetupEvent e;
        e.gameMode = mode;
        e.playerCount = players;
        e.battle.gameDurationTimer = duration;
        e.battle.firstTo = 3;
        for (size_t i = 0; i < 4; ++i) e.powerUps[i] = ups[i], e.powerDowns[i] = downs[i];
        return e;
    }

    // mgr takes its OnlineMgr out of game.engine, so game has to be declared before it. The match
    // setup, mode services and rules come before game and so outlive it on destruction.
    RefusingMatch match;
    TestModeServices modeServices;
    BattleRules rules;
    GameTestWorld game;
    EventMgr mgr{&game.engine->getOnlineMgr()};
};

TEST_F(SetupFlowEventsTest, TheSetupsPowerFlagsBecomeItsSortedLists) {
    BattleGameSetup& info = UserData::get().currentSetup;
    // The lists must come out the same from an empty, a partial and a full start. Flags {1, 0, 1,
    // 0} give the ids 0 and 2: from {1, 3} this means dropping both old ids and adding two new
    // ones, so a handler that only added, or only removed, would fail.
    for (const auto& before : {std::vector<int32_t>{}, std::vector<int32_t>{1, 3}, std::vector<int32_t>{0, 1, 2, 3}}) {
        info.clearPowerUps();
        for (int32_t id : before) info.setPowerUp(id, true);
        services().onGameSetupEvent(mgr, setup(0, 3, 0, {1, 0, 1, 0}, {0, 0, 0, 1}));
        EXPECT_EQ(info.getPowerUps(), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(info.getPowerDowns(), (std::vector<int32_t>{3}));
    }
    EXPECT_EQ(UserData::get().playerIndexPool.getCount(), 3);
    EXPECT_EQ(info.rules.firstTo, 3);
    EXPECT_TRUE(modeServices.setup.powerUpsActivated);
    // The setup built back from the user data carries the same values.
    const GameSetupEvent back = GameSetupEvent::fromCurrentSetup();
    EXPECT_EQ(back.playerCount, 3);
    EXPECT_EQ(back.battle.firstTo, 3);
    EXPECT_EQ(std::vector<uint8_t>(back.powerUps, back.powerUps + 4), (std::vector<uint8_t>{1, 0, 1, 0}));
    EXPECT_EQ(std::vector<uint8_t>(back.powerDowns, back.powerDowns + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
}

// The bots and the movement read the first-to target and the difficulty of the setup the match
// applied, whichever event services handled it.
TEST_F(SetupFlowEventsTest, TheBotsAndTheMovementReadTheAppliedSetup) {
    // Two different pairs are applied in a row, so values left over from the reset or from the
    // first setup cannot satisfy the second pass.
    for (const auto& [firstTo, difficulty] : {std::pair<int16_t, int32_t>{5, 2}, {1, 0}}) {
        GameSetupEvent e = setup(0, 4, 0, {1, 0, 0, 0}, {0, 0, 0, 0});
        e.battle.firstTo = firstTo;
        e.battle.difficulty = difficulty;
        services().onGameSetupEvent(mgr, e);
        EXPECT_EQ(BotServices::get().getFirstTo(), firstTo);
        EXPECT_EQ(BotServices::get().getBattleDifficulty(), difficulty);
        EXPECT_EQ(MovementServices::get().getBattleDifficulty(), difficulty);
    }
}

// Each row spoils one field of a setup that would otherwise pass. Skin type 5 is the first value
// past the end, as type 4 is accepted in the test of damaged rules.
TEST_F(SetupFlowEventsTest, BadSetupsFromPeersAreRefusedAndChangeNothing) {
    const UserData& user = UserData::get();
    getBattleConfig().gameDurationTimes = {120000, 180000};
    const struct {
        const char* what;
        GameSetupEvent event;
    } rows[] = {
        {"game mode 2", setup(2, 4, 0, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"game mode -1", setup(-1, 4, 0, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"no players", setup(0, 0, 0, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"five players", setup(0, 5, 0, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"duration -1", setup(0, 4, -1, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"skin type -1", withSkinType(setup(0, 4, 0, {1, 0, 0, 0}, {0, 0, 0, 0}), -1)},
        {"skin type 5", withSkinType(setup(0, 4, 0, {1, 0, 0, 0}, {0, 0, 0, 0}), 5)},
        {"skin type 1000", withSkinType(setup(0, 4, 0, {1, 0, 0, 0}, {0, 0, 0, 0}), 1000)},
    };
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(checkEvent(mgr, row.event)) << row.what;
        services().onGameSetupEvent(mgr, row.event);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos) << row.what;
        // These are the values that UserData's reset leaves. Every row carries the flags {1, 0, 0,
        // 0}, so an applied setup would have cut the list to {0}.
        EXPECT_EQ(user.currentSetup.getPowerUps(), (std::vector<int32_t>{0, 1, 2, 3})) << row.what;
        EXPECT_EQ(user.playerIndexPool.getCount(), 4) << row.what;
        EXPECT_EQ(user.playerIndexPool.mode, 0) << row.what;
    }
    EXPECT_TRUE(checkEvent(mgr, setup(1, 1, 1, {0, 0, 0, 0}, {0, 0, 0, 0})));
    // The fixture does not reset the battle configuration, so the two durations set above would
    // otherwise reach later tests.
    getBattleConfig() = BattleConfig();
}

// A duration this device does not have is taken (the sender may be configured with more) and
// played as the last duration here.
TEST_F(SetupFlowEventsTest, ADurationPastTheLocalPresetsPlaysTheLastOne) {
    getBattleConfig().gameDurationTimes = {120000, 180000};
    // With two presets the valid indexes are 0 and 1, so all three values are too high. The rules
    // keep the number as it was sent, and getGameDurationIndex(2) turns it into 2 - 1 = 1 when it
    // is read.
    for (const int32_t duration : {2, 11, 40}) {
        testing::internal::CaptureStdout();
        services().onGameSetupEvent(mgr, setup(0, 4, duration, {1, 0, 0, 0}, {0, 0, 0, 0}));
        EXPECT_NE(testing::internal::GetCapturedStdout().find("slot 0: duration"), std::string::npos) << duration;
        EXPECT_EQ(UserData::get().currentSetup.rules.gameDurationTimer, duration);
        EXPECT_EQ(UserData::get().currentSetup.getGameDurationIndex(2), 1) << duration;
        EXPECT_EQ(UserData::get().currentSetup.getPowerUps(), (std::vector<int32_t>{0})) << duration;
    }
    getBattleConfig() = BattleConfig();
}

// Damaged rules fields from a peer are brought into range, each logged with the sender and field.
TEST_F(SetupFlowEventsTest, DamagedRulesFromAPeerAreBroughtIntoRange) {
    // Unlike a bad skin type, these fields do not get the setup refused. A difficulty of 3 or -1
    // becomes 1, while a random pool kind is only required to end up in 0..3, so the test does not
    // fix which kind replaces it. The skin type itself must stay as sent.
    const struct {
        const char* name;
        int32_t skinType, skinPool, difficulty;
        const char* field;
        int32_t wantSkinType, wantDifficulty;
    } rows[] = {
        {"rotating kind 7", 1, 7, 1, "skinTypeRandomPool", 1, 1},
        {"rotating kind -3", 4, -3, 1, "skinTypeRandomPool", 4, 1},
        {"difficulty 3", 0, 0, 3, "difficulty", 0, 1},
        {"difficulty -1", 0, 0, -1, "difficulty", 0, 1},
    };
    for (const auto& row : rows) {
        GameSetupEvent e = setup(0, 4, 0, {1, 1, 1, 1}, {1, 1, 1, 1});
        e.senderSlot = 2;
        e.battle.skinType = row.skinType;
        e.battle.skinTypeRandomPool = row.skinPool;
        e.battle.difficulty = row.difficulty;
        testing::internal::CaptureStdout();
        services().onGameSetupEvent(mgr, e);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("slot 2"), std::string::npos) << row.name;
        EXPECT_NE(log.find(row.field), std::string::npos) << row.name;
        const NetworkableBattleGameSetupInfo& rules = UserData::get().currentSetup.rules;
        EXPECT_EQ(rules.skinType, row.wantSkinType) << row.name;
        EXPECT_GE(rules.skinTypeRandomPool, 0) << row.name;
        EXPECT_LT(rules.skinTypeRandomPool, 4) << row.name;
        EXPECT_EQ(rules.difficulty, row.wantDifficulty) << row.name;
    }
}

TEST_F(SetupFlowEventsTest, NextGameParamsStoreTheGameAndClearEveryReadyValue) {
    // The handler is called directly, so it stores 7 although a peer's ready step above 4 is
    // dropped on receipt. Any value other than 0 would do to show the clearing below.
    for (uint16_t slot : {1, 2, 3}) services().onPlayerReadyEvent(mgr, PlayerReadyEvent::make(slot, 0, 7));
    EXPECT_EQ(online().findPlayer(2)->state, 7);
    const uint16_t order[4] = {2, 0, 3, 1};
    currentCubeSkinSetting() = CubeSkinSetting();
    services().onNextGameParamsEvent(mgr, NextGameParamsEvent::make(order, 4242, 3, 0, true, 2, 7));
    for (const OnlineMgr::PlayerRecord& player : online().getPlayers()) EXPECT_EQ(player.info.state, 0) << player.key;
    EXPECT_EQ(UserData::get().playerIndexPool.getSlotIndices(), (std::vector<int16_t>{2, 0, 3, 1}));
    // This is a reference to the live session, so the checks after the second event see the new
    // level name without fetching it again.
    const MatchEventServices::MatchSession& s = services().session;
    EXPECT_EQ(s.nextLevelName, "Levels/GameModes/Battle_Royal/3p/0.lvl");
    EXPECT_EQ(s.matchSeed, 4242);
    EXPECT_EQ(s.skinVariant[0], 2u);
    EXPECT_EQ(s.skinVariant[1], 7u);
    // The maze skin of the next game: retro, variant 7 (outside the presets, so their default column).
    EXPECT_EQ(currentCubeSkinSetting(), (CubeSkinSetting{2, 7}));
    EXPECT_EQ(PlayerSlots::get().levelIndex, 0);
    EXPECT_EQ(GameEngine::getSpawnOrder(0), 2);
    EXPECT_EQ(GameEngine::getSpawnOrder(3), 1);
    EXPECT_EQ(modeServices.counts.playStarts, 1);
    // A new setup refilled the level bag; a running level is left at its end.
    EXPECT_EQ(rules.getLevelBag().size(), 22u);
    game.startPlay();
    // This time a level is running and the event brings no new setup: the next level is marked as
    // pending and the end of the game is shown. Level 21 is the highest index accepted and gives
    // the file U.lvl, as index 0 gave 0.lvl.
    services().onNextGameParamsEvent(mgr, NextGameParamsEvent::make(order, 1, 4, 21, false, 0, 0));
    EXPECT_TRUE(game.engine->isNextLevelPending());
    EXPECT_EQ(s.nextLevelName, "Levels/GameModes/Battle_Royal/4p/U.lvl");
    EXPECT_EQ(s.endOfGameShown, 1);
}

// The level's path is built from the player count and the level index, so both are tested on
// either side of their ranges, 1 to 4 and 0 to 21. The values set beforehand, level index 5 and
// the name "before", appear in no row, so any write would show.
TEST_F(SetupFlowEventsTest, NextGameParamsOutOfRangeAreRefusedAndBuildNoPath) {
    const uint16_t order[4] = {0, 1, 2, 3};
    PlayerSlots::get().levelIndex = 5;
    services().session.nextLevelName = "before";
    const struct {
        int16_t players, level;
    } rows[] = {{0, 0}, {5, 0}, {4, 22}, {4, -1}, {-3, 2}};
    for (const auto& row : rows) {
        const NextGameParamsEvent e = NextGameParamsEvent::make(order, 1, row.players, row.level, true, 0, 0);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(checkEvent(mgr, e));
        services().onNextGameParamsEvent(mgr, e);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos);
        EXPECT_EQ(services().session.nextLevelName, "before") << row.players << " " << row.level;
        EXPECT_EQ(PlayerSlots::get().levelIndex, 5);
    }
}

// A peer's skin kind outside 0..3 would leave the wall builder without a skin: the event is refused
// with a log line and the setting stays. Any variant passes (the presets take their default column).
TEST_F(SetupFlowEventsTest, NextGameParamsWithAnUnknownSkinKindAreRefused) {
    const uint16_t order[4] = {0, 1, 2, 3};
    const struct {
        const char* name;
        uint16_t kind, variant;
        bool valid;
    } rows[] = {{"jelly 0", 0, 0, true}, {"christmas 5", 3, 5, true}, {"totem 1000", 1, 1000, true}, {"retro 65535", 2, 0xFFFF, true}, {"kind 4", 4, 0, false}, {"kind 65535", 0xFFFF, 2, false}};
    for (const auto& row : rows) {
        // Valid rows overwrite the setting and the level name, so both are set again on each pass.
        // Kind 1 with variant 3 is in no row, which tells an untouched setting from an applied
        // one.
        currentCubeSkinSetting() = CubeSkinSetting{1, 3};
        services().session.nextLevelName = "before";
        const NextGameParamsEvent e = NextGameParamsEvent::make(order, 1, 4, 2, false, row.kind, row.variant);
        testing::internal::CaptureStdout();
        EXPECT_EQ(checkEvent(mgr, e), row.valid) << row.name;
        services().onNextGameParamsEvent(mgr, e);
        const std::string log = testing::internal::GetCapturedStdout();
        if (row.valid) {
            EXPECT_EQ(currentCubeSkinSetting(), (CubeSkinSetting{row.kind, row.variant})) << row.name;
            EXPECT_NE(services().session.nextLevelName, "before") << row.name;
        } else {
            EXPECT_NE(log.find("skin kind"), std::string::npos) << row.name;
            EXPECT_EQ(currentCubeSkinSetting(), (CubeSkinSetting{1, 3})) << row.name;
            EXPECT_EQ(services().session.nextLevelName, "before") << row.name;
        }
    }
    currentCubeSkinSetting() = CubeSkinSetting();
}

// Kinds 0 to 2 exist. For kinds 0 and 1 the slot is checked, so 4, -2 and 0x7FFF fail, while kind
// 1 accepts -1 for no winner. Kind 2 passes with slot 9, so its slot is not held to that range.
TEST_F(SetupFlowEventsTest, EndOfGameKindsAndSlotsOutOfRangeAreRefused) {
    game.startPlay();
    const struct {
        int32_t kind;
        int16_t slot;
        bool valid;
    } rows[] = {{0, 0, true}, {0, 3, true}, {1, -1, true}, {2, 9, true}, {3, 0, false}, {-1, 0, false}, {0, 4, false}, {1, -2, false}, {0, 0x7FFF, false}};
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(checkEvent(mgr, EndGameEvent::make(row.kind, -1, row.slot)), row.valid) << row.kind << " " << row.slot;
        // The text is thrown away, but the call is needed: GoogleTest allows one stdout capture at
        // a time, and the next pass starts another.
        testing::internal::GetCapturedStdout();
    }
    testing::internal::CaptureStdout();
    // The handler is called without checkEvent() before it, so it has to refuse slot 4 itself,
    // before the slot can be used as an index.
    services().onEndGameEvent(mgr, EndGameEvent::make(0, -1, 4));
    testing::internal::GetCapturedStdout();
    for (int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(PlayerSlots::get()[slot].roundsWon, 0);
    EXPECT_TRUE(modeServices.outros.empty());
    // Two last players dying together: no winner.
    services().onEndGameEvent(mgr, EndGameEvent::make(1, -1, -1));
    EXPECT_TRUE(PlayerSlots::get().draw);
    EXPECT_EQ(modeServices.outros, std::vector<int32_t>{-1});
}

// The early event is dropped and not kept for later: once the level runs, the same event brings
// the count to 1, not 2, and there is a single outro.
TEST_F(SetupFlowEventsTest, AnEndOfGameWaitsForTheLevelsStart) {
    services().onEndGameEvent(mgr, EndGameEvent::make(0, -1, 1));
    EXPECT_EQ(PlayerSlots::get()[1].roundsWon, 0);
    game.startPlay();
    services().onEndGameEvent(mgr, EndGameEvent::make(0, -1, 1));
    EXPECT_EQ(PlayerSlots::get()[1].roundsWon, 1);
    EXPECT_EQ(modeServices.outros, std::vector<int32_t>{1});
}

// The same pause is sent three times. First the interface refuses it, then the interface accepts
// but the match is of kind 3, and with kind 2 it goes through. The last step shows that nothing
// else in the event was holding it back.
TEST_F(SetupFlowEventsTest, APauseTheInterfaceRefusesOrAnArenaPauseChangesNothing) {
    game.startPlay();
    match.acceptPause = false;
    services().onPauseEvent(mgr, PauseEvent::make(1, 0, 1, -1));
    EXPECT_EQ(game.engine->getUIState(), 0);
    match.acceptPause = true;
    match.kind = 3;
    services().onPauseEvent(mgr, PauseEvent::make(1, 0, 1, -1));
    EXPECT_EQ(game.engine->getUIState(), 0);
    match.kind = 2;
    services().onPauseEvent(mgr, PauseEvent::make(1, 0, 1, -1));
    EXPECT_EQ(game.engine->getUIState(), 1);
}

// A peer's pause names a UI state 0 or 1 and a player slot or none: anything else is refused before
// the engine's state or the pause menu's argument (which indexes the indicators) is touched.
TEST_F(SetupFlowEventsTest, PausesWithAStateOrArgumentOutOfRangeAreRefused) {
    game.startPlay();
    const struct {
        uint8_t state;
        int32_t argument;
        bool valid;
    } rows[] = {{1, -1, true}, {1, 0, true}, {1, 3, true}, {0, -1, true}, {7, -1, false}, {2, 0, false}, {1, 99, false}, {1, -5, false}, {1, 4, false}};
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        // The state is a uint8_t, which a stream would print as a character, hence the cast to int
        // in the message.
        EXPECT_EQ(checkEvent(mgr, PauseEvent::make(0, 0, row.state, row.argument)), row.valid)
            << int(row.state) << " " << row.argument;
        const std::string log = testing::internal::GetCapturedStdout();
        // The comparison works in both directions: a refused pause must be logged, and an accepted
        // one must not leave a refusal in the log.
        EXPECT_EQ(log.find("refused") != std::string::npos, !row.valid) << int(row.state) << " " << row.argument;
    }
}

TEST_F(SetupFlowEventsTest, ReadingTheRulesPausesWithTheLocalSlot) {
    mgr.postEvent(ReadingRulesEvent::make(2, 0, 1));
    mgr.dispatchEvents();
    EXPECT_TRUE(PlayerSlots::get()[2].readingRules);
    // The handler's own pause waits for the next dispatch.
    const EventQueue& queue = mgr.getGeneratedQueue();
    EXPECT_FALSE(queue.empty());
}

// The offered setup has two players and no powers. If it were applied, the count would be 2 and
// the power-up list empty, instead of the 4 and 4 that the reset leaves.
TEST_F(SetupFlowEventsTest, MatchmakingOverIsDroppedWhileTheArenaMenuIsClosed) {
    ArenaMatchmakingOverEvent e = ArenaMatchmakingOverEvent::make(0, setup(0, 2, 0, {0, 0, 0, 0}, {0, 0, 0, 0}));
    services().onArenaMatchmakingOverEvent(mgr, e);
    EXPECT_EQ(UserData::get().playerIndexPool.getCount(), 4);
    EXPECT_EQ(UserData::get().currentSetup.getPowerUps().size(), 4u);
}

} // namespace

#include "EventTestSupport.h"

namespace {

// The base class notes these two events by name in decisions. Here the whole events are kept
// instead, so that the winner's slot and the end kind can be compared between the devices, and
// decisions gets no entry for them.
class EndRecordingServices : public EventTest::RecordingServices {
public:
    void onEndGameEvent(EventMgr&, const EndGameEvent& e) override { ends.push_back(e); }
    void onNextGameParamsEvent(EventMgr&, const NextGameParamsEvent& e) override { nextGames.push_back(e); }
    std::vector<EndGameEvent> ends;
    std::vector<NextGameParamsEvent> nextGames;
};

// The host posts one sound end of game and one next game with level 30, past the last index 21.
// Both go through the session, and the client must receive the first with the same slot as the
// host recorded and never handle the second.
TEST(SetupFlowOverTheWire, TheHostsEndReachesTheClientWithItsWinnerAndBadFieldsAreDroppedOnReceipt) {
    // There is no fixture here to register the event types, so the test does it before any event
    // is sent.
    registerEventTypes();
    constexpr int16_t H = 0, A = 1;
    LoopbackSession session({H, A}, H);
    EndRecordingServices host, client;
    session.setServices(H, &host);
    session.setServices(A, &client);

    auto running = session.run(H);
    session.events(H).postEvent(EndGameEvent::make(0, -1, 2));
    const uint16_t order[4] = {0, 1, 2, 3};
    session.events(H).postEvent(NextGameParamsEvent::make(order, 5, 4, 30, true, 0, 0));
    testing::internal::CaptureStdout();
    // Two rounds leave room for an event to be sent in one and handled on the other device in the
    // next.
    session.updateAll();
    session.updateAll();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(host.ends.size(), 1u);
    ASSERT_EQ(client.ends.size(), 1u);
    EXPECT_EQ(client.ends[0].slot, host.ends[0].slot);
    EXPECT_EQ(client.ends[0].endKind, 0);
    // The level index 30 is refused on receipt: the client never handles it.
    EXPECT_TRUE(client.nextGames.empty());

    // A client's end of game with a slot out of range is neither handled nor relayed by the host.
    auto running2 = session.run(A);
    // Slot 9 is refused because the kind is 1; with kind 2 it would pass the check. The host's
    // list must stay at the one end recorded in the first half of the test.
    session.events(A).postEvent(EndGameEvent::make(1, -1, 9));
    testing::internal::CaptureStdout();
    session.updateAll();
    session.updateAll();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(host.ends.size(), 1u);
}

} // namespace

namespace {

TEST_F(SetupFlowEventsTest, NextGameParamsStartTheLobbysMatchOfOnlineGamesOnly) {
    const uint16_t order[4] = {0, 1, 2, 3};
    struct Case {
        const char* name;
        int32_t kind;
        bool started;
    };
    for (const Case& c : {Case{"tutorial", 0, false}, Case{"online party", 1, true}, Case{"couch", 2, false},
                          Case{"battle arena", 3, true}}) {
        // The couch case, which must not start a match, comes after the online party case, which
        // does. Clearing the players first keeps the earlier result from carrying over.
        online().clearPlayers();
        match.kind = c.kind;
        services().onNextGameParamsEvent(mgr, NextGameParamsEvent::make(order, 1, 4, 0, false, 0, 0));
        EXPECT_EQ(online().isMatchStarted(), c.started) << c.name;
    }
}

} // namespace
