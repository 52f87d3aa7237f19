// The meta state's frames: one state change per frame with its entry actions and its view, the
// start-up road from the music and the logos through the resources, the title and the save slots to
// the main menu (whose stand-ins then ask for a learn game or a quick play), the freeze key, the
// frame bounds, the state masks, and what it owns. Time is the frame step the test gives; the
// keyboard is scripted; the resources job waits for the test.

#include "game/meta/MetaStateMgr.h"

#include "engine/app/Application.h"
#include "engine/input/InputCodes.h"
#include "engine/services/PlayersDataMgr.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaMenu.h"
#include "game/playerdata/SaveGame.h"
#include "support/MemorySaveStores.h"
#include "game/playerdata/UserData.h"
#include "game/root/GameEngine.h"
#include "game/world/GameParams.h"

#include "MenuTestViews.h"
#include "support/InputFeed.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

using namespace MetaTest;

namespace {

class FakePlayers : public Kesto::PlayersDataMgr {
public:
    bool readCloudData(const char*, uint8_t**, uint32_t*) override { return false; }
    bool writeCloudData(const char*, const uint8_t*, uint32_t) override { return false; }
    void reportAchievement(const char*, float) override {}
    void showPlayerUi(int32_t) override {}
    void authenticate() override { ++authenticateCalls; }
    bool isAuthenticationDone() override { return authenticated; }
    void showAccessPoint() override {}
    void hideAccessPoint() override {}
    bool isAccessPointAvailable() override { return false; }
    bool isPresentingAccessPoint() override { return false; }
    void triggerAccessPoint() override {}
    Kesto::AARectangle getAccessPointFrame() override { return Kesto::AARectangle(0, 0, 0, 0); }
    Kesto::Vector2 getPresentingViewSize() override { return Kesto::Vector2(0, 0); }

    int authenticateCalls = 0;
    bool authenticated = true;
};

// A meta state whose resources job makes the menus only once the test opens its gate; the music
// job waits for its own gate when held.
class GatedMeta : public MetaStateMgr {
public:
    void jobLoadMusic() override {
        if (holdMusic) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_musicOpen; });
        }
        MetaStateMgr::jobLoadMusic();
    }
    void finishMusic() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_musicOpen = true;
        }
        m_cv.notify_all();
        joinJobThread();
    }
    bool holdMusic = false;
    void jobLoadResources() override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
        lock.unlock();
        createMenus();
        setLoadProgress(kProgressFull);
    }
    // Opens the gate and waits until the job is done.
    void finishJob() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
        joinJobThread();
    }
    ~GatedMeta() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = m_musicOpen = true;
        }
        m_cv.notify_all();
        joinJobThread();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_musicOpen = false;
};

class MetaFlow : public testing::Test {
protected:
    MetaFlow() {
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        getConfig().useDevMenu = false;
        UserData::get().m_online.online = 0;
    }
    ~MetaFlow() override {
        getConfig().useDevMenu = false;
        UserData::get().m_online.online = 1;
        MetaMenu::setDeletionLog(nullptr);
    }

