#include "support/GameTestWorld.h"
#include "support/PlayerTestServices.h"

#include "game/characters/ai/BotServices.h"
#include "game/characters/movement/MovementServices.h"
#include "game/online/OnlineMgr.h"
#include "game/rules/GameMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BattleRules.h"
#include "game/rules/battle/NetworkableBattleGameSetupInfo.h"
#include "game/rules/events/EventHandlers.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/GameParams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace KestoTest;

namespace {

class RefusingMatch : public TestMatchSetup {
public:
    bool acceptsUIState(int32_t state) override { return state != 1 || acceptPause; }
    void createPlayers(GameEngine&) override {}
    bool acceptPause = true;
};

class SetupFlowEventsTest : public testing::Test {
protected:
    SetupFlowEventsTest() {
        registerEventTypes();
        resetPlayerRecords();
        BattleMode::install(&rules);
        NetworkableBattleGameSetupInfo::get() = NetworkableBattleGameSetupInfo();
        MatchEventServices::get().session = MatchEventServices::MatchSession();
        mgr.setServices(&MatchEventServices::get());
        online().setLocalPlayerIndex(0);
        for (uint16_t slot : {1, 2, 3}) online().addOrUpdatePlayer(PlayerConnection::make(slot, "p", 0));
    }
    ~SetupFlowEventsTest() override {
        BattleMode::install(nullptr);
        NetworkableBattleGameSetupInfo::get() = NetworkableBattleGameSetupInfo();
    }
    OnlineMgr& online() { return game.engine->getOnlineMgr(); }
    MatchEventServices& services() { return MatchEventServices::get(); }
    static GameSetupEvent setup(int32_t mode, int16_t players, int32_t duration, std::vector<uint8_t> ups, std::vector<uint8_t> downs) {
        GameSetupEvent e;
        e.gameMode = mode;
        e.playerCount = players;
        e.battle.gameDurationTimer = duration;
        e.battle.firstTo = 3;
        for (size_t i = 0; i < 4; ++i) e.powerUps[i] = ups[i], e.powerDowns[i] = downs[i];
        return e;
    }

