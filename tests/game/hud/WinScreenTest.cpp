// The win screen over a test repository made from the game's own win-screen layouts (their pictures
// left out): the round's snapshot by game kind, the podium sequence's timing, the jingles, the
// battle arena's leaderboard points and reward, the buttons and the quit question, the pause, the
// layout parts (cards, gems, medals, snow) and the faults the screen guards against.

#include "tests/game/hud/HudTestSupport.h"

#include "support/GameTestWorld.h"
#include "support/InputFeed.h"
#include "support/SignedInPlayers.h"

#include "engine/input/InputMgr.h"
#include "engine/text/TextView.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/hud/GameUIHost.h"
#include "game/hud/WinScreenMenu.h"
#include "game/hud/WinScreenMenuCard.h"
#include "game/hud/WinScreenMenuCards.h"
#include "game/hud/WinScreenMenuCardsLayout.h"
#include "game/hud/WinScreenMenuWinnerParticlesView.h"
#include "game/hud/WinScreenMenuDrawable.h"
#include "game/hud/WinScreenMenuDrawableBG.h"
#include "game/hud/WinScreenMenuInsetJems.h"
#include "game/hud/WinScreenMenuMedals.h"
#include "game/menus/ConfirmationPopup.h"
#include "game/online/ComMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/BattleMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/sound/MusicManager.h"
#include "game/widgets/KeepStateGameElementWrapper.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "game/world/MatchServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

constexpr int32_t kTutorial = 0, kParty = 1, kCouch = 2, kArena = 3;
// Device and key under which the fed input looks up ESC; the device must also be marked as
// connected.
constexpr int32_t kKeyboard = 9, kEsc = 106;

class TestMatch : public MatchServices {
public:
    TestMatch() { install(this); }
    ~TestMatch() override { install(nullptr); }
    int32_t getGameMode() override { return mode; }
    int32_t getGameKind() override { return kind; }
    bool isOnlineGame() override { return online; }
    // The range is checked before the slot is indexed, so a winner of -1 counts as no local human
    // and reads nothing outside the slots.
    bool isLocalHumanSlot(int32_t slot) override { return PlayerSlots::isSlot(slot) && PlayerSlots::get()[slot].kind == PlayerSlot::kLocalHuman; }
    int32_t mode = MatchServices::kModeBattle;
    int32_t kind = kCouch;
    bool online = false;
};

// The battle's rules as far as the screen asks: the match is over once a slot's wins reach first to.
class TestBattle : public BattleMode {
public:
    TestBattle() { install(this); }
    ~TestBattle() override { install(nullptr); }
    bool isLastStage() override {
        for (int32_t k = 0; k < PlayerSlots::kSlotCount; ++k)
            if (PlayerSlots::get()[k].roundsWon == UserData::get().currentSetup.rules.firstTo) return true;
        return false;
    }
};

// The background's last state.
class StateElement : public Kesto::GameElement {
public:
    void setState(int32_t index) override { state = index; }
    int32_t getState() override { return state; }
    int32_t state = -1;
};

// Only the background is supplied here; the tests read what the screen asked of its host from the
// inherited counts.
class TestHost : public GameUIHost {
public:
    TestHost() { install(this); }
    ~TestHost() override { install(nullptr); }
    Kesto::GameElement* getMenuBackground() override { return &background; }
    StateElement background;
};

// Leaderboards whose fetches complete when the test says so.
class Boards : public KestoTest::SignedInPlayers {
public:
    void requestLeaderboardScores(const char* board) override { ++requests[board]; }
    // A board counts as fetched only if the screen has requested it, so setting the flag alone
    // does not complete a board that was never asked for.
    bool areLeaderboardScoresFetched(const char* board) override { return fetched && requests.count(board); }
    // A board without an entry gives -1, the same value the tests use for a player who has no
    // score.
    int64_t takeLeaderboardScoresResult(const char* board) override { return scores.count(board) ? scores[board] : -1; }
    void submitLeaderboardScore(int64_t score, const char* board) override {
        // Stored as "board=score" in order of arrival, so one comparison covers the boards, the
        // scores and their order.
        submitted.push_back(std::string(board) + "=" + std::to_string(score));
    }
    bool fetched = false;
    std::map<std::string, int32_t> requests;
    std::map<std::string, int64_t> scores;
    std::vector<std::string> submitted;
};

// Counts the matchmaking calls that reach its listeners.
class ListenedComMgr : public ComMgr {
public:
    uint16_t getLocalSlot() const override { return 0; }
    bool isConnected() const override { return false; }
    bool isJoined() const override { return false; }
    void disconnect() override {}
    void clearSession() override {}
    bool peekReceived(ReceivedRecordInfo&) override { return false; }
    uint32_t popReceived(void*, uint32_t) override { return 0; }
    void discardPendingData() override {}
    // Calls whatever is still registered, so a screen that did not take itself off the list would
    // be called after its destruction.
    void tellListeners() {
        for (ComMgrListener* listener : getListeners()) listener->onMatchRequestFailed();
    }
};