    void begin() {
        meta.load();
        meta.start();
    }
    // Through states 1 and 3 into 4 (the music job is waited for).
    void toResourcesLoading() {
        begin();
        meta.update(16);
        MetaStateMgr::joinJobThread();
        // 1 asks for 3 once the music is there, 3 for 4 once the logos are done.
        for (int frame = 0; frame < 4 && meta.getCurrentState() != 4u; ++frame) meta.update(16);
        ASSERT_EQ(meta.getCurrentState(), 4u);
        ASSERT_EQ(meta.getTimeInState(), 0);
    }
    // On into the title (the job done at once, the player signed in).
    void toTitle() {
        toResourcesLoading();
        meta.finishJob();
        while (meta.getCurrentState() == 4u && meta.getTimeInState() < 5000) meta.update(100);
        ASSERT_EQ(meta.getCurrentState(), 20u);
    }
    // Frames of 16 ms until the state has not changed for 60 frames; the states entered, in order.
    std::vector<uint32_t> settle() {
        std::vector<uint32_t> entered{meta.getCurrentState()};
        for (int quiet = 0; quiet < 60;) {
            meta.update(16);
            if (meta.getCurrentState() != entered.back()) {
                entered.push_back(meta.getCurrentState());
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        return entered;
    }

    KestoTest::MemoryPersistentMgr store;
    InputTest::FeedInputMgr input;
    FakePlayers players;
    GatedMeta meta;
};

TEST_F(MetaFlow, OwnsTheMenuViewManagerTheGameStateAndTheSoundManagers) {
    EXPECT_EQ(MetaStateMgr::getInstance(), &meta);
    EXPECT_EQ(GameViewMgr::getInstance(), &meta.getGameViewMgr());
    EXPECT_EQ(GameEngine::getInstance(), &meta.getGameViewMgr().getEngine());
    EXPECT_EQ(CameraAnimator::getInstance(), &meta.getCameraAnimator());
    EXPECT_EQ(MusicManager::getInstance(), &meta.getMusicManager());
    EXPECT_EQ(LevelSFXMgr::getInstance(), &meta.getLevelSFXMgr());
}

TEST_F(MetaFlow, TheFirstUpdateEntersOneWithTheCutThenTheMusicLeadsToThreeAndTheLogosToFour) {
    meta.holdMusic = true;
    begin();
    EXPECT_EQ(meta.getCurrentState(), 0u);
    EXPECT_EQ(meta.getNextState(), 1u);
    EXPECT_EQ(meta.getTransitionKind(), MenuViewMgr::kDefaultKind);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), 1u);
    EXPECT_EQ(meta.getTransitionKind(), MenuViewMgr::kCut);
    EXPECT_EQ(meta.getMenuViewMgr().getBackgroundElement(), meta.getMenu(MetaStateMgr::kLogosMenu));
    EXPECT_EQ(meta.getMenuViewMgr().getTransition(), nullptr) << "cut in, no transition";
    EXPECT_EQ(SaveGame::get().getCurrentSlot(), 1) << "slot 1 is selected when no progression was read";
    meta.update(16);
    EXPECT_EQ(meta.getNextState(), 1u) << "no music yet";

    meta.finishMusic();
    EXPECT_TRUE(meta.isMusicLoaded());
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), 1u) << "the request waits for the next frame";
    EXPECT_EQ(meta.getNextState(), 3u);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), 3u);
    EXPECT_EQ(meta.getNextState(), 4u) << "the logos finished when they started";
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), 4u);
    EXPECT_EQ(meta.getMenuViewMgr().getBackgroundElement(), meta.getLoadingScreen());
    EXPECT_EQ(meta.getLoadingScreen()->getTitleKey(), "STR_UI_LOADING_PERCENTAGE");
    EXPECT_EQ(players.authenticateCalls, 1);
    meta.update(16);
    EXPECT_EQ(players.authenticateCalls, 1) << "asked once";
}

struct ResourcesCase {
    const char* name;
    int64_t jobDoneMs;
    int64_t authenticatedMs;
    int64_t titleRequestedMs;
};

class ResourcesLoading : public MetaFlow, public testing::WithParamInterface<ResourcesCase> {};

