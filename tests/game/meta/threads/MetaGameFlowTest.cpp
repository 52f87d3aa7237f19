// A match from the meta state with the real game engine, the game's level editor, the shipped
// levels and rules, fixed 16 ms frames and the menus' stand-ins (MetaMatchFixture.h): from the main
// menu's quick play through the level jobs and the ready and rules states into play, the editor's
// loop, level changes, and the ways out of it. The level jobs open, lay out and change levels on
// the job thread while the frames run on this one (the run that ThreadSanitizer watches); the long
// whole matches are in the main program.

#include "game/meta/MetaStateMgr.h"

#include "editor/BrovaEditor.h"
#include "editor/LevelView.h"
#include "engine/ecs/ComponentGD.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/World.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Graphic.h"
#include "game/characters/PlayerServices.h"
#include "game/hud/GameUI.h"
#include "game/level/Level.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/GenericErrorMenu.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MetaMenu.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/BattleMode.h"
#include "game/rules/LearnMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BattleRules.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"
#include "game/rules/learn/LearnRules.h"
#include "game/world/CubeSkinSetting.h"
#include "game/root/GameEngine.h"
#include "game/world/GameParams.h"
#include "platform/IPFileMgr.h"
#include "support/MemorySaveStores.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/meta/MetaMatchFixture.h"

namespace {

using namespace MetaTest;
using M = MetaStateMgr;

TEST_F(MetaMatch, QuickPlayLoadsTheLevelThroughTheEditorAndReachesPlayThroughTheRules) {
    MetaStateMgr& meta = make();
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    const std::vector<uint32_t> road = run(M::PLAYING_SOLO, 4000);
    EXPECT_EQ(road, (std::vector<uint32_t>{M::MAIN_MENU_SCREEN, M::GAME_SETUP_COUCH, M::LEVEL_LOADING, M::GAME_RESOURCES_LOADING,
                                           M::WAITING_ALLPLAYERSREADY, M::INITIALIZING_LEVEL, M::READING_RULES, M::AFTER_READING_RULES, M::PLAYING_SOLO}));
    EXPECT_TRUE(logged("Load Level : " + meta.getLevelName() + "\n")) << m_log;
    EXPECT_FALSE(meta.getLevelName().empty());
    EXPECT_TRUE(meta.isLevelInstantiated());
    Level* level = meta.getEditor().getCurrentEditorLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getLevel(), level);
    EXPECT_GT(level->getWidth(), 0);
    EXPECT_EQ(PlayerServices::get().getPlayerDevice(1), 3) << "player 1 plays on the keyboard";
    EXPECT_TRUE(SaveGame::get().getProgression().m_hasTriedQuickplay);
}

TEST_F(MetaMatch, TheLoadingStatesKeepTheirShortestTimesAndTheProgressPassesItsMarks) {
    MetaStateMgr& meta = make();
    std::vector<uint32_t>& progress = m_progress;
    std::mutex& mutex = m_progressMutex;
    meta.setProgressObserver([&](uint32_t value) {
        std::lock_guard<std::mutex> lock(mutex);
        progress.push_back(value);
    });
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    run(M::LEVEL_LOADING, 400);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::LEVEL_LOADING);
    // The loading jobs run on their own threads: the frames go on (a millisecond apart) until the
    // state leaves or a minute has passed, however slow the machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const auto frame = [&meta] {
        meta.update(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    int64_t inEleven = 0;
    while (meta.getCurrentState() == M::LEVEL_LOADING && std::chrono::steady_clock::now() < deadline) {
        frame();
        inEleven += 16;
    }
    EXPECT_GE(inEleven, MetaStateMgr::kLevelLoadingMinimumMs) << "LEVEL_LOADING never leaves before 1000 ms";
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::GAME_RESOURCES_LOADING);
    int64_t inTwelve = 0;
    while (meta.getCurrentState() == M::GAME_RESOURCES_LOADING && std::chrono::steady_clock::now() < deadline) {
        frame();
        inTwelve += 16;
    }
    EXPECT_GE(inTwelve, MetaStateMgr::kLevelLoadingMinimumMs);
    EXPECT_EQ(meta.getCurrentState(), MetaStateMgr::WAITING_ALLPLAYERSREADY);
    EXPECT_EQ(meta.getTransitionKind(), MenuTransition::kFade) << "GAME_RESOURCES_LOADING leads to WAITING_ALLPLAYERSREADY with the fade";
    std::lock_guard<std::mutex> lock(mutex);
    for (uint32_t mark : {10u, 750u, 1000u}) EXPECT_NE(std::find(progress.begin(), progress.end(), mark), progress.end()) << mark;
}