// The game's win-screen layouts without their pictures, and the quit popup.
std::string winScreenRepository() {
    // The layouts are read from the source tree, so either the variable or the working directory
    // has to point at its root. If the file does not open, the text stays empty and has no closing
    // tag for the popup to replace.
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    std::ifstream file(std::string(source ? source : ".") + "/resIOS/gfx/hud/winscreen.xml");
    std::stringstream text;
    text << file.rdbuf();
    // Drops the attributes that name the pictures, so the layouts load without the image files.
    std::string s = std::regex_replace(text.str(), std::regex(" original=\"[^\"]*\""), "");
    const std::string popup = R"(<ELEMENT name="popup_face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
        <ELEMENT name="QuitPopup_set" __type__="Kesto::ImagesAssembly"><elements>
            <ELEMENT ref="popup_face" name="title"/><ELEMENT ref="popup_face" name="BT Yes" x="-200"/><ELEMENT ref="popup_face" name="BT No" x="200"/>
        </elements><states><ELEMENT value="start"/><ELEMENT value="idle"/><ELEMENT value="stop"/><ELEMENT value="finished"/></states></ELEMENT>
    </drawables>)";
    // The popup text takes the place of the closing tag and so ends with one itself. A dollar sign
    // has a special meaning in a regex replacement, so the popup text must not contain one.
    return std::regex_replace(s, std::regex("</drawables>"), popup);
}

class WinScreenTest : public HudTest::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        game = std::make_unique<GameTestWorld>();
        m_repository.reset();
        // The layouts have to be on disk before the repository that reads them is built.
        write("gfx/sprites.xml", winScreenRepository());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        // The slots and the match setup are shared by the whole process. They are reset before and
        // after each test, so wins, names and winner flags do not leak into the next one.
        PlayerSlots::get() = PlayerSlots();
        music = std::make_unique<MusicManager>();
        music->load();
        boards = std::make_unique<Boards>();
        UserData::get().currentSetup.rules.firstTo = 3;
    }
    void TearDown() override {
        // The screen goes first, while the boards, the game and the music it was started with are
        // still there.
        screen.reset();
        boards.reset();
        game.reset();
        music->unload();
        music.reset();
        PlayerSlots::get() = PlayerSlots();
        // Put back because one test raises it to 12.
        UserData::get().currentSetup.rules.firstTo = 3;
        HudFixture::TearDown();
    }
    // Players present in the slots with their round wins; the winner's flag on one of them.
    void players(std::vector<int32_t> wins, int32_t winner) {
        // Only the slots covered by the list are written; the rest keep their defaults. Call this
        // before make(), because the screen takes its snapshot of the round when it starts. A
        // winner of -1 sets the flag on no slot.
        PlayerSlots& slots = PlayerSlots::get();
        for (size_t i = 0; i < wins.size(); ++i) {
            PlayerSlot& slot = slots[static_cast<int32_t>(i)];
            slot.connectionState = PlayerSlot::kConnected;
            slot.roundsWon = wins[i];
            slot.roundWinner = static_cast<int32_t>(i) == winner;
            slot.name = "P" + std::to_string(i + 1);
        }
        // With the counter at 3 the screen's label reads "Round 2".
        slots.roundCounter = 3;
    }
    // Kind and mode are set before the screen exists, so that loading and starting already see
    // them. Anything else a test wants in the snapshot must be set before this call too. When a
    // screen already exists, it is destroyed only after the new one has been constructed.
    WinScreenMenu& make(int32_t kind, ComMgr* transport = nullptr) {
        match.kind = kind;
        match.mode = kind == kTutorial ? MatchServices::kModeLearn : MatchServices::kModeBattle;
        screen = std::make_unique<WinScreenMenu>(transport);
        screen->load();
        screen->start();
        return *screen;
    }
    // Frames of 1 ms.
    void run(int64_t ms) {
        for (int64_t i = 0; i < ms; ++i) screen->execute(1);
    }
    // Runs until the sequence is at the step; the time shown when the step began, -1 when not
    // reached in 5 s.
    int64_t runToStep(int32_t step) {
        // The loop also ends when the sequence has jumped past the step, and the result is then -1
        // as well. Steps therefore have to be asked for in rising order.
        for (int i = 0; i < 5000 && screen->getSequence().step < step; ++i) screen->execute(1);
        return screen->getSequence().step == step ? screen->getSequence().stepTime : -1;
    }
    // A frame with ESC released on the keyboard.
    void releaseEsc() {
        // A release needs a press before it. The key is down for one frame, and erasing it makes
        // the next input update report the release. The screen runs two frames of 16 ms on the
        // way, so its time moves on by 32 ms unless it is frozen.
        input.next[{kKeyboard, kEsc}] = 1.0f;
        input.update(16);
        screen->execute(16);
        input.next.erase({kKeyboard, kEsc});
        input.update(16);
        screen->execute(16);
        // The release is over.
        input.update(16);
    }
    // The state names the gems of the card's shown row keep.
    static std::vector<std::string> gemStates(WinScreenMenuCard* card) {
        std::vector<std::string> out;
        // Without a card or a shown row the result is empty, so a comparison fails instead of the
        // test crashing.
        WinScreenMenuInsetJems* gems = card ? card->getShownGems() : nullptr;
        if (!gems) return out;
        for (int32_t j = 0; j < gems->getGemCount(); ++j) {
            // The gem bundle lists "win", "on", "off" in this order.
            const int32_t kept = gems->getKeptState(j);
            out.push_back(kept == 0 ? "win" : kept == 1 ? "on"
                                          : kept == 2   ? "off"
                                                        : "?");
        }
        return out;
    }

    // The fakes install themselves when constructed and stand before the pointers, so they are in
    // place before SetUp and outlast the screen.
    InputTest::FeedInputMgr input;
    TestMatch match;
    TestBattle battle;
    TestHost host;
    std::unique_ptr<MusicManager> music;
    std::unique_ptr<GameTestWorld> game;
    std::unique_ptr<Boards> boards;
    std::unique_ptr<WinScreenMenu> screen;
};