// State 4 asks for the title once the job is done, 2000 ms have passed and the sign-in has ended,
// whichever comes last; never before.
TEST_P(ResourcesLoading, TheTitleFollowsTheLastOfJobMinimumTimeAndSignIn) {
    const ResourcesCase& c = GetParam();
    players.authenticated = false;
    toResourcesLoading();
    int64_t requestedAt = -1;
    for (int64_t t = 100; t <= 4000 && requestedAt < 0; t += 100) {
        if (t == c.jobDoneMs) meta.finishJob();
        if (t == c.authenticatedMs) players.authenticated = true;
        meta.update(100);
        ASSERT_EQ(meta.getTimeInState(), t);
        if (meta.getNextState() == 20u) requestedAt = t;
    }
    EXPECT_EQ(requestedAt, c.titleRequestedMs);
    EXPECT_EQ(meta.getTransitionKind(), 2);
    EXPECT_TRUE(meta.getLoadingScreen()->isStopped());
    EXPECT_TRUE(SaveGame::get().getProgression().m_hasSeenLogosOnce);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), 20u);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ResourcesLoading,
    testing::Values(ResourcesCase{"JobAt300SignInAt2500", 300, 2500, 2500}, ResourcesCase{"JobAt2600SignedIn", 2600, 100, 2600},
                    ResourcesCase{"BothEarly", 300, 100, 2000}),
    [](const testing::TestParamInfo<ResourcesCase>& info) { return std::string(info.param.name); });

struct RoadCase {
    const char* name;
    int32_t version;
    bool triedTutorial;
    int32_t crashSlot;
    std::vector<uint32_t> states;
    int32_t slot;
};

class RoadToTheMainMenu : public MetaFlow, public testing::WithParamInterface<RoadCase> {};