TEST_F(MetaMatch, RulesAlreadyReadGoStraightToPlay) {
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    EXPECT_EQ(run(M::PLAYING_SOLO, 4000), (std::vector<uint32_t>{M::MAIN_MENU_SCREEN, M::GAME_SETUP_COUCH, M::LEVEL_LOADING,
                                                                 M::GAME_RESOURCES_LOADING, M::WAITING_ALLPLAYERSREADY, M::INITIALIZING_LEVEL, M::PLAYING_SOLO}));
    (void)meta;
}

struct BadLevelCase {
    const char* name;
    const char* path;
};

class BadLevel : public MetaMatch, public testing::WithParamInterface<BadLevelCase> {};

// A level whose files are missing or broken is reported by the level job: the path is logged, the
// session is left and the main menu follows offline; nothing is laid out in the engine.
TEST_P(BadLevel, EndsInTheMainMenuWithNothingInstantiated) {
    MetaStateMgr& meta = make();
    meta.setLevelName(GetParam().path);
    enter(MetaStateMgr::LEVEL_LOADING);
    const std::vector<uint32_t> road = run(M::MAIN_MENU_SCREEN, 400);
    EXPECT_EQ(road, (std::vector<uint32_t>{M::LEVEL_LOADING, M::MAIN_MENU_SCREEN}));
    EXPECT_FALSE(meta.isLevelInstantiated());
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getLevel(), nullptr);
    EXPECT_TRUE(logged(std::string("the level ") + GetParam().path + " cannot be played")) << m_log;
}

INSTANTIATE_TEST_SUITE_P(Paths, BadLevel,
                         testing::Values(BadLevelCase{"Missing", "Levels/NoSuchLevel"}, BadLevelCase{"Empty", ""},
                                         BadLevelCase{"NotALevel", "Config/base"}),
                         [](const testing::TestParamInfo<BadLevelCase>& info) { return std::string(info.param.name); });

TEST_F(MetaMatch, OnlineABadLevelShowsTheHostLeftError) {
    MetaStateMgr& meta = make();
    UserData::get().m_online.online = 1;
    meta.setLevelName("Levels/NoSuchLevel");
    enter(MetaStateMgr::LEVEL_LOADING);
    meta.update(16);
    for (int frame = 0; frame < 200 && meta.getNextState() == M::LEVEL_LOADING; ++frame) meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), MetaStateMgr::LEVEL_LOADING);
    EXPECT_EQ(meta.getNextState(), MetaStateMgr::GENERIC_ERROR);
    EXPECT_FALSE(meta.isLevelInstantiated());
}

// The applied edit starts from whatever progress the state before left: the bar stops at 1000.
TEST_F(MetaMatch, ApplyingTheEditorCapsTheProgressAtItsEnd) {
    MetaStateMgr& meta = make();
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    run(M::PLAYING_SOLO, 4000);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::PLAYING_SOLO);
    meta.setLoadProgress(700);
    meta.jobApplyEditor();
    EXPECT_EQ(meta.getLoadProgress(), 1000u);
    EXPECT_TRUE(meta.isLevelInstantiated());
    meta.setLoadProgress(900);
    Kesto::EntityGDPreloader none(nullptr, nullptr);
    meta.reloadLevelIntoEngine(none, 0.5f);
    EXPECT_EQ(meta.getLoadProgress(), 1000u);
}