// --- The round's snapshot -----------------------------------------------------------------------

struct CaptureCase {
    const char* name;
    int32_t kind;
    bool online;
    bool lastStage;
    // Expected as 0 while the match goes on, 2 when it is over and 1 when it is over in the arena.
    // The tutorial has 2 at once.
    int32_t matchOverLevel;
    bool arena, showMarker, showCards, showGo, showHome, confirmHome;
    int32_t firstTo;
    int32_t playerCount;
};

class Capture : public WinScreenTest, public testing::WithParamInterface<CaptureCase> {};

TEST_P(Capture, TakesTheRoundByGameKind) {
    const CaptureCase& c = GetParam();
    match.online = c.online;
    // Three wins equal the first-to set by the fixture, which is how the fake battle comes to
    // report the last stage.
    players({c.lastStage ? 3 : 1, 0}, 0);
    WinScreenMenu& s = make(c.kind);
    const WinScreenResults& r = s.getResults();
    EXPECT_EQ(r.matchOverLevel, c.matchOverLevel);
    EXPECT_EQ(r.arena, c.arena);
    EXPECT_EQ(r.showMarker, c.showMarker);
    EXPECT_EQ(r.showCards, c.showCards);
    EXPECT_EQ(r.showGo, c.showGo);
    EXPECT_EQ(r.showHome, c.showHome);
    EXPECT_EQ(r.confirmHome, c.confirmHome);
    EXPECT_EQ(r.firstTo, c.firstTo);
    EXPECT_EQ(r.playerCount, c.playerCount);
    // The last index has to follow the count, so four players end at 3.
    EXPECT_EQ(r.lastIndex, c.playerCount - 1);
    EXPECT_EQ(r.winner, 0);
    // The tutorial does not take its names from the slots: the first stays empty although the slot
    // is called "P1".
    if (c.kind == kTutorial) {
        EXPECT_EQ(r.roundWins[0], 1);
        EXPECT_EQ(r.names[0], "");
    } else {
        EXPECT_EQ(r.roundWins[0], c.lastStage ? 3 : 1);
        EXPECT_EQ(r.names[1], "P2");
    }
}