TEST_P(RoadToTheMainMenu, TitleThenSaveSlotsThenTheMainMenuOfTheProfile) {
    const RoadCase& c = GetParam();
    SaveProgressionData profile;
    profile.m_version = c.version;
    profile.m_hasTriedOutTutorial = c.triedTutorial;
    for (int32_t slot = 1; slot <= SaveGame::kSlotCount; ++slot)
        SaveProgressionData::writeLocal(profile, SaveGame::namesOfSlot(slot).progression.c_str());
    SaveExtra extra;
    extra.m_lastSaveSlotUsedBeforeACrash = c.crashSlot;
    SaveExtra::writeLocal(extra, SaveExtra::kFileName);
    toTitle();
    EXPECT_EQ(settle(), c.states);
    EXPECT_EQ(SaveGame::get().getCurrentSlot(), c.slot);
    EXPECT_EQ(SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash, c.slot);
    EXPECT_FALSE(SaveGame::get().getProgression().isOutdated());
    EXPECT_NE(store.files["saveExtra.xml"].find("m_lastSaveSlotUsedBeforeACrash=\"" + std::to_string(c.slot) + "\""),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RoadToTheMainMenu,
    testing::Values(RoadCase{"FreshProfile", 9, false, 0, {20, 19, 10, 11}, 1},
                    RoadCase{"TriedTheTutorial", 9, true, 0, {20, 19, 9, 31}, 1},
                    RoadCase{"OutdatedProfile", 8, false, 0, {20, 19, 5, 10, 11}, 1},
                    RoadCase{"OutdatedTriedTheTutorial", 8, true, 0, {20, 19, 5, 9, 31}, 1},
                    RoadCase{"CrashSlotKept", 9, false, 3, {20, 19, 10, 11}, 3},
                    RoadCase{"CrashSlotOutOfRange", 9, false, 4, {20, 19, 10, 11}, 1}),
    [](const testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// Asks for a state from the entry actions of another.
class RequestingMeta : public MetaStateMgr {
public:
    uint32_t requestOn = 0;
    uint32_t request = 0;

protected:
    void runEntryActions(uint32_t state) override {
        MetaStateMgr::runEntryActions(state);
        if (state == requestOn) setNextState(request);
    }
};

TEST_F(MetaFlow, ARequestFromAnEntryActionWaitsForTheNextFrame) {
    RequestingMeta requesting;
    requesting.requestOn = 17;
    requesting.request = 23;
    requesting.setMetaState(9);
    requesting.setNextState(17);
    requesting.update(16);
    EXPECT_EQ(requesting.getCurrentState(), 17u);
    EXPECT_EQ(requesting.getNextState(), 23u);
    requesting.update(16);
    EXPECT_EQ(requesting.getCurrentState(), 23u);
}

TEST_F(MetaFlow, OfTwoRequestsInOneFrameTheLastWins) {
    meta.setMetaState(9);
    meta.setNextState(17);
    meta.setNextState(23);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), 23u);
    EXPECT_EQ(meta.getFrameCount(), 1);
}

struct FreezeCase {
    const char* name;
    bool devMenu;
    bool freezes;
};

class FreezeKey : public MetaFlow, public testing::WithParamInterface<FreezeCase> {
protected:
    void pressFreeze() {
        input.next[{Kesto::InputDevice::kKeyboard, MetaStateMgr::kFreezeKey}] = 1.0f;
        input.update(16);
    }
    void releaseKeys() {
        input.next.clear();
        input.update(16);
    }
};

// Key 98 of the keyboard freezes the meta state (no state change, the game clock stands still)
// and frees it again; only with the developer menu.
TEST_P(FreezeKey, TogglesTheActiveFlagOnlyWithTheDeveloperMenu) {
    const FreezeCase& c = GetParam();
    getConfig().useDevMenu = c.devMenu;
    meta.setMetaState(9);
    meta.setGameClock(1000);
    pressFreeze();
    meta.update(16);
    EXPECT_EQ(meta.isFrozen(), c.freezes);
    input.update(16);
    meta.update(16); // the key is held: no second toggle
    EXPECT_EQ(meta.isFrozen(), c.freezes);
    releaseKeys();
    meta.setNextState(17);
    EXPECT_EQ(meta.update(100), -1);
    EXPECT_EQ(meta.getCurrentState(), c.freezes ? 9u : 17u);
    EXPECT_EQ(meta.getGameClock(), c.freezes ? 1000 : 1132);
    pressFreeze();
    meta.update(16);
    EXPECT_FALSE(meta.isFrozen());
}

INSTANTIATE_TEST_SUITE_P(Config, FreezeKey,
                         testing::Values(FreezeCase{"DeveloperMenu", true, true}, FreezeCase{"Players", false, false}),
                         [](const testing::TestParamInfo<FreezeCase>& info) { return std::string(info.param.name); });

struct DevStartCase {
    const char* name;
    bool devMenu;
    uint32_t state;
};

class DeveloperStart : public MetaFlow, public testing::WithParamInterface<DevStartCase> {};

// Key 106 in the main menu opens the developer control panel at once (no entry actions); only with
// the developer menu, as every player here has a keyboard.
TEST_P(DeveloperStart, KeyOneHundredSixInTheMainMenu) {
    const DevStartCase& c = GetParam();
    getConfig().useDevMenu = c.devMenu;
    getConfig().MainServerAddress = "10.0.0.7";
    getConfig().MainServerPort = 4000;
    meta.setMetaState(9);
    meta.setGameClock(1234);
    input.next[{Kesto::InputDevice::kKeyboard, MetaStateMgr::kDevStartKey}] = 1.0f;
    input.update(16);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), c.state);
    EXPECT_EQ(meta.getNextState(), c.state);
    EXPECT_EQ(meta.isDevStartDone(), c.devMenu);
    if (c.devMenu) {
        EXPECT_EQ(meta.getMatchSeed(), 1250u);
        EXPECT_EQ(UserData::get().m_online.m_serverAdress, "10.0.0.7");
        EXPECT_EQ(UserData::get().m_online.m_serverPort, 4000);
    }
    getConfig().MainServerAddress.clear();
    getConfig().MainServerPort = 0;
    UserData::get().reset();
}

INSTANTIATE_TEST_SUITE_P(Config, DeveloperStart,
                         testing::Values(DevStartCase{"DeveloperMenu", true, 2}, DevStartCase{"Players", false, 9}),
                         [](const testing::TestParamInfo<DevStartCase>& info) { return std::string(info.param.name); });