// The change-level job with an empty name lays the editor's current level out again; the match
// goes on through 48 and 45.
TEST_F(MetaMatch, ChangingLevelWithoutANameReloadsTheCurrentLevel) {
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    run(M::PLAYING_SOLO, 4000);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::PLAYING_SOLO);
    Level* level = meta.getEditor().getCurrentEditorLevel();
    meta.setLevelName("");
    meta.setNextState(MetaStateMgr::CHANGING_LEVEL);
    int64_t inState = 0;
    meta.update(16);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::CHANGING_LEVEL);
    // The change runs as a job on its own thread: frames a millisecond apart until it is done.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (meta.getCurrentState() == M::CHANGING_LEVEL && std::chrono::steady_clock::now() < deadline) {
        meta.update(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        inState += 16;
    }
    EXPECT_GE(inState, MetaStateMgr::kLoadingMinimumMs) << "CHANGING_LEVEL never leaves before 2000 ms";
    EXPECT_EQ(meta.getCurrentState(), MetaStateMgr::WAITING_ALLPLAYERSREADY);
    EXPECT_EQ(run(M::PLAYING_SOLO, 400), (std::vector<uint32_t>{M::INITIALIZING_LEVEL, M::PLAYING_SOLO}));
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getLevel(), level);
    EXPECT_TRUE(meta.isLevelInstantiated());
}

// Leaving fills the bar over 2000 ms, then the session is left and the main menu follows.
TEST_F(MetaMatch, LeavingTakesTwoSecondsThenTheMainMenu) {
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    run(M::PLAYING_SOLO, 4000);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::PLAYING_SOLO);
    meta.leaveGame();
    EXPECT_EQ(meta.getStateAfterLeaving(), 0u);
    meta.update(16);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::LEAVING_GAME);
    int64_t inState = 0;
    uint32_t halfway = 0;
    while (meta.getCurrentState() == M::LEAVING_GAME && inState < 20000) {
        meta.update(16);
        inState += 16;
        if (inState == 1008) halfway = meta.getLoadProgress();
    }
    EXPECT_EQ(halfway, 504u);
    EXPECT_EQ(meta.getCurrentState(), MetaStateMgr::MAIN_MENU_SCREEN);
    EXPECT_FALSE(meta.isLevelInstantiated());
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getLevel(), nullptr);
    EXPECT_FALSE(meta.getEditor().hasOpenLevels());
}

// With a state to enter after leaving, the leaving state does not wait for its two seconds.
TEST_F(MetaMatch, LeavingToTheMenusGoesAtOnceWithoutANetworkDate) {
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    run(M::PLAYING_SOLO, 4000);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::PLAYING_SOLO);
    meta.leaveGameToMenus();
    EXPECT_EQ(meta.getStateAfterLeaving(), M::MAIN_MENU_SCREEN) << "no network date: the main menu";
    EXPECT_EQ(run(M::MAIN_MENU_SCREEN, 10), (std::vector<uint32_t>{M::LEAVING_GAME, M::MAIN_MENU_SCREEN}));
    EXPECT_EQ(meta.getStateAfterLeaving(), 0u);
}

class DatedMeta : public MetaStateMgr {
public:
    bool isNetworkDateValid() const override { return true; }
};

TEST_F(MetaMatch, WithANetworkDateLeavingLeadsToTheLeague) {
    DatedMeta& meta = make<DatedMeta>();
    meta.leaveGameToMenus();
    EXPECT_EQ(meta.getNextState(), MetaStateMgr::LEAVING_GAME);
    EXPECT_EQ(meta.getStateAfterLeaving(), M::MEDALS_LEAGUE_MENU);
    EXPECT_EQ(meta.getMenu(MetaStateMgr::kMedalsLeagueMenu)->m_returnState, M::LEAVING_GAME);
    EXPECT_EQ(meta.getMenuBackgroundState(), 3);
}