// Two players are placed in each row, yet the online party counts four. Its guest gets no go
// button. The arena differs from the couch by having no home button, while leaving it is still
// marked as confirmed in the snapshot. The tutorial uses its own first-to of 1 and shows neither
// marker, cards nor go.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Capture,
    testing::Values(CaptureCase{"CouchGoesOn", kCouch, false, false, 0, false, true, true, true, true, true, 3, 2},
                    CaptureCase{"CouchMatchOver", kCouch, false, true, 2, false, true, true, true, true, true, 3, 2},
                    CaptureCase{"PartyGuest", kParty, true, false, 0, false, true, true, false, true, true, 3, 4},
                    CaptureCase{"ArenaGoesOn", kArena, false, false, 0, true, true, true, true, false, true, 3, 2},
                    CaptureCase{"ArenaMatchOver", kArena, false, true, 1, true, true, true, true, false, true, 3, 2},
                    CaptureCase{"Tutorial", kTutorial, false, false, 2, false, false, false, false, true, false, 1, 2}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

// --- The podium sequence ------------------------------------------------------------------------

TEST_F(WinScreenTest, FourPlayersComeInFromTheFewestWinsWithTheWinnerLast) {
    // Slots 1 and 3 have no wins and come first, in slot order, at 601 and 781 ms. Slot 2 with one
    // win follows at 961, the winner at 1512, and the last step is reached at 2063.
    players({2, 0, 1, 0}, 0);
    WinScreenMenu& s = make(kCouch);
    EXPECT_EQ(runToStep(1), WinScreenMenu::kFirstStepMs);
    // The losers' reveal times are all known by step 2; the winner's is added when step 3 begins.
    runToStep(2);
    const auto& reveals = s.getSequence().revealTimes;
    EXPECT_EQ(reveals[1], 601);
    EXPECT_EQ(reveals[3], 601 + 180);
    EXPECT_EQ(reveals[2], 601 + 360);
    EXPECT_EQ(runToStep(3), reveals[2] + 551) << "the winner 551 ms after the last reveal";
    EXPECT_EQ(reveals[0], reveals[2] + 551);
    EXPECT_EQ(runToStep(5), reveals[0] + 551);
    EXPECT_TRUE(s.isPodiumDone());
    EXPECT_TRUE(s.areButtonsShown());
    EXPECT_FALSE(s.getHomeButton()->isStopped());
    EXPECT_FALSE(s.getGoButton()->isStopped());
    // Three losers appear, yet the sound is expected once for the whole group.
    EXPECT_EQ(played("onPodiumAppear"), 1);
    EXPECT_EQ(played("PodiumGulperWinner"), 1);
    EXPECT_EQ(played("PodiumGem"), 1);
    EXPECT_FALSE(s.getScene().isCupShown()) << "the match goes on: no cup";
}

TEST_F(WinScreenTest, ARoundWithoutWinnerEndsAfterTheLosersReactWithNoParticles) {
    players({1, 1, 0}, -1);
    WinScreenMenu& s = make(kCouch);
    // There is no winner to reveal, so the last step follows 251 ms after step 2 rather than after
    // the two pauses of 551 ms.
    const int64_t step2 = runToStep(2);
    EXPECT_EQ(runToStep(5), step2 + 251);
    EXPECT_EQ(music->getCurrentMusicId(), MusicManager::idOf(MusicManager::Track::JingleLose));
    // The neutral state belongs to a round nobody won. The fake background starts at -1, so this
    // value must have come from the screen.
    EXPECT_EQ(host.background.state, WinScreenMenu::kBackgroundNeutral);
    EXPECT_TRUE(s.getParticles()->isStopped());
    EXPECT_FALSE(s.getScene().isCupShown());
    EXPECT_EQ(played("PodiumGem"), 0);
}

// --- Jingles ------------------------------------------------------------------------------------

struct JingleCase {
    const char* name;
    int32_t winner;
    bool winnerIsLocal;
    bool matchOver;
    MusicManager::Track track;
};

class Jingle : public WinScreenTest, public testing::WithParamInterface<JingleCase> {};

TEST_P(Jingle, FollowsTheWinnerAndTheMatch) {
    const JingleCase& c = GetParam();
    players({c.matchOver ? 3 : 1, 0}, c.winner);
    // Slots keep their default kind in the rows with a local winner. The change has to come after
    // players() and before make(), since the jingle is already playing when make() returns.
    if (c.winner >= 0 && !c.winnerIsLocal) PlayerSlots::get()[c.winner].kind = PlayerSlot::kBot;
    make(kCouch);
    EXPECT_EQ(music->getCurrentMusicId(), MusicManager::idOf(c.track));
}

// A round without winner sounds like one that somebody else won.
INSTANTIATE_TEST_SUITE_P(Results, Jingle,
                         testing::Values(JingleCase{"LocalWinnerMatchOver", 0, true, true, MusicManager::Track::JingleSuperWin},
                                         JingleCase{"LocalWinner", 0, true, false, MusicManager::Track::JingleWin},
                                         JingleCase{"OtherWinnerMatchOver", 0, false, true, MusicManager::Track::JingleSuperLose},
                                         JingleCase{"OtherWinner", 0, false, false, MusicManager::Track::JingleLose},
                                         JingleCase{"NoWinner", -1, false, false, MusicManager::Track::JingleLose}),
                         [](const testing::TestParamInfo<JingleCase>& info) { return std::string(info.param.name); });

// --- The battle arena ---------------------------------------------------------------------------

struct ArenaCase {
    const char* name;
    int32_t winner;
    // A value of -2 leaves the board without an entry, and the fake then answers -1 by itself.
    // Both values therefore reach the screen as "no score".
    int64_t weekly;
    int64_t allTime;
    std::vector<std::string> submitted;
    int32_t reward;
};

class ArenaPoints : public WinScreenTest, public testing::WithParamInterface<ArenaCase> {};

// The first 100 ms run with the fetches open, the next 100 with both complete, and the last 100
// show that a finished fetch is not used twice.
TEST_P(ArenaPoints, SubmitsOncePerStartAndGoesBackWithTheReward) {
    const ArenaCase& c = GetParam();
    players({1, 0}, c.winner);
    if (c.weekly != -2) boards->scores[WinScreenMenu::kWeeklyBoard] = c.weekly;
    if (c.allTime != -2) boards->scores[WinScreenMenu::kAllTimeBoard] = c.allTime;
    WinScreenMenu& s = make(kArena);
    EXPECT_EQ(boards->requests[WinScreenMenu::kWeeklyBoard], 1);
    EXPECT_EQ(boards->requests[WinScreenMenu::kAllTimeBoard], 1);
    run(100);
    EXPECT_TRUE(boards->submitted.empty()) << "nothing before both fetches complete";
    boards->fetched = true;
    run(100);
    EXPECT_EQ(boards->submitted, c.submitted);
    run(100);
    EXPECT_EQ(boards->submitted.size(), 2u) << "once per start";
    runToStep(5);
    EXPECT_FALSE(s.getHomeButton()->isVisible()) << "no home in the arena";
    // The arena rests in one of these states because it does not go on to "navigation".
    EXPECT_TRUE(s.getDrawable()->isInState("playercards_display") || s.getDrawable()->isInState("win_the_medal"));
    // The end of the click is reported directly, without moving the focus or feeding a button
    // press.
    screen->buttonClickFinished(s.getGoButton());
    EXPECT_TRUE(s.isGoToMenus());
    // The click only marks the wish to go to the menus; the host is told in a following frame.
    screen->execute(16);
    EXPECT_GE(host.counts.leaveToMenus, 1);
    EXPECT_EQ(host.counts.arenaReward, c.reward);
}

// A local winner adds 5 points to both boards, so 10 becomes 15 and 40 becomes 45. All others add
// 1. The reward equals the points added. A missing score counts as 0 and not as -1, which gives 5
// rather than 4.
INSTANTIATE_TEST_SUITE_P(
    Boards, ArenaPoints,
    testing::Values(ArenaCase{"LocalWinner", 0, 10, 40, {"grp.WeeklyBattleArena=15", "grp.AllTimeBattleArena=45"}, 5},
                    ArenaCase{"OtherWinner", 1, 10, 40, {"grp.WeeklyBattleArena=11", "grp.AllTimeBattleArena=41"}, 1},
                    ArenaCase{"NoWinner", -1, 10, 40, {"grp.WeeklyBattleArena=11", "grp.AllTimeBattleArena=41"}, 1},
                    // A player without a score starts from the points alone.
                    ArenaCase{"NoScoreYet", 0, -1, -2, {"grp.WeeklyBattleArena=5", "grp.AllTimeBattleArena=5"}, 5}),
    [](const testing::TestParamInfo<ArenaCase>& info) { return std::string(info.param.name); });

// The flag stays false throughout. The podium must reach its last step by itself, because waiting
// for the boards would hold the player on the screen.
TEST_F(WinScreenTest, AnArenaFetchThatNeverCompletesSubmitsNothingAndBlocksNothing) {
    players({1, 0}, 0);
    WinScreenMenu& s = make(kArena);
    runToStep(5);
    EXPECT_TRUE(boards->submitted.empty());
    EXPECT_FALSE(s.areLeaderboardsDone());
    EXPECT_TRUE(s.isPodiumDone());
}

TEST_F(WinScreenTest, TheArenasBackInputLeavesAtOnceWithTheReward) {
    input.connected[kKeyboard] = true;
    // Slot 1 wins, so the local player in slot 0 gets the single point as reward.
    players({1, 0}, 1);
    WinScreenMenu& s = make(kArena);
    runToStep(5);
    releaseEsc();
    EXPECT_TRUE(s.isLeaveRequested()) << "no question in the arena";
    // In plain words, the popup must be stopped.
    EXPECT_FALSE(s.getQuitPopup().isStopped() == false);
    // The reward is handed over with the request, before the delay for leaving has run.
    EXPECT_EQ(host.counts.arenaReward, 1);
    run(WinScreenMenu::kHomeDelayMs + 1);
    EXPECT_GE(host.counts.leaveGames, 1);
}

TEST_F(WinScreenTest, TheArenaShowsItsMedalsAndNeverReachesNavigation) {
    players({1, 0}, 0);
    WinScreenMenu& s = make(kArena);
    // Single milliseconds are used so that a state passed through for only one frame is still
    // noticed.
    for (int i = 0; i < 3000; ++i) {
        screen->execute(1);
        ASSERT_FALSE(s.getDrawable()->isInState("navigation")) << "at " << i << " ms";
        ASSERT_FALSE(s.getHomeButton()->isVisible() && !s.getHomeButton()->isStopped());
    }
    WinScreenMenuMedals* medals = s.getDrawable()->getMedals();
    ASSERT_NE(medals, nullptr);
    EXPECT_FALSE(medals->isStopped());
    // Medal 0 is the winner's and medal 1 the loser's in this round.
    EXPECT_EQ(medals->getMedal(0)->keptState, 0) << "winner_medal";
    EXPECT_EQ(medals->getMedal(1)->keptState, 1) << "looser_medal";
    EXPECT_EQ(played("PodiumMedalWinner"), 1);
}

// --- Leaving, asked first -------------------------------------------------------------------------

struct QuestionCase {
    const char* name;
    int32_t kind;
    bool online;
    const char* question;
    // The guest of an online game has no go button, which also decides where the focus returns
    // after "No".
    bool goShown;
};

class Question : public WinScreenTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(Question, AsksBeforeLeavingAndNoRestoresTheButtonsAndTheFocus) {
    const QuestionCase& c = GetParam();
    input.connected[kKeyboard] = true;
    match.online = c.online;
    players({1, 0}, 0);
    WinScreenMenu& s = make(c.kind);
    runToStep(5);
    // One more frame after the last step, so that the buttons have been updated before they are
    // read.
    screen->execute(1);
    EXPECT_EQ(s.getGoButton()->isVisible() && !s.getGoButton()->isStopped(), c.goShown);
    releaseEsc();
    EXPECT_FALSE(s.getQuitPopup().isStopped()) << "the question is open";
    EXPECT_EQ(s.getQuitPopup().getDescriptionKey(), c.question);
    EXPECT_FALSE(s.isLeaveRequested());
    // The screen's time must not move while the question is open, however many frames run.
    const int64_t frozen = s.getTimeShown();
    run(50);
    EXPECT_EQ(s.getTimeShown(), frozen) << "frozen while asked";
    ConfirmationPopup& popup = s.getQuitPopup();
    // The popup's own handler is called, so the answer travels to the screen as it would after a
    // real click.
    popup.buttonClickFinished(popup.getNoButton());
    EXPECT_TRUE(s.areButtonsShown());
    EXPECT_FALSE(s.getHomeButton()->isStopped());
    EXPECT_EQ(s.getNavigator()->getFocus(),
              c.goShown ? static_cast<Button*>(s.getGoButton()) : static_cast<Button*>(s.getHomeButton()));
    // Asked a second time, which also shows that "No" left the back input working.
    releaseEsc();
    popup.buttonClickFinished(popup.getYesButton());
    EXPECT_TRUE(s.isLeaveRequested());
    // Exactly the delay is not enough. The host is told in the next millisecond, so the screen
    // waits until more than 1500 ms have passed.
    run(WinScreenMenu::kHomeDelayMs);
    EXPECT_EQ(host.counts.leaveGames, 0);
    run(1);
    EXPECT_EQ(host.counts.leaveGames, 1) << "1500 ms after the answer";
}

INSTANTIATE_TEST_SUITE_P(Kinds, Question,
                         testing::Values(QuestionCase{"Couch", kCouch, false, "STR_UI_EXIT", true},
                                         QuestionCase{"OnlineGuest", kParty, true, "STR_UI_QUITSCREEN_CONFIRMATION_02", false}),
                         [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

TEST_F(WinScreenTest, TheTutorialLeavesWithoutAQuestionToItsEndPopup) {
    players({1}, 0);
    WinScreenMenu& s = make(kTutorial);
    runToStep(5);
    EXPECT_EQ(s.getGoButton()->isVisible() && !s.getGoButton()->isStopped(), false);
    // Home is requested directly here, without the back input. The tutorial's snapshot has no
    // confirmation, so the request becomes a leave at once.
    s.requestHome();
    EXPECT_TRUE(s.isLeaveRequested());
    run(WinScreenMenu::kHomeDelayMs + 1);
    // After the same delay the tutorial opens its end popup in place of leaving the game.
    EXPECT_EQ(host.counts.learnEndPopups, 1);
    EXPECT_EQ(host.counts.leaveGames, 0);
}

TEST_F(WinScreenTest, GoStartsTheNextRoundOrANewMatchAndTheOutroEndsAfterOneAndAHalfSeconds) {
    for (const bool over : {false, true}) {
        // The host outlives both screens, so its counts have to start again for each pass.
        host.counts = GameUIHost::Counts();
        // This also puts the round counter back to 3. In the second pass three wins end the match,
        // so Go asks for a new setup and the counter goes from 3 to 1.
        players({over ? 3 : 1, 0}, 0);
        WinScreenMenu& s = make(kCouch);
        runToStep(5);
        screen->buttonClickFinished(s.getGoButton());
        EXPECT_EQ(host.counts.gameStarts, 1);
        EXPECT_EQ(host.counts.newSetupStarts, over ? 1 : 0);
        EXPECT_EQ(PlayerSlots::get().roundCounter, over ? 1 : 3) << "a new match counts from the first round";
        // With no button in focus, a further press cannot start the game again.
        EXPECT_EQ(s.getNavigator()->getFocus(), nullptr);
        s.onNextGame();
        // As with leaving, the outro is over only when its time has been exceeded by a
        // millisecond.
        run(WinScreenMenu::kOutroMs);
        EXPECT_FALSE(s.isOutroOver());
        run(1);
        EXPECT_TRUE(s.isOutroOver());
        EXPECT_EQ(host.counts.leaveGames, 0);
    }
}

TEST_F(WinScreenTest, IsReadyOnlyAfterOneSecondAndWhileRunning) {
    players({1, 0}, 0);
    WinScreenMenu& s = make(kCouch);
    // Here the limit itself counts: one millisecond short is not ready, the exact time is.
    run(WinScreenMenu::kReadyMs - 1);
    EXPECT_FALSE(s.isReady());
    run(1);
    EXPECT_TRUE(s.isReady());
    // Stopping withdraws the readiness even though the time has been reached.
    s.stop();
    EXPECT_FALSE(s.isReady());
    EXPECT_TRUE(s.isStopped());
}

TEST_F(WinScreenTest, APauseHidesTheButtonsAndFreezesTheSequenceUntilItEnds) {
    players({1, 0}, 0);
    WinScreenMenu& s = make(kCouch);
    runToStep(5);
    screen->execute(1);
    ASSERT_TRUE(s.areButtonsShown());
    game->engine->setUIStateWith(GameEngine::kUIPaused, -1);
    ASSERT_EQ(game->engine->getUIState(), GameEngine::kUIPaused);
    // The screen notices the pause in its own frame, so one has to run before the buttons are
    // checked.
    screen->execute(1);
    EXPECT_FALSE(s.areButtonsShown());
    EXPECT_TRUE(s.getHomeButton()->isStopped());
    const int64_t frozen = s.getTimeShown();
    run(100);
    // A hundred frames during the pause add nothing to the time, so the sequence goes on where it
    // stopped.
    EXPECT_EQ(s.getTimeShown(), frozen);
    game->engine->setUIStateWith(GameEngine::kUIRunning, -1);
    screen->execute(1);
    EXPECT_TRUE(s.areButtonsShown()) << "back the next frame";
    EXPECT_FALSE(s.getHomeButton()->isStopped());
}

TEST_F(WinScreenTest, APauseDuringThePodiumHoldsItsStep) {
    players({2, 0, 1, 0}, 0);
    WinScreenMenu& s = make(kCouch);
    runToStep(1);
    game->engine->setUIStateWith(GameEngine::kUIPaused, -1);
    // Without the pause these two seconds would carry this round far beyond step 1.
    run(2000);
    EXPECT_EQ(s.getSequence().step, 1);
    game->engine->setUIStateWith(GameEngine::kUIRunning, -1);
    // Reaching the last step afterwards shows that the pause only held the sequence and did not
    // end it.
    EXPECT_GT(runToStep(5), 0);
}

// --- Layout parts ---------------------------------------------------------------------------------

TEST_F(WinScreenTest, TwoPlayersFirstToThreeShowThreeGemsWithTheRoundJustWon) {
    // Slot 1 has two wins, the second from this round, so its row reads on, win, off. Slot 0 has
    // one older win and reads on, off, off. The first-to of 3 gives the three gems.
    players({1, 2}, 1);
    WinScreenMenu& s = make(kCouch);
    WinScreenMenuCards* cards = s.getDrawable()->getCards();
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->getShownLayout(), 1) << "podium_2card";
    EXPECT_EQ(cards->getElement(), static_cast<GameElement*>(cards->getLayout(1)));
    EXPECT_EQ(gemStates(cards->getCard(1)), (std::vector<std::string>{"on", "win", "off"}));
    EXPECT_EQ(gemStates(cards->getCard(0)), (std::vector<std::string>{"on", "off", "off"}));
    EXPECT_STREQ(s.getDrawable()->getRoundLabel()->getTextView()->getText(), "Round 2");
}

TEST_F(WinScreenTest, TheTutorialKeepsTheCardsStoppedAndSkipsToTheMedals) {
    players({1}, 0);
    WinScreenMenu& s = make(kTutorial);
    // Checked directly after the start, without a single frame, so the skip must happen while the
    // screen starts.
    EXPECT_FALSE(s.getDrawable()->isInState("win_the_jem")) << "skipped on to win_the_medal at once";
    EXPECT_TRUE(s.getDrawable()->getCards()->isStopped());
    // Three seconds cover the whole podium, in which the cards could otherwise be started by a
    // later step.
    run(3000);
    EXPECT_TRUE(s.getDrawable()->getCards()->isStopped());
}

TEST_F(WinScreenTest, SnowRunsOnlyWithItsSetting) {
    for (const bool disabled : {false, true}) {
        // Set before the screen is made, so that it holds from the first frame.
        SaveGame::get().getSettings().m_isSnowEffectDisabled = disabled;
        players({1, 0}, 0);
        WinScreenMenu& s = make(kCouch);
        GameElement* snow = s.getBackground()->getSnow();
        ASSERT_NE(snow, nullptr);
        // The snow may be running right after the start or begin in a later state, so both moments
        // are counted.
        bool ran = !snow->isStopped();
        for (int i = 0; i < 3000; ++i) {
            screen->execute(1);
            ran = ran || !snow->isStopped();
        }
        EXPECT_EQ(ran, !disabled);
    }
    // The settings are shared between tests and TearDown does not touch them, so the default is
    // put back here.
    SaveGame::get().getSettings().m_isSnowEffectDisabled = false;
}

TEST_F(WinScreenTest, ARoundWithoutWinnerShowsTheRoundNumberAndNoConfetti) {
    players({1, 1}, -1);
    WinScreenMenu& s = make(kCouch);
    // Long enough for the podium to finish, so an effect that starts late would be seen too,
    // provided it still runs at the end.
    run(3000);
    EXPECT_TRUE(s.getBackground()->getConfettis()->isStopped());
    EXPECT_TRUE(s.getBackground()->getFireworks()->isStopped());
    EXPECT_TRUE(s.getBackground()->getPodiumConfettis()->isStopped());
    EXPECT_TRUE(s.getDrawable()->getFrontConfettis()->isStopped());
    EXPECT_STREQ(s.getDrawable()->getRoundLabel()->getTextView()->getText(), "Round 2");
}

// --- Faults guarded against -----------------------------------------------------------------------

TEST_F(WinScreenTest, AFirstToBeyondTheGemBundleIsClampedAndABadWinnerShowsNone) {
    // The shown row stops at seven gems, and a first-to of 12 must not ask for more.
    UserData::get().currentSetup.rules.firstTo = 12;
    players({1, 0}, 0);
    // The flag moves from a playing slot to slot 3, where nobody is connected. The snapshot has to
    // treat that as no winner rather than point outside its two players.
    PlayerSlots::get()[0].roundWinner = false;
    PlayerSlots::get()[3].roundWinner = true; // a slot that does not play
    WinScreenMenu& s = make(kCouch);
    EXPECT_EQ(s.getResults().winner, -1);
    EXPECT_EQ(s.getDrawable()->getCards()->getCard(0)->getShownGems()->getGemCount(), 7);
    // The sequence must still come to its end with both odd values in place.
    EXPECT_GT(runToStep(5), 0);
}

TEST_F(WinScreenTest, TheTransportReachesNothingOnceTheScreenIsGone) {
    ListenedComMgr transport;
    players({1, 0}, 0);
    make(kCouch, &transport);
    // The screen registers itself once when it is made with a transport.
    EXPECT_EQ(transport.getListeners().size(), 1u);
    transport.tellListeners();
    // The transport is local to the test and dies before TearDown, so the screen has to be
    // destroyed here, while it can still take itself off the list.
    screen.reset();
    EXPECT_TRUE(transport.getListeners().empty());
    transport.tellListeners();
}

TEST_F(WinScreenTest, ALayoutWithoutItsButtonsStillRunsAndIgnoresTheBackInput) {
    m_repository.reset();
    // Only the home and go buttons are renamed. The popup keeps its yes and no, so a question
    // could still open and its absence means something.
    write("gfx/sprites.xml", std::regex_replace(winScreenRepository(), std::regex("name=\"BT (Home|Go)\""), "name=\"gone\""));
    m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    input.connected[kKeyboard] = true;
    players({1, 0}, 0);
    WinScreenMenu& s = make(kCouch);
    // A button the layout lacks is null, and the podium has to run to its end without touching it.
    EXPECT_EQ(s.getHomeButton(), nullptr);
    EXPECT_EQ(s.getGoButton(), nullptr);
    EXPECT_GT(runToStep(5), 0);
    releaseEsc();
    EXPECT_FALSE(s.isLeaveRequested());
    EXPECT_TRUE(s.getQuitPopup().isStopped());
    // Both buttons are null here, so a null click would equal either of them in a bare pointer
    // comparison. This call and the cancel need only return without a crash.
    s.buttonClickFinished(nullptr);
    s.onCancel();
}

} // namespace