// With the developer menu the end of the start-up loading opens the control panel instead of the
// title: state 2 starts without entry actions and takes the configured server.
TEST_F(MetaFlow, TheDeveloperMenuEndsTheStartupLoadingInTheControlPanel) {
    getConfig().useDevMenu = true;
    getConfig().MainServerAddress = "10.0.0.9";
    getConfig().MainServerPort = 4100;
    toResourcesLoading();
    meta.finishJob();
    while (meta.getCurrentState() == 4u && meta.getTimeInState() < 5000) meta.update(100);
    EXPECT_EQ(meta.getCurrentState(), 2u);
    EXPECT_EQ(meta.getNextState(), 2u);
    EXPECT_EQ(meta.getFrameCount(), 1);
    EXPECT_TRUE(meta.isDevStartDone());
    EXPECT_EQ(UserData::get().m_online.m_serverAdress, "10.0.0.9");
    EXPECT_EQ(UserData::get().m_online.m_serverPort, 4100);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), 2u);
    getConfig().MainServerAddress.clear();
    getConfig().MainServerPort = 0;
    UserData::get().reset();
}

struct BoundsCase {
    const char* name;
    uint32_t current;
    uint32_t next;
    bool online;
    int32_t maximum;
};

class FrameBounds : public MetaFlow, public testing::WithParamInterface<BoundsCase> {};

TEST_P(FrameBounds, LongerFramesOnlineInPlayAndWhileJoining) {
    const BoundsCase& c = GetParam();
    Kesto::Application app;
    app.setFrameTimeBounds(16, 77);
    UserData::get().m_online.online = c.online ? 1 : 0;
    meta.setMetaState(static_cast<int32_t>(c.current));
    meta.setNextState(c.next);
    meta.update(16);
    EXPECT_EQ(app.getMaxFrameStep(), c.maximum);
    EXPECT_EQ(app.getMinFrameTime(), 16);
}