TEST_F(MetaMatch, TheLearnPopupsLeadIntoTheLessonAndBackToTheMenus) {
    MetaStateMgr& meta = make();
    enter(MetaStateMgr::MAIN_MENU_TUTORIAL_SCREEN);
    EXPECT_EQ(run(M::PLAYING_SOLO, 4000), (std::vector<uint32_t>{M::MAIN_MENU_TUTORIAL_SCREEN, M::LEVEL_LOADING, M::GAME_RESOURCES_LOADING,
                                                                 M::WAITING_ALLPLAYERSREADY, M::INITIALIZING_LEVEL, M::LEARN_START_POPUP, M::PLAYING_SOLO}));
    meta.showLearnEndPopup();
    EXPECT_EQ(run(M::MAIN_MENU_SCREEN, 400), (std::vector<uint32_t>{M::LEARN_END_POPUP, M::MAIN_MENU_SCREEN}));
    EXPECT_FALSE(meta.isLevelInstantiated());
}

// The editor loop from the control panel's "Editor": the level opens in the editor, its
// resources load, editing runs; a play request lays it out and plays; quitting leaves.
TEST_F(MetaMatch, TheEditorOpensPlaysAndQuits) {
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    EXPECT_EQ(openInEditor(), (std::vector<uint32_t>{M::LEVEL_LOADING, M::EDITOR_RESOURCES_LOADING, M::EDITING}));
    ASSERT_TRUE(meta.getEditor().hasOpenLevels());
    auto& editor = static_cast<Editor&>(meta.getEditor());
    ASSERT_NE(editor.getCurrentLevelView(), nullptr);
    EXPECT_TRUE(editor.getCurrentLevelView()->areResourcesLoaded());
    editor.m_playRequested = true;
    EXPECT_EQ(run(M::PLAYING_SOLO, 800), (std::vector<uint32_t>{M::EDITING, M::GAME_RESOURCES_LOADING, M::WAITING_ALLPLAYERSREADY,
                                                                M::INITIALIZING_LEVEL, M::PLAYING_SOLO}));
    EXPECT_TRUE(meta.isLevelInstantiated());
    meta.setNextState(MetaStateMgr::EDITING);
    meta.update(16);
    editor.requestClose(editor.getCurrentLevelView());
    meta.update(16);
    EXPECT_FALSE(editor.hasOpenLevels()) << "the view is closed once";
    EXPECT_FALSE(meta.isLevelInstantiated()) << "its level left the engine first";
    editor.m_quitRequested = true;
    EXPECT_EQ(run(M::MAIN_MENU_SCREEN, 10), (std::vector<uint32_t>{M::EDITING, M::MAIN_MENU_SCREEN}));
}

// A stop while the instantiation job runs waits for the job's next step and takes the engine's
// level out once.
class HeldInstantiation : public MetaStateMgr {
public:
    void jobInstantiateLevel() override {
        {
            std::unique_lock<std::mutex> lock(mutex);
            started = true;
            cv.notify_all();
            cv.wait(lock, [this] { return open; });
        }
        MetaStateMgr::jobInstantiateLevel();
    }
    void waitStarted() {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [this] { return started; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool open = false;
};

TEST_F(MetaMatch, AStopDuringTheInstantiationUnloadsTheEngineLevelOnce) {
    HeldInstantiation& meta = make<HeldInstantiation>();
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    run(M::GAME_RESOURCES_LOADING, 400);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::GAME_RESOURCES_LOADING);
    meta.waitStarted();
    meta.requestJobStop();
    meta.release();
    meta.stop();
    EXPECT_FALSE(meta.isLevelInstantiated());
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getLevel(), nullptr);
}

