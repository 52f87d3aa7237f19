// Whole matches from the meta state: the bots play a battle to its end and back to the main menu,
// the first lesson left alone ends, is played again and is left from the keyboard, and the same
// seed and input replay the same match.

#include "support/GameEngineOf.h"
#include "game/meta/MetaMatchFixture.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/presentation/Display3DSystem.h"
#include "game/root/GameWorld.h"
#include "game/hud/GameUI.h"
#include "game/hud/WinScreenMenu.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/menus/MenuInput.h"
#include "game/widgets/MyButton.h"
#include "game/world/GameStatistics.h"
#include "support/InputFeed.h"

#include <gtest/gtest.h>

namespace {

using namespace MetaTest;

// Whole games frame by frame, with the keys the test presses.
class MetaKeys : public MetaMatch {
protected:
    // One frame: the keys the input manager shows, then the meta state and the game's paint.
    void frame(std::map<std::pair<int32_t, int32_t>, float> keys = {}) {
        input.next = std::move(keys);
        input.update(16);
        waitForJob();
        m_meta->update(16);
        paintGame();
        ++frames;
        if (road.empty() || road.back() != m_meta->getCurrentState()) road.push_back(m_meta->getCurrentState());
    }
    // Frames until the predicate holds, at most `limit` of them; the frames run.
    template <class Until>
    int64_t runUntil(Until until, int64_t limit) {
        const int64_t first = frames;
        while (frames - first < limit && !until()) frame();
        return frames - first;
    }
    GameEngine& engine() { return KestoTest::gameEngineOf(m_meta->getGameViewMgr()); }

    InputTest::FeedInputMgr input;
    int64_t frames = 0;
    std::vector<uint32_t> road;
};

// Player 1 on the keyboard stays idle; the bots play the battle to its end. On the win screen the
// player leaves from the keyboard: Escape asks, Left moves from the focused "BT No" to "BT Yes",
// Enter answers; 1500 ms later the leaving state fills its bar over two seconds before the main menu.
TEST_F(MetaKeys, TheBattlePlaysToItsEndAndTheWinScreenLeadsBackToTheMainMenu) {
    constexpr int32_t kKeyboard = 9, kEsc = 106, kEnter = 107, kLeft = 72;
    input.connected[kKeyboard] = true;
    // The game's drawables: the win screen's buttons and its quit question.
    Kesto::DrawableRepository drawables("gfx", "sprites.xml", Kesto::DrawableRepository::kModeXml);
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    // The quick-play setup launches with player 1 on the keyboard and bots.
    runUntil([&] {
        if (meta.getCurrentState() == MetaStateMgr::GAME_SETUP_COUCH) pressGoInCouchSetup();
        return meta.getCurrentState() == MetaStateMgr::PLAYING_SOLO;
    },
             4000);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::PLAYING_SOLO);
    GameEngine& game = engine();
    EXPECT_TRUE(meta.isCountdownStarted());
    road.clear();
    WinScreenMenu* screen = game.getGameUI()->getWinScreenMenu();
    runUntil([&] { return !screen->isStopped() && screen->isPodiumDone(); }, 30000);
    ASSERT_TRUE(screen->isPodiumDone()) << "the battle ended on the win screen";
    frame({{{kKeyboard, kEsc}, 1.0f}});
    frame();
    ASSERT_FALSE(screen->getQuitPopup().isStopped()) << "Escape asks first";
    frame({{{kKeyboard, kLeft}, 1.0f}});
    frame();
    ASSERT_EQ(screen->getQuitPopup().getNavigator()->getFocus(), screen->getQuitPopup().getYesButton());
    frame({{{kKeyboard, kEnter}, 1.0f}});
    runUntil([&] { return screen->isLeaveRequested(); }, 60);
    ASSERT_TRUE(screen->isLeaveRequested()) << "Enter on \"BT Yes\" leaves";
    const int64_t toLeaving = runUntil([&] { return meta.getCurrentState() != MetaStateMgr::PLAYING_SOLO; }, 1000);
    EXPECT_GE(toLeaving * 16, WinScreenMenu::kHomeDelayMs);
    EXPECT_LE(toLeaving * 16, WinScreenMenu::kHomeDelayMs + 200);
    int64_t leavingMs = 0;
    while (frames < 60000 && meta.getCurrentState() == MetaStateMgr::LEAVING_GAME) {
        frame();
        leavingMs += 16;
    }
    EXPECT_EQ(road, (std::vector<uint32_t>{46, 57, 9}));
    EXPECT_GE(leavingMs, MetaStateMgr::kLeavingMs);
    EXPECT_FALSE(meta.isLevelInstantiated());
    EXPECT_EQ(game.getLevel(), nullptr);
}