INSTANTIATE_TEST_SUITE_P(
    States, FrameBounds,
    testing::Values(BoundsCase{"MainMenuOffline", 9, 9, false, 150}, BoundsCase{"MainMenuOnline", 9, 9, true, 150},
                    BoundsCase{"SoloOffline", 46, 46, false, 150}, BoundsCase{"SoloOnline", 46, 46, true, 200},
                    BoundsCase{"MultiOnline", 53, 53, true, 200}, BoundsCase{"EmergencySoloOnline", 54, 54, true, 200},
                    BoundsCase{"JoiningRoomOnline", 26, 26, true, 200}, BoundsCase{"InitializingRoomOnline", 27, 27, true, 200},
                    BoundsCase{"JoiningRoomOffline", 26, 26, false, 150}, BoundsCase{"InStateOne", 1, 1, true, 77},
                    BoundsCase{"IntoStateOne", 9, 1, false, 77}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST(MetaStateMasks, OnlyFortySixFiftyThreeAndFiftyFourArePlaying) {
    for (int32_t state = 0; state <= MetaStateMgr::kStateCount + 1; ++state) {
        EXPECT_EQ(MetaStateMgr::isPlaying(state), state == 46 || state == 53 || state == 54) << state;
    }
}

TEST(MetaStateMasks, SavingIsUnsafeInStartupSaveSlotsAndTitle) {
    for (int32_t state = 1; state <= MetaStateMgr::kStateCount; ++state) {
        const bool unsafe = state == 1 || state == 3 || state == 4 || state == 19 || state == 20;
        EXPECT_EQ(MetaStateMgr::isSafeToSave(state), !unsafe) << state;
    }
}

TEST(MetaStateNames, StatesAreNamedAndShowTheirViews) {
    EXPECT_STREQ(MetaStateMgr::getStateName(5), "WHATS_NEW");
    EXPECT_STREQ(MetaStateMgr::getStateName(10), "MAIN_MENU_TUTORIAL_SCREEN");
    EXPECT_STREQ(MetaStateMgr::getStateName(19), "SAVESLOTS_SCREEN");
    EXPECT_STREQ(MetaStateMgr::getStateName(20), "TITLE_SCREEN");
    EXPECT_STREQ(MetaStateMgr::getStateName(59), "LEARN_END_POPUP");
    EXPECT_STREQ(MetaStateMgr::getStateName(0), "");
    EXPECT_STREQ(MetaStateMgr::getStateName(60), "");
    EXPECT_EQ(MetaStateMgr::getStateView(2), MetaStateMgr::kNoMenu);
    EXPECT_EQ(MetaStateMgr::getStateView(26), MetaStateMgr::kConnectionScreen);
    EXPECT_EQ(MetaStateMgr::getStateView(46), MetaStateMgr::kNoMenu);
}

struct PauseCase {
    const char* name;
    int32_t state;
    bool saves;
};

class PauseSaving : public MetaFlow, public testing::WithParamInterface<PauseCase> {};

TEST_P(PauseSaving, GoingToTheBackgroundSavesStampedWhereSafe) {
    const PauseCase& c = GetParam();
    meta.setMetaState(c.state);
    SaveGame::get().getProgression().m_unsavedTimePlayedInMilliSeconds = 40;
    meta.onPause();
    EXPECT_EQ(store.has("saveSettings.xml"), c.saves);
    // A stamped save moves the play time into the total.
    EXPECT_EQ(SaveGame::get().getProgression().m_timePlayedInMilliSeconds, c.saves ? 40u : 0u);
}

INSTANTIATE_TEST_SUITE_P(States, PauseSaving,
                         testing::Values(PauseCase{"SaveSlots", 19, false}, PauseCase{"Title", 20, false},
                                         PauseCase{"MainMenu", 9, true}),
                         [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// Frames run the menus with the shared layers; painting shows the menus, or the game in play.
struct FrameCase {
    const char* name;
    int32_t state;
    bool playing;
};

class MetaStateFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(MetaStateFrame, RunsTheMenusAlwaysAndTheGameWhilePlaying) {
    const FrameCase& t = GetParam();
    // An offline game: online, state 53 would first ask for the transport.
    UserData::get().m_online.online = 0;
    Log log;
    RecordingView view{"view", &log};
    MetaStateMgr meta;
    meta.setMenuLayers(std::make_unique<RecordingView>("background", &log), std::make_unique<RecordingView>("foreground", &log));
    meta.start();
    meta.getMenuViewMgr().setTransitionKind(MenuViewMgr::kCut);
    meta.getMenuViewMgr().show(&view);
    meta.setMetaState(t.state);
    log.clear();
    const int64_t playTime = meta.getGameViewMgr().getEngine().getPlayTime();
    meta.update(16);
    EXPECT_EQ(log, (Log{"background execute", "foreground execute", "view execute"}));
    EXPECT_EQ(meta.getGameViewMgr().getEngine().getPlayTime() - playTime, t.playing ? 16 : 0);
    RecordingGraphic graphic(&log);
    meta.paintState(&graphic);
    EXPECT_EQ(view.paints, t.playing ? 0 : 1);
    meta.getMenuViewMgr().setBackgroundElement(nullptr);
}

INSTANTIATE_TEST_SUITE_P(States, MetaStateFrame,
                         testing::Values(FrameCase{"MainMenu", 9, false}, FrameCase{"LevelLoading", 11, false},
                                         FrameCase{"PlayingSolo", 46, true}, FrameCase{"PlayingMulti", 53, true},
                                         FrameCase{"EmergencySolo", 54, true}),
                         [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(MetaFlow, StopJoinsTheJobAndRecordsThatNoSlotWasLeftInUse) {
    toResourcesLoading();
    SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash = 2;
    meta.finishJob();
    meta.getGameViewMgr().start();
    meta.stop();
    EXPECT_FALSE(MetaStateMgr::isJobThreadStarted());
    EXPECT_EQ(SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash, 0);
    EXPECT_FALSE(meta.getGameViewMgr().isActive());
}

} // namespace