// The control panel is drawn over an opaque black screen; the editing state paints the editor's
// level: its rectangle and a bar on every row and column boundary.
TEST_F(MetaMatch, TheControlPanelIsBlackAndEditingPaintsTheLevel) {
    MetaStateMgr& meta = make();
    enter(MetaStateMgr::DEV_CONTROL_PANEL);
    meta.update(16);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::DEV_CONTROL_PANEL);
    RectGraphic black;
    meta.paintState(&black);
    ASSERT_FALSE(black.rects.empty());
    const RectGraphic::Rect& screen = black.rects.back();
    EXPECT_EQ(screen.x, 0.0f);
    EXPECT_EQ(screen.y, 0.0f);
    EXPECT_EQ(screen.red + screen.green + screen.blue, 0.0f);
    EXPECT_EQ(screen.alpha, 1.0f);

    ASSERT_EQ(openInEditor(), (std::vector<uint32_t>{M::LEVEL_LOADING, M::EDITOR_RESOURCES_LOADING, M::EDITING}));
    Level* level = meta.getEditor().getCurrentEditorLevel();
    ASSERT_NE(level, nullptr);
    RectGraphic editing;
    meta.paintState(&editing);
    EXPECT_GE(editing.rects.size(), static_cast<size_t>(level->cellCountX + 1 + level->cellCountY + 1 + 1));
}

// Changing to a level not open in the editor opens it (0.66 of the bar, the laying out the rest);
// changing back to an open one selects its view (the laying out the whole bar). Both go on
// through 48 and 45 into play.
TEST_F(MetaMatch, ChangingLevelOpensANewViewOrSelectsAnOpenOne) {
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    enter(MetaStateMgr::MAIN_MENU_SCREEN);
    run(M::PLAYING_SOLO, 4000);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::PLAYING_SOLO);
    std::vector<uint32_t>& progress = m_progress;
    std::mutex& mutex = m_progressMutex;
    meta.setProgressObserver([&](uint32_t value) {
        std::lock_guard<std::mutex> lock(mutex);
        progress.push_back(value);
    });
    auto seen = [&](uint32_t mark) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(progress.begin(), progress.end(), mark) != progress.end();
    };
    auto forget = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        progress.clear();
    };
    const std::string first = meta.getLevelName();
    Level* firstLevel = meta.getEditor().getCurrentEditorLevel();
    const std::filesystem::path path(first);
    const std::string other = (path.parent_path() / (path.stem() == "A" ? "B" : "A")).string() + path.extension().string();

    forget();
    meta.setLevelName(other);
    meta.setNextState(MetaStateMgr::CHANGING_LEVEL);
    EXPECT_EQ(run(M::PLAYING_SOLO, 1000), (std::vector<uint32_t>{M::CHANGING_LEVEL, M::WAITING_ALLPLAYERSREADY, M::INITIALIZING_LEVEL,
                                                                 M::PLAYING_SOLO}));
    EXPECT_TRUE(logged("Load Level : " + other + "\n")) << m_log;
    Level* otherLevel = meta.getEditor().getCurrentEditorLevel();
    ASSERT_NE(otherLevel, nullptr);
    EXPECT_NE(otherLevel, firstLevel);
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getLevel(), otherLevel);
    EXPECT_TRUE(seen(724)) << "opened over 0.66 of the bar, laid out over the other 0.34: 660 + 190 x 0.34";
    EXPECT_FALSE(seen(190));

    forget();
    meta.setLevelName(first);
    meta.setNextState(MetaStateMgr::CHANGING_LEVEL);
    EXPECT_EQ(run(M::PLAYING_SOLO, 1000), (std::vector<uint32_t>{M::CHANGING_LEVEL, M::WAITING_ALLPLAYERSREADY, M::INITIALIZING_LEVEL,
                                                                 M::PLAYING_SOLO}));
    EXPECT_EQ(meta.getEditor().getCurrentEditorLevel(), firstLevel) << "the open view is selected, not opened again";
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getLevel(), firstLevel);
    EXPECT_TRUE(seen(190)) << "the laying out takes the whole bar";
    EXPECT_FALSE(seen(724));
    EXPECT_TRUE(meta.isLevelInstantiated());
}