// The tutorial from the first-run main menu, frame by frame, with the keys the test presses.
class MetaLesson : public MetaKeys {
protected:
    bool isPlayingALesson() {
        return m_meta->getCurrentState() == MetaStateMgr::PLAYING_SOLO && engine().isGameStarted() && !engine().isGameOver();
    }
    // The meta state, into the first lesson's play from the first-run main menu, with player 1 on
    // every device as on a first start.
    void startTheTutorial() {
        PlayerServices::get().setPlayerDevice(1, static_cast<int32_t>(PlayerDeviceKind::MULTI));
        make();
        enter(MetaStateMgr::MAIN_MENU_TUTORIAL_SCREEN);
        runUntil([&] { return isPlayingALesson(); }, 4000);
    }
};

// A new player's first lesson with nothing pressed: its 20 seconds run out, the outro focuses the
// camera on the player, the lost result shows, and the lesson is loaded again with the camera back
// on the whole maze. Its pause key then pauses it.
TEST_F(MetaLesson, TheFirstLessonLeftAloneEndsIsPlayedAgainAndPausesOnEscape) {
    startTheTutorial();
    EXPECT_EQ(road, (std::vector<uint32_t>{10, 11, 12, 48, 45, 58, 46}));
    ASSERT_TRUE(isPlayingALesson());
    ASSERT_EQ(PlayerSlots::get().levelIndex, 0);
    Display3DSystem* scene = engine().getWorld().find<Display3DSystem>();
    ASSERT_NE(scene, nullptr);
    const float wholeMaze = scene->capturedDistance;

    // Its time runs out: the lesson is lost after 20 s of play.
    const int64_t played = runUntil([&] { return engine().isGameOver(); }, 2000);
    ASSERT_TRUE(engine().isGameOver());
    EXPECT_NEAR(played * 16, 20000, 32);
    EXPECT_EQ(LearnRules::instance().getAttempts(), 0);

    // The outro (3 s), the result (2.5 s), then the same lesson again, its second attempt.
    bool zoomed = false;
    const int64_t ended = runUntil([&] {
        zoomed = zoomed || scene->capturedDistance != wholeMaze;
        return !engine().isGameOver();
    },
                                   1000);
    EXPECT_TRUE(zoomed) << "the outro moves the camera to the player";
    ASSERT_FALSE(engine().isGameOver()) << "the lost lesson is played again";
    EXPECT_NEAR(ended * 16, 3000 + 2500, 64);
    EXPECT_EQ(LearnRules::instance().getAttempts(), 1);
    EXPECT_EQ(PlayerSlots::get().levelIndex, 0);
    EXPECT_EQ(m_meta->getCurrentState(), static_cast<uint32_t>(MetaStateMgr::PLAYING_SOLO));
    EXPECT_EQ(scene->capturedDistance, wholeMaze) << "the camera shows the whole maze again";
    runUntil([&] { return isPlayingALesson(); }, 100);
    ASSERT_TRUE(isPlayingALesson());

    // Escape pauses the lesson. Leaving it through the pause menu's quit button and its question is
    // played by the program's road (test_app/PlayableRoad, with the game's drawables); that the quit
    // ends the tutorial is the pause menus' own test.
    const int32_t keyboard = Kesto::InputDevice::kKeyboard;
    frame({{{keyboard, Kesto::InputCode::kKeyEsc}, 1.0f}});
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(engine().getUIState(), GameEngine::kUIPaused);
    EXPECT_TRUE(logged("[game] end of game: kind 1, slot 0"));
    EXPECT_TRUE(logged("[game] end of game: kind 2, slot -1"));
}