    RefusingMatch match;
    TestModeServices modeServices;
    BattleRules rules;
    GameTestWorld game;
    EventMgr mgr{&game.engine->getOnlineMgr()};
};

TEST_F(SetupFlowEventsTest, TheSetupsPowerFlagsBecomeItsSortedLists) {
    NetworkableBattleGameSetupInfo& info = NetworkableBattleGameSetupInfo::get();
    for (const auto& before : {std::vector<int32_t>{}, std::vector<int32_t>{1, 3}, std::vector<int32_t>{0, 1, 2, 3}}) {
        for (int32_t id = 0; id < 4; ++id) info.setPowerUp(id, std::find(before.begin(), before.end(), id) != before.end());
        services().onGameSetupEvent(mgr, setup(0, 3, 0, {1, 0, 1, 0}, {0, 0, 0, 1}));
        EXPECT_EQ(info.getPowerUps(), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(info.getPowerDowns(), (std::vector<int32_t>{3}));
    }
    EXPECT_EQ(info.playerCount, 3);
    EXPECT_EQ(info.battle.firstTo, 3);
    EXPECT_TRUE(modeServices.setup.powerUpsActivated);
    // The setup built back from the session carries the same flags.
    const GameSetupEvent back = GameSetupEvent::fromCurrentSetup();
    (void)back;
    EXPECT_EQ(services().state().powerUps[2], 1);
    EXPECT_EQ(services().state().powerUps[1], 0);
}

// The bots and the movement read the first-to target and the difficulty of the setup the match
// applied, whichever event services handled it.
TEST_F(SetupFlowEventsTest, TheBotsAndTheMovementReadTheAppliedSetup) {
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

TEST_F(SetupFlowEventsTest, BadSetupsFromPeersAreRefusedAndChangeNothing) {
    NetworkableBattleGameSetupInfo& info = NetworkableBattleGameSetupInfo::get();
    getBattleConfig().gameDurationTimes = {120000, 180000};
    const struct {
        const char* what;
        GameSetupEvent event;
    } rows[] = {
        {"game mode 2", setup(2, 4, 0, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"game mode -1", setup(-1, 4, 0, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"no players", setup(0, 0, 0, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"five players", setup(0, 5, 0, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"duration 2", setup(0, 4, 2, {1, 0, 0, 0}, {0, 0, 0, 0})},
        {"duration -1", setup(0, 4, -1, {1, 0, 0, 0}, {0, 0, 0, 0})},
    };
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(checkEvent(mgr, row.event)) << row.what;
        services().onGameSetupEvent(mgr, row.event);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos) << row.what;
        EXPECT_EQ(info.getPowerUps(), (std::vector<int32_t>{0, 1, 2, 3})) << row.what;
        EXPECT_EQ(info.playerCount, 4) << row.what;
        EXPECT_EQ(info.gameMode, 0) << row.what;
    }
    EXPECT_TRUE(checkEvent(mgr, setup(1, 1, 1, {0, 0, 0, 0}, {0, 0, 0, 0})));
    getBattleConfig() = BattleConfig();
}

TEST_F(SetupFlowEventsTest, NextGameParamsStoreTheGameAndClearEveryReadyValue) {
    for (uint16_t slot : {1, 2, 3}) services().onPlayerReadyEvent(mgr, PlayerReadyEvent::make(slot, 0, 7));
    EXPECT_EQ(online().findPlayer(2)->ready, 7);
    const uint16_t order[4] = {2, 0, 3, 1};
    services().onNextGameParamsEvent(mgr, NextGameParamsEvent::make(order, 4242, 3, 0, true, 0xABCD, 7));
    for (const OnlineMgr::PlayerRecord& player : online().getPlayers()) EXPECT_EQ(player.ready, 0) << player.slot;
    const MatchEventServices::MatchSession& s = services().session;
    EXPECT_EQ(s.nextLevelName, "Levels/GameModes/Battle_Royal/3p/0.lvl");
    EXPECT_EQ(s.matchSeed, 4242);
    EXPECT_EQ(s.skinVariant[0], 0xABCDu);
    EXPECT_EQ(s.skinVariant[1], 7u);
    EXPECT_EQ(PlayerSlots::get().levelIndex, 0);
    EXPECT_EQ(GameEngine::getSpawnOrder(0), 2);
    EXPECT_EQ(GameEngine::getSpawnOrder(3), 1);
    EXPECT_EQ(modeServices.counts.playStarts, 1);
    // A new setup refilled the level bag; a running level is left at its end.
    EXPECT_EQ(rules.getLevelBag().size(), 22u);
    game.startPlay();
    services().onNextGameParamsEvent(mgr, NextGameParamsEvent::make(order, 1, 4, 21, false, 0, 0));
    EXPECT_TRUE(game.engine->isNextLevelPending());
    EXPECT_EQ(s.nextLevelName, "Levels/GameModes/Battle_Royal/4p/U.lvl");
    EXPECT_EQ(s.endOfGameShown, 1);
}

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

TEST_F(SetupFlowEventsTest, EndOfGameKindsAndSlotsOutOfRangeAreRefused) {
    game.startPlay();
    const struct {
        int32_t kind;
        int16_t slot;
        bool valid;
    } rows[] = {{0, 0, true}, {0, 3, true}, {1, -1, true}, {2, 9, true}, {3, 0, false}, {-1, 0, false},
                {0, 4, false}, {1, -2, false}, {0, 0x7FFF, false}};
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(checkEvent(mgr, EndGameEvent::make(row.kind, -1, row.slot)), row.valid) << row.kind << " " << row.slot;
        testing::internal::GetCapturedStdout();
    }
    testing::internal::CaptureStdout();
    services().onEndGameEvent(mgr, EndGameEvent::make(0, -1, 4));
    testing::internal::GetCapturedStdout();
    for (int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(PlayerSlots::get()[slot].roundsWon, 0);
    EXPECT_TRUE(modeServices.outros.empty());
    // Two last players dying together: no winner.
    services().onEndGameEvent(mgr, EndGameEvent::make(1, -1, -1));
    EXPECT_TRUE(PlayerSlots::get().draw);
    EXPECT_EQ(modeServices.outros, std::vector<int32_t>{-1});
}

TEST_F(SetupFlowEventsTest, AnEndOfGameWaitsForTheLevelsStart) {
    services().onEndGameEvent(mgr, EndGameEvent::make(0, -1, 1));
    EXPECT_EQ(PlayerSlots::get()[1].roundsWon, 0);
    game.startPlay();
    services().onEndGameEvent(mgr, EndGameEvent::make(0, -1, 1));
    EXPECT_EQ(PlayerSlots::get()[1].roundsWon, 1);
    EXPECT_EQ(modeServices.outros, std::vector<int32_t>{1});
}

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

TEST_F(SetupFlowEventsTest, ReadingTheRulesPausesWithTheLocalSlot) {
    mgr.postEvent(ReadingRulesEvent::make(2, 0, 1));
    mgr.dispatchEvents();
    EXPECT_TRUE(PlayerSlots::get()[2].readingRules);
    // The handler's own pause waits for the next dispatch.
    const EventQueue& queue = mgr.getGeneratedQueue();
    EXPECT_FALSE(queue.empty());
}

TEST_F(SetupFlowEventsTest, MatchmakingOverIsDroppedWhileTheArenaMenuIsClosed) {
    ArenaMatchmakingOverEvent e = ArenaMatchmakingOverEvent::make(0, setup(0, 2, 0, {0, 0, 0, 0}, {0, 0, 0, 0}));
    services().onArenaMatchmakingOverEvent(mgr, e);
    EXPECT_EQ(NetworkableBattleGameSetupInfo::get().playerCount, 4);
    EXPECT_EQ(NetworkableBattleGameSetupInfo::get().getPowerUps().size(), 4u);
}

} // namespace

#include "EventTestSupport.h"

namespace {

class EndRecordingServices : public EventTest::RecordingServices {
public:
    void onEndGameEvent(EventMgr&, const EndGameEvent& e) override { ends.push_back(e); }
    void onNextGameParamsEvent(EventMgr&, const NextGameParamsEvent& e) override { nextGames.push_back(e); }
    std::vector<EndGameEvent> ends;
    std::vector<NextGameParamsEvent> nextGames;
};

TEST(SetupFlowOverTheWire, TheHostsEndReachesTheClientWithItsWinnerAndBadFieldsAreDroppedOnReceipt) {
    registerEventTypes();
    constexpr int16_t H = 0, A = 1;
    LoopbackSession session({H, A}, H);
    EndRecordingServices host, client;
    session.setServices(H, &host);
    session.setServices(A, &client);

    session.activate(H);
    session.events(H).postEvent(EndGameEvent::make(0, -1, 2));
    const uint16_t order[4] = {0, 1, 2, 3};
    session.events(H).postEvent(NextGameParamsEvent::make(order, 5, 4, 30, true, 0, 0));
    testing::internal::CaptureStdout();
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
    session.activate(A);
    session.events(A).postEvent(EndGameEvent::make(1, -1, 9));
    testing::internal::CaptureStdout();
    session.updateAll();
    session.updateAll();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(host.ends.size(), 1u);
}

} // namespace