// Applying the edited level while it is laid out in the engine goes through the applying state
// into the waiting state.
TEST_F(MetaMatch, TheEditorsApplyRequestPutsTheLevelInTheEngine) {
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    ASSERT_EQ(openInEditor(), (std::vector<uint32_t>{M::LEVEL_LOADING, M::EDITOR_RESOURCES_LOADING, M::EDITING}));
    auto& editor = static_cast<Editor&>(meta.getEditor());
    editor.m_playRequested = true;
    ASSERT_EQ(run(M::PLAYING_SOLO, 800), (std::vector<uint32_t>{M::EDITING, M::GAME_RESOURCES_LOADING, M::WAITING_ALLPLAYERSREADY,
                                                                M::INITIALIZING_LEVEL, M::PLAYING_SOLO}));
    meta.setNextState(MetaStateMgr::EDITING);
    meta.update(16);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::EDITING);
    editor.m_testRequested = true;
    EXPECT_EQ(run(M::WAITING_ALLPLAYERSREADY, 800), (std::vector<uint32_t>{M::EDITING, M::APPLYING_EDITOR, M::WAITING_ALLPLAYERSREADY}));
    EXPECT_FALSE(editor.m_testRequested);
    EXPECT_TRUE(meta.isLevelInstantiated());
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getLevel(), editor.getCurrentEditorLevel());
}


// --- What a match leaves behind ---

// Counts, for one template, the loads of its resources that were not given back. It creates no
// component: entities made from the template only get a "not registered" line for it.
class HeldLoads : public Kesto::ComponentGDBase {
public:
    explicit HeldLoads(std::atomic<int>* held) : m_held(held) {}
    void loadResources(const int32_t*) override { m_held->fetch_add(1); }
    void unloadResources(const int32_t*) override { m_held->fetch_sub(1); }

private:
    std::atomic<int>* m_held;
};

struct TemplateLoads {
    std::vector<std::string> names;
    std::vector<std::unique_ptr<std::atomic<int>>> held;
    // name: held loads, for every template holding some.
    std::string holding() const {
        std::string text;
        for (size_t i = 0; i < held.size(); ++i) {
            if (held[i]->load() != 0) text += names[i] + ": " + std::to_string(held[i]->load()) + " ";
        }
        return text;
    }
    int total() const {
        int sum = 0;
        for (const auto& count : held) sum += count->load();
        return sum;
    }
};

// Every template of the world gets a counter.
void countTemplateLoads(MetaStateMgr& meta, TemplateLoads& loads) {
    auto* library = meta.getGameViewMgr().getEngine().getEntityWorld().getEntityMgr().getGDManager();
    ASSERT_NE(library, nullptr);
    for (const auto& record : library->getRecords()) {
        Kesto::EntityGD* gd = library->findLoaded(record.hash);
        if (!gd) continue;
        loads.names.push_back(record.name);
        loads.held.push_back(std::make_unique<std::atomic<int>>(0));
        gd->m_definitions.push_back(new HeldLoads(loads.held.back().get()));
    }
}

struct LeaveCase {
    const char* name;
    bool learn; // the first lesson through the learn popups, else a quick-play battle
};

class MatchLeftBehind : public MetaMatch, public testing::WithParamInterface<LeaveCase> {};

// The templates a match loaded for its level and game mode are given back on the way to the main
// menu: every template holds as many loads as before the match.
TEST_P(MatchLeftBehind, EveryTemplateHoldsAsManyLoadsAsBeforeTheMatch) {
    MetaStateMgr& meta = make();
    SaveGame::get().getProgression().m_hasRedRules = true;
    TemplateLoads loads;
    countTemplateLoads(meta, loads);
    ASSERT_FALSE(loads.names.empty());
    EXPECT_EQ(loads.total(), 0);
    enter(GetParam().learn ? 10u : 9u);
    run(M::PLAYING_SOLO, 4000);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::PLAYING_SOLO);
    EXPECT_GT(loads.total(), 0) << "the match loaded its templates";
    meta.leaveGame();
    run(M::MAIN_MENU_SCREEN, 400);
    ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::MAIN_MENU_SCREEN);
    EXPECT_EQ(loads.total(), 0) << loads.holding();
}