// A won lesson leads, after its result, through the level change into the next lesson; the last
// lesson won opens the win screen, left with Escape, then the tutorial's end popup, then the main
// menu.
TEST_F(MetaLesson, AWonLessonLeadsToTheNextAndTheLastOneWonToTheMainMenu) {
    // The game's drawables: the win screen's "BT Home".
    Kesto::DrawableRepository drawables("gfx", "sprites.xml", Kesto::DrawableRepository::kModeXml);
    startTheTutorial();
    ASSERT_TRUE(isPlayingALesson());
    // The lesson's one position is reached.
    GameStatistics::get().positionsReached = 1;
    road.clear();
    runUntil([&] { return isPlayingALesson() && PlayerSlots::get().levelIndex == 1; }, 2000);
    EXPECT_EQ(road, (std::vector<uint32_t>{46, 55, 48, 45, 46}));
    EXPECT_EQ(LearnRules::instance().getAttempts(), 0);
    ASSERT_TRUE(isPlayingALesson());
    ASSERT_EQ(PlayerSlots::get().levelIndex, 1);

    // The second lesson's dots, eaten while it stands as the last lesson.
    PlayerSlots::get().levelIndex = LearnRules::kLessonCount - 1;
    GameStatistics::get().gulpDotsEaten = 100;
    road.clear();
    // The win screen ends its podium; Escape leaves it without a question.
    WinScreenMenu* screen = engine().getGameUI()->getWinScreenMenu();
    runUntil([&] { return !screen->isStopped() && screen->isPodiumDone(); }, 2000);
    ASSERT_TRUE(screen->isPodiumDone());
    frame({{{Kesto::InputDevice::kKeyboard, MenuUtils::kKeyBack}, 1.0f}});
    runUntil([&] { return m_meta->getCurrentState() == MetaStateMgr::MAIN_MENU_SCREEN; }, 2000);
    EXPECT_EQ(road, (std::vector<uint32_t>{46, 59, 9}));
    EXPECT_TRUE(SaveGame::get().getProgression().m_hasCompletedTutorial);
    EXPECT_FALSE(m_meta->isLevelInstantiated());
}

// Quick play into the battle, then frames of play: the events posted on the way, the match seed and
// the engine's random state at the end. The meta state and its events are dropped after.
struct PlayedMatch {
    std::vector<std::string> posted;
    uint32_t seed = 0;
    uint32_t random = 0;
};

class ReplayedMatch : public MetaMatch {
protected:
    PlayedMatch play(int frames) {
        // What a match leaves for the next one: the battle's level bag, the slots' round, the skin
        // in force and the setup's rotating skin (drawn when the setup is made).
        BattleRules::instance().reset();
        PlayerSlots::get().resetRoundCounters();
        currentCubeSkinSetting() = CubeSkinSetting{};
        // The next skin's colour is drawn with the process's rand() before the match seed is known.
        std::srand(1);
        SaveGame::get().resetProfiles();
        SaveGame::get().getProgression().m_hasRedRules = true;
        UserData::get().reset();
        UserData::get().m_online.online = 0;
        UserData::get().currentSetup.rules.skinTypeRandomPool = 0;
        for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) PlayerServices::get().setPlayerDevice(n, PlayerServices::kNoDevice);
        MetaStateMgr& meta = make();
        enter(MetaStateMgr::MAIN_MENU_SCREEN);
        run(MetaStateMgr::PLAYING_SOLO, 4000);
        EXPECT_EQ(meta.getCurrentState(), MetaStateMgr::PLAYING_SOLO);
        for (int frame = 0; frame < frames; ++frame) {
            meta.update(16);
            paintGame();
        }
        PlayedMatch played;
        played.seed = meta.getMatchSeed();
        played.random = static_cast<uint32_t>(*meta.getGameViewMgr().getEngine().getRandomState());
        played.posted = m_events->takePosted();
        EventMgr::setInstance(nullptr);
        m_events.reset();
        m_meta.reset();
        return played;
    }
};

TEST_F(ReplayedMatch, TheSameSeedAndInputPostTheSameEvents) {
    const PlayedMatch first = play(300);
    const PlayedMatch second = play(300);
    ASSERT_FALSE(first.posted.empty());
    EXPECT_EQ(first.seed, second.seed);
    EXPECT_EQ(first.posted, second.posted);
    EXPECT_EQ(first.random, second.random);
}

} // namespace