INSTANTIATE_TEST_SUITE_P(Matches, MatchLeftBehind,
                         testing::Values(LeaveCase{"QuickPlay", false}, LeaveCase{"Lesson", true}),
                         [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

struct BackgroundCase {
    const char* name;
    uint32_t state;
};

class ArenaBackground : public MetaMatch, public testing::WithParamInterface<BackgroundCase> {};

// Going to the background one frame into the level's loading or laying out (its job then busy on
// the job thread) leaves the arena game: the job ends before its level goes, the engine keeps
// nothing of it, and the main menu follows with the host-left error.
TEST_P(ArenaBackground, OneFrameIntoTheLevelJobLeavesTheGameSafely) {
    MetaStateMgr& meta = make();
    UserData::get().gameKind = UserData::kKindBattleArena;
    UserData::get().playerIndexPool.setCount(2);
    meta.chooseModeLevel();
    enter(MetaStateMgr::LEVEL_LOADING);
    if (GetParam().state == MetaStateMgr::GAME_RESOURCES_LOADING) {
        run(M::GAME_RESOURCES_LOADING, 400);
        ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::GAME_RESOURCES_LOADING);
    } else {
        meta.update(16);
        ASSERT_EQ(meta.getCurrentState(), MetaStateMgr::LEVEL_LOADING);
    }
    meta.update(16);
    meta.onPause();
    EXPECT_TRUE(MetaStateMgr::isJobDone(GetParam().state == MetaStateMgr::GAME_RESOURCES_LOADING ? MetaStateMgr::kJobInstantiateLevel : MetaStateMgr::kJobLoadLevel))
        << "the job ended before the level went";
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getLevel(), nullptr);
    EXPECT_FALSE(meta.isLevelInstantiated());
    EXPECT_FALSE(meta.getEditor().hasOpenLevels());
    EXPECT_EQ(meta.getNextState(), MetaStateMgr::MAIN_MENU_SCREEN);
    auto* error = static_cast<GenericErrorMenu*>(meta.getMenu(MetaStateMgr::kGenericErrorMenu));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getTextKey(), std::string("STR_ERROR_HOST_LEFT"));
    // The frames go on from the main menu; the next match starts from a clean engine.
    EXPECT_EQ(run(M::MAIN_MENU_SCREEN, 10), (std::vector<uint32_t>{M::MAIN_MENU_SCREEN}));
    EXPECT_FALSE(meta.isStopRequested()) << "the next job runs";
}

INSTANTIATE_TEST_SUITE_P(States, ArenaBackground,
                         testing::Values(BackgroundCase{"LevelLoading", M::LEVEL_LOADING}, BackgroundCase{"GameResourcesLoading", M::GAME_RESOURCES_LOADING}),
                         [](const testing::TestParamInfo<BackgroundCase>& info) { return std::string(info.param.name); });

// A level asked for from the editor that does not open leaves the edited level as it was, unsaved
// changes included; editing goes on with it instead of ending in the main menu.
TEST_F(MetaMatch, ALevelThatFailsToOpenFromTheEditorLeavesTheEditedLevel) {
    MetaStateMgr& meta = make();
    ASSERT_EQ(openInEditor(), (std::vector<uint32_t>{M::LEVEL_LOADING, M::EDITOR_RESOURCES_LOADING, M::EDITING}));
    auto& editor = static_cast<Editor&>(meta.getEditor());
    LevelView* edited = editor.getCurrentLevelView();
    ASSERT_NE(edited, nullptr);
    edited->setDirty(true);
    editor.m_openLevelRequest = "Levels/NoSuchLevel";
    meta.update(16); // the editing state reads the request
    EXPECT_EQ(run(M::EDITING, 400), (std::vector<uint32_t>{M::LEVEL_LOADING, M::EDITING}));
    EXPECT_EQ(editor.getCurrentLevelView(), edited);
    EXPECT_TRUE(edited->isDirty()) << "the changes are still there";
    EXPECT_TRUE(edited->areResourcesLoaded());
    EXPECT_FALSE(meta.isOpenEditorAfterLoading());
}

} // namespace
