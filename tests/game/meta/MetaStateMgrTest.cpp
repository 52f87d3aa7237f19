// The meta state's frames: one state change per frame with its entry actions and its view, the
// start-up road from the music and the logos through the resources, the title and the save slots to
// the main menu (whose stand-ins then ask for a learn game or a quick play), the freeze key, the
// frame bounds, the state masks, and what it owns. Time is the frame step the test gives; the
// keyboard is scripted; the resources job waits for the test.

#include "support/GameEngineOf.h"
#include "game/meta/MetaStateMgr.h"

#include "engine/app/Application.h"
#include "engine/core/math/Matrix44.h"
#include "engine/input/InputCodes.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/files/FileMgr.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/NewLeaguePopup.h"
#include "game/meta/SaveSlotsMenu.h"
#include "game/meta/WhatsNewMenu.h"
#include "game/meta/TitleMenu.h"
#include "game/widgets/MyButton.h"
#include "game/playerdata/SaveGame.h"
#include "support/MemorySaveStores.h"
#include "game/playerdata/UserData.h"
#include "game/root/GameEngine.h"
#include "game/world/GameParams.h"

#include "MenuTestViews.h"
#include "support/InputFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

using namespace MetaTest;

namespace {

using M = MetaStateMgr;

// Player services that answer at once: every query gives a fixed value, and the sign-in counts as
// ended unless a test clears `authenticated`. The tests that are not about the sign-in can
// therefore pass the resources loading without setting anything here.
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

    // Counts the requests for a sign-in, so that a test can tell one request on entering the state
    // from one in each frame.
    int authenticateCalls = 0;
    bool authenticated = true;
};

// A meta state whose resources job makes the menus only once the test opens its gate; the music
// job waits for its own gate when held.
class GatedMeta : public MetaStateMgr {
public:
    // Runs on the job thread. The lock lives only inside the if block, so the mutex is free again
    // when the real music job runs. Since the wait tests m_musicOpen, a gate opened before the job
    // gets here lets it straight through.
    void jobLoadMusic() override {
        if (holdMusic) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_musicOpen; });
        }
        M::jobLoadMusic();
    }
    // Opens the music gate and returns when the job has ended, so a test can look at the loaded
    // music without a race. The inner block matters: joining with the mutex still held would hang,
    // because the waiting job must take the mutex again to leave its wait.
    void finishMusic() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_musicOpen = true;
        }
        m_cv.notify_all();
        joinJobThread();
    }
    // Read by the job without the mutex, so a test sets it before the job is started, that is
    // before its first update.
    bool holdMusic = false;
    // Replaces the base's resources job instead of extending it: behind the gate it makes the
    // menus and reports full progress, nothing more. The mutex is released before createMenus, so
    // it guards the gate flags alone and is never held during the longer work.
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
    // Opens both gates and joins here, not in the base destructor: the mutex and the condition
    // variable belong to this class and are gone by the time the base is destroyed. A test that
    // fails early with its gate closed also ends this way instead of leaving a thread waiting.
    ~GatedMeta() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = m_musicOpen = true;
        }
        m_cv.notify_all();
        joinJobThread();
    }

private:
    // Guards m_open and m_musicOpen. Both jobs share the one condition variable, which is why the
    // gates are opened with notify_all and each wait tests its own flag.
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_musicOpen = false;
};

// The common ground of most tests below: memory saves, scripted input, fake player services and
// one gated meta state, with helpers that each carry it one stage further along the start-up road.
// begin leads to toResourcesLoading, that to toTitle, and pressTitle and settle go on from there.
class MetaFlow : public testing::Test {
protected:
    // The members, the meta state included, are already built when this body runs. It puts
    // process-wide state back to a known start, since the save game, the configuration and the
    // user data outlive a single test.
    MetaFlow() {
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        getConfig().useDevMenu = false;
        UserData::get().m_online.online = 0;
    }
    // Runs while the members are still alive, and puts back the shared settings that a test may
    // have changed, also when the test ended early on a failed assertion.
    ~MetaFlow() override {
        getConfig().useDevMenu = false;
        UserData::get().m_online.online = 1;
        MetaMenu::setDeletionLog(nullptr);
    }

    // Only prepares the road: after it the current state is still 0 and state 1 is merely
    // requested. The first update makes the change.
    void begin() {
        meta.load();
        meta.start();
    }
    // Through STARTUP_MUSIC_LOADING and STARTUP_LOGOS into STARTUP_RESOURCES_LOADING (the music job
    // is waited for).
    void toResourcesLoading() {
        // The music gate must not be held here. With holdMusic set and the gate closed, the join
        // below would wait forever for a job that waits for the test.
        begin();
        meta.update(16);
        M::joinJobThread();
        // 1 asks for 3 once the music is there, 3 for 4 once the logos have run their 1500 ms.
        for (int frame = 0; frame < 200 && meta.getCurrentState() != M::STARTUP_RESOURCES_LOADING; ++frame)
            meta.update(16);
        // The loop above gives up after 200 frames, 3200 ms at 16 ms each, well past the 1500 ms
        // of the logos, so a stuck road fails here instead of hanging. A failed ASSERT leaves only
        // this helper; the calling test runs on.
        ASSERT_EQ(meta.getCurrentState(), M::STARTUP_RESOURCES_LOADING);
        // The frame that enters a state leaves its time at 0. The resources tests rely on this
        // when they compare the time in the state with the sum of their own steps.
        ASSERT_EQ(meta.getTimeInState(), 0);
    }
    // On into the title (the job done at once, the player signed in).
    void toTitle() {
        toResourcesLoading();
        // With the job done and the player signed in, only the minimum time of 2000 ms is left.
        // The loop below needs about twenty steps of 100 ms and one more for the change; its bound
        // of 5000 ms turns a missing request into a failed assertion.
        meta.finishJob();
        while (meta.getCurrentState() == M::STARTUP_RESOURCES_LOADING && meta.getTimeInState() < 5000) meta.update(100);
        ASSERT_EQ(meta.getCurrentState(), M::TITLE_SCREEN);
    }
    // A touch on the title's press-to-play button: the meta state goes on to the save slots.
    void pressTitle() {
        // Needs the title built from a layout that has the play button, as RoadToTheMainMenu
        // provides. Tests without that layout set m_startRequested on the menu instead.
        auto* title = dynamic_cast<TitleMenu*>(meta.getMenu(M::kTitleMenu));
        ASSERT_NE(title, nullptr);
        MenuUtils::MyButton* button = title->getDrawable()->getPlayButton();
        ASSERT_NE(button, nullptr);
        // The click alone changes no state: one update lets the title's rule ask for the save
        // slots, and a second one enters them.
        button->onClicked();
    }
    // Frames of 16 ms until the state has not changed for 60 frames; the states entered, in order.
    // With a player, card 1 is chosen on the save slots and the what's-new pages are turned to their
    // end, a step each frame.
    std::vector<uint32_t> settle(bool player = false) {
        // The list begins with the state current at the call, before any frame has run, so a call
        // in which nothing happens returns that one state and not an empty list.
        std::vector<uint32_t> entered{meta.getCurrentState()};
        // Sixty quiet frames are 960 ms without a change, and each change starts the count anew.
        // The loop therefore ends only on a state that stays, which is why the roads below finish
        // on a state that waits for something.
        for (int quiet = 0; quiet < 60;) {
            // The player acts before the update, so the same frame's rules already see the choice.
            if (player) playFrontEnd();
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
    // Safe to call in any state: it acts in two of them and does nothing when the menu is not of
    // the expected type. In the save slots the choice is repeated in each frame until the state
    // has moved on.
    void playFrontEnd() {
        if (meta.getCurrentState() == M::SAVESLOTS_SCREEN)
            if (auto* slots = dynamic_cast<SaveSlotsMenu*>(meta.getMenu(M::kSaveSlotsMenu))) slots->chooseSlot(1);
        if (meta.getCurrentState() == M::WHATS_NEW)
            if (auto* whatsNew = dynamic_cast<WhatsNewMenu*>(meta.getMenu(M::kWhatsNewMenu))) whatsNew->nextPage();
    }

    // The order of these members counts. The meta state is built last and destroyed first, so the
    // store, the input and the player services exist for its whole life, including the joining of
    // its jobs in its destructor.
    KestoTest::MemoryPersistentMgr store;
    InputTest::FeedInputMgr input;
    FakePlayers players;
    GatedMeta meta;
};

// Building the meta state is enough to fill these instance pointers: nothing has been loaded or
// started here. Each one must point at the part inside this meta state, not at an object made
// elsewhere.
TEST_F(MetaFlow, OwnsTheMenuViewManagerTheGameStateAndTheSoundManagers) {
    EXPECT_EQ(M::getInstance(), &meta);
    EXPECT_EQ(GameViewMgr::getInstance(), &meta.getGameViewMgr());
    EXPECT_EQ(GameEngine::getInstance(), &meta.getGameViewMgr().getEngine());
    EXPECT_EQ(CameraAnimator::getInstance(), &meta.getCameraAnimator());
    EXPECT_EQ(MusicManager::getInstance(), &meta.getMusicManager());
    EXPECT_EQ(LevelSFXMgr::getInstance(), &meta.getLevelSFXMgr());
}

TEST_F(MetaFlow, TheFirstUpdateEntersOneWithTheCutThenTheMusicLeadsToThreeAndTheLogosToFour) {
    // Must come before begin and the first update, since the music job looks at the flag as soon
    // as it runs.
    meta.holdMusic = true;
    begin();
    // start only asks for state 1. Until a frame has run, the current state stays 0 and the
    // transition kind is untouched, so the cut checked further down must come from entering the
    // state.
    EXPECT_EQ(meta.getCurrentState(), 0u);
    EXPECT_EQ(meta.getNextState(), M::STARTUP_MUSIC_LOADING);
    EXPECT_EQ(meta.getTransitionKind(), MenuTransition::kSlideLeft) << "the view manager's default";
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), M::STARTUP_MUSIC_LOADING);
    EXPECT_EQ(meta.getTransitionKind(), MenuTransition::kCut);
    EXPECT_EQ(meta.getMenuViewMgr().getBackgroundElement(), meta.getMenu(M::kLogosMenu));
    EXPECT_EQ(meta.getMenuViewMgr().getTransition(), nullptr) << "cut in, no transition";
    EXPECT_EQ(SaveGame::get().getCurrentSlot(), 1) << "slot 1 is selected when no progression was read";
    meta.update(16);
    EXPECT_EQ(meta.getNextState(), M::STARTUP_MUSIC_LOADING) << "no music yet";

    // The join inside makes the result certain: the flag is checked and the next update runs only
    // after the music job has ended. From here the change takes two frames, one in which the rule
    // asks and one in which the state is entered.
    meta.finishMusic();
    EXPECT_TRUE(meta.isMusicLoaded());
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), M::STARTUP_MUSIC_LOADING) << "the request waits for the next frame";
    EXPECT_EQ(meta.getNextState(), M::STARTUP_LOGOS);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), M::STARTUP_LOGOS);
    EXPECT_EQ(meta.getNextState(), M::STARTUP_LOGOS) << "the logos run 1500 ms after the video";
    while (meta.getNextState() == M::STARTUP_LOGOS && meta.getTimeInState() < 3000) meta.update(16);
    // The request for the next state and the end of the logos menu come together; the loop above
    // stops at 3000 ms should the request never come.
    EXPECT_TRUE(meta.getMenu(M::kLogosMenu)->isFinished());
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), M::STARTUP_RESOURCES_LOADING);
    EXPECT_EQ(meta.getMenuViewMgr().getBackgroundElement(), meta.getLoadingScreen());
    EXPECT_EQ(meta.getLoadingScreen()->getTitleKey(), "STR_UI_LOADING_PERCENTAGE");
    // The sign-in is asked for on entering the state, and the further frame below must not ask
    // again.
    EXPECT_EQ(players.authenticateCalls, 1);
    meta.update(16);
    EXPECT_EQ(players.authenticateCalls, 1) << "asked once";
}

TEST_F(MetaFlow, TheLoadingScreenLooksDownAtTheMenusFromHalfTheHeightWithAnUpAcrossItsView) {
    toResourcesLoading();
    // The camera is read as the entry into the loading state left it; no frame has run since.
    const Kesto::Camera3D& camera = meta.getScene3D().getMenuCamera();
    const Kesto::Matrix44& axes = Kesto::getWorldAxes();
    // The camera's own origin taken to world space is the eye position. The expected point goes
    // through the same world axes as the scene, so the check holds whichever way those axes turn.
    const Kesto::Vector3 eye = camera.cameraToWorld.transformPoint(Kesto::Vector3{0.0f, 0.0f, 0.0f});
    const Kesto::Vector3 expected = axes.transformPoint(Kesto::Vector3{0.0f, 1.5f, 0.0f});
    EXPECT_NEAR(eye.x, expected.x, 1e-4f);
    EXPECT_NEAR(eye.y, expected.y, 1e-4f);
    EXPECT_NEAR(eye.z, expected.z, 1e-4f);
    // An up along the viewing direction would leave the view undefined.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(camera.view.m[i])) << i;
}

// Times are in milliseconds spent in the loading state. The test compares them for equality with a
// clock that goes in steps of 100, so the job and sign-in times must be multiples of 100 from 100
// to 4000; any other value would never take effect.
struct ResourcesCase {
    const char* name;
    int64_t jobDoneMs;
    int64_t authenticatedMs;
    int64_t titleRequestedMs;
};

class ResourcesLoading : public MetaFlow, public testing::WithParamInterface<ResourcesCase> {};

// STARTUP_RESOURCES_LOADING asks for the title once the job is done, 2000 ms have passed and the sign-in has ended,
// whichever comes last; never before.
TEST_P(ResourcesLoading, TheTitleFollowsTheLastOfJobMinimumTimeAndSignIn) {
    const ResourcesCase& c = GetParam();
    // Cleared before the state is reached, as the fake counts as signed in by default and the
    // sign-in condition would otherwise be met from the start.
    players.authenticated = false;
    toResourcesLoading();
    int64_t requestedAt = -1;
    // One step of 100 ms for each turn. The events of time t are put in place before the update
    // that reaches t, so a condition met at 2500 can be answered by a request at 2500 and not one
    // step later.
    for (int64_t t = 100; t <= 4000 && requestedAt < 0; t += 100) {
        if (t == c.jobDoneMs) meta.finishJob();
        if (t == c.authenticatedMs) players.authenticated = true;
        meta.update(100);
        ASSERT_EQ(meta.getTimeInState(), t);
        if (meta.getNextState() == M::TITLE_SCREEN) requestedAt = t;
    }
    // Stays -1 when no request came within 4000 ms, so a missing request and a request at the
    // wrong time both fail here.
    EXPECT_EQ(requestedAt, c.titleRequestedMs);
    EXPECT_EQ(meta.getTransitionKind(), MenuTransition::kSlideLeft);
    EXPECT_TRUE(meta.getLoadingScreen()->isStopped());
    EXPECT_TRUE(SaveGame::get().getProgression().m_hasSeenLogosOnce);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), M::TITLE_SCREEN);
}

// The expected time is the largest of job, sign-in and 2000: 300 and 2500 give 2500, 2600 and 100
// give 2600, and 300 and 100 leave the minimum of 2000. The names become part of the test names,
// so they keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Times, ResourcesLoading,
    testing::Values(ResourcesCase{"JobAt300SignInAt2500", 300, 2500, 2500}, ResourcesCase{"JobAt2600SignedIn", 2600, 100, 2600},
                    ResourcesCase{"BothEarly", 300, 100, 2000}),
    [](const testing::TestParamInfo<ResourcesCase>& info) { return std::string(info.param.name); });

// One saved situation and the road it must lead to. The version and the tutorial flag go into the
// profile, crashSlot into the extra save; states lists the whole road from the title on, and slot
// is the one selected at its end.
struct RoadCase {
    const char* name;
    int32_t version;
    bool triedTutorial;
    int32_t crashSlot;
    std::vector<uint32_t> states;
    int32_t slot;
};

// The title's layout for the road: its button, caption and copyright as plain faces, in a resource
// folder of the test's own.
class RoadToTheMainMenu : public MetaFlow, public testing::WithParamInterface<RoadCase> {
protected:
    // Runs after the fixture has built the meta state but before any menu exists, so the menus
    // made later by the resources job find this layout.
    void SetUp() override {
        m_savedRoot = Kesto::FileMgr::getRoot();
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        m_folder = std::string(binary ? binary : "/tmp") + "/test-data/meta/road_title/";
        std::filesystem::create_directories(m_folder + "gfx");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the repository below reads it.
        std::ofstream(m_folder + "gfx/sprites.xml") << R"(<DrawableRep><drawables>
            <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="200" clipHeight="100" anchorX="100" anchorY="50"/>
            <ELEMENT name="MainTitleMenu" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="face" name="pressToPlayButton"/><ELEMENT ref="face" name="Play_label"/>
                <ELEMENT ref="face" name="Copyright_label"/></elements></ELEMENT>
            <ELEMENT name="COOP_UI_txt__bun" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="face" name="label"/></elements></ELEMENT>
        </drawables></DrawableRep>)";
        // The repository is given a folder relative to the root, so the root has to be switched
        // first.
        Kesto::FileMgr::setRoot(m_folder.c_str());
        m_repository = std::make_unique<Kesto::DrawableRepository>("gfx", "sprites.xml", Kesto::DrawableRepository::kModeXml);
    }
    void TearDown() override {
        // Has to be done by hand here: the repository is a member of the derived fixture and would
        // be destroyed before the meta state in the base, leaving the menus with layouts that are
        // gone.
        meta.unload(); // the menus go before their layouts
        EXPECT_EQ(NewLeaguePopup::getShared(), nullptr) << "the league popup goes with the menus";
        m_repository.reset();
        Kesto::FileMgr::setRoot(m_savedRoot.c_str());
    }

    std::string m_savedRoot, m_folder;
    std::unique_ptr<Kesto::DrawableRepository> m_repository;
};

TEST_P(RoadToTheMainMenu, TitleThenSaveSlotsThenTheMainMenuOfTheProfile) {
    const RoadCase& c = GetParam();
    // The same profile is written to every slot, so the road depends on the profile alone,
    // whichever slot ends up selected.
    SaveProgressionData profile;
    profile.m_version = c.version;
    profile.m_hasTriedOutTutorial = c.triedTutorial;
    for (int32_t slot = 1; slot <= SaveGame::kSlotCount; ++slot)
        SaveProgressionData::writeLocal(profile, SaveGame::namesOfSlot(slot).progression.c_str());
    SaveExtra extra;
    extra.m_lastSaveSlotUsedBeforeACrash = c.crashSlot;
    // Both kinds of save are in the store before toTitle, which loads and starts the meta state.
    SaveExtra::writeLocal(extra, SaveExtra::kFileName);
    toTitle();
    EXPECT_EQ(settle(), std::vector<uint32_t>{M::TITLE_SCREEN}) << "the title waits for its press";
    pressTitle();
    meta.update(16); // the rule asks
    meta.update(16); // the state changes
    EXPECT_EQ(meta.getCurrentState(), M::SAVESLOTS_SCREEN);
    EXPECT_EQ(meta.getTransitionKind(), MenuTransition::kSlideLeft);
    // The title is put in by hand because settle starts its list with the state current at its
    // call, which by now is the save slots.
    std::vector<uint32_t> road{M::TITLE_SCREEN};
    for (uint32_t state : settle(true)) road.push_back(state);

    EXPECT_EQ(road, c.states);
    // The main menu takes the one league popup as it starts; it lives until the meta state unloads.
    const bool mainMenu = std::find(road.begin(), road.end(), uint32_t{M::MAIN_MENU_SCREEN}) != road.end();
    // Checked both ways: the roads that end in the tutorial's menu never enter the main menu and
    // must not have made the popup.
    EXPECT_EQ(NewLeaguePopup::getShared() != nullptr, mainMenu);
    EXPECT_EQ(SaveGame::get().getCurrentSlot(), c.slot);
    // The selected slot is noted in the extra save while it is in use, replacing the value the
    // case began with: 257 becomes 1, and 0 becomes 1 as well.
    EXPECT_EQ(SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash, c.slot);
    // Holds for the version 8 profiles too, so their way through WHATS_NEW has to bring the
    // profile up to date; otherwise the pages would be due again.
    EXPECT_FALSE(SaveGame::get().getProgression().isOutdated());
    EXPECT_NE(store.files["saveExtra.xml"].find("m_lastSaveSlotUsedBeforeACrash=\"" + std::to_string(c.slot) + "\""),
              std::string::npos);
}

// Version 8 adds WHATS_NEW to the road, and the tutorial flag picks the menu after it. The
// simulated player always chooses card 1, yet CrashSlotKept ends on slot 3, since a valid crash
// slot goes before the cards. The value 257 is no slot, so that case takes the ordinary road and
// ends on slot 1.
INSTANTIATE_TEST_SUITE_P(
    Profiles, RoadToTheMainMenu,
    testing::Values(RoadCase{"FreshProfile", 9, false, 0, {M::TITLE_SCREEN, M::SAVESLOTS_SCREEN, M::MAIN_MENU_TUTORIAL_SCREEN, M::LEVEL_LOADING}, 1},
                    RoadCase{"TriedTheTutorial", 9, true, 0, {M::TITLE_SCREEN, M::SAVESLOTS_SCREEN, M::MAIN_MENU_SCREEN, M::GAME_SETUP_COUCH}, 1},
                    RoadCase{"OutdatedProfile", 8, false, 0, {M::TITLE_SCREEN, M::SAVESLOTS_SCREEN, M::WHATS_NEW, M::MAIN_MENU_TUTORIAL_SCREEN, M::LEVEL_LOADING}, 1},
                    RoadCase{"OutdatedTriedTheTutorial", 8, true, 0, {M::TITLE_SCREEN, M::SAVESLOTS_SCREEN, M::WHATS_NEW, M::MAIN_MENU_SCREEN, M::GAME_SETUP_COUCH}, 1},
                    RoadCase{"CrashSlotKept", 9, false, 3, {M::TITLE_SCREEN, M::SAVESLOTS_SCREEN, M::MAIN_MENU_TUTORIAL_SCREEN, M::LEVEL_LOADING}, 3},
                    RoadCase{"CrashSlotOutOfRange", 9, false, 257, {M::TITLE_SCREEN, M::SAVESLOTS_SCREEN, M::MAIN_MENU_TUTORIAL_SCREEN, M::LEVEL_LOADING}, 1}),
    [](const testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

TEST_F(MetaFlow, TheCrashSlotIsSelectedWithoutShowingTheSaveSlots) {
    // Only the extra save is written, no profile. The test never chooses a card, so slot 2 can
    // come from this value alone.
    SaveExtra extra;
    extra.m_lastSaveSlotUsedBeforeACrash = 2;
    SaveExtra::writeLocal(extra, SaveExtra::kFileName);
    toTitle();
    for (int frame = 0; frame < 600 && meta.getCurrentState() != M::SAVESLOTS_SCREEN; ++frame) {
        // The title's press, set as its button sets it.
        if (meta.getCurrentState() == M::TITLE_SCREEN)
            if (MetaMenu* title = meta.getMenu(M::kTitleMenu)) title->m_startRequested = true;
        // The flag may be set again in several frames while the title lasts; the loop ends as soon
        // as the save slots are current, or after 600 frames.
        meta.update(16);
    }
    ASSERT_EQ(meta.getCurrentState(), M::SAVESLOTS_SCREEN);
    // Once the slide from the title is over, the state's rule runs: slot 2 is selected and the next
    // state asked, the cards never shown.
    for (int frame = 0; frame < 120 && meta.getNextState() != uint32_t{M::MAIN_MENU_TUTORIAL_SCREEN}; ++frame) {
        // Looked at before each update, so a card shown for a single frame during the slide or the
        // wait is caught as well, which a check at the end would miss.
        EXPECT_FALSE(static_cast<SaveSlotsMenu*>(meta.getMenu(M::kSaveSlotsMenu))->isShowingCards());
        meta.update(16);
    }
    EXPECT_EQ(SaveGame::get().getCurrentSlot(), 2);
    EXPECT_EQ(meta.getNextState(), uint32_t{M::MAIN_MENU_TUTORIAL_SCREEN});
    EXPECT_FALSE(static_cast<SaveSlotsMenu*>(meta.getMenu(M::kSaveSlotsMenu))->isShowingCards());
}

// Asks for a state from the entry actions of another.
class RequestingMeta : public MetaStateMgr {
public:
    // The state whose entry triggers the request, and the state then asked for. With both at 0 the
    // class adds nothing to the entry of a real state.
    uint32_t requestOn = 0;
    uint32_t request = 0;

protected:
    // The base runs first, so this request comes last and is not replaced by one from the base's
    // own entry actions.
    void runEntryActions(uint32_t state) override {
        MetaStateMgr::runEntryActions(state);
        if (state == requestOn) setNextState(request);
    }
};

TEST_F(MetaFlow, ARequestFromAnEntryActionWaitsForTheNextFrame) {
    // A second meta state beside the fixture's. It is neither loaded nor started; setMetaState
    // puts it straight into a state, and only its own fields are checked.
    RequestingMeta requesting;
    requesting.requestOn = M::OPTIONS;
    requesting.request = M::CREDITS;
    requesting.setMetaState(M::MAIN_MENU_SCREEN);
    requesting.setNextState(M::OPTIONS);
    requesting.update(16);
    EXPECT_EQ(requesting.getCurrentState(), M::OPTIONS);
    // The frame that enters OPTIONS must leave the new request standing: it neither follows it at
    // once nor overwrites it with the state just entered. The next update then enters CREDITS.
    EXPECT_EQ(requesting.getNextState(), M::CREDITS);
    requesting.update(16);
    EXPECT_EQ(requesting.getCurrentState(), M::CREDITS);
}

TEST_F(MetaFlow, OfTwoRequestsInOneFrameTheLastWins) {
    meta.setMetaState(M::MAIN_MENU_SCREEN);
    meta.setNextState(M::OPTIONS);
    // Replaces the request above; requests are not queued, so OPTIONS is never entered.
    meta.setNextState(M::CREDITS);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), M::CREDITS);
    EXPECT_EQ(meta.getFrameCount(), 1);
}

// Whether the developer menu is configured, and whether the key is then expected to freeze the
// meta state.
struct FreezeCase {
    const char* name;
    bool devMenu;
    bool freezes;
};

class FreezeKey : public MetaFlow, public testing::WithParamInterface<FreezeCase> {
protected:
    // The scripted value stays in place until it is cleared, so a further input update reports the
    // key as held, not as pressed again.
    void pressFreeze() {
        input.next[{Kesto::InputDevice::kKeyboard, M::kFreezeKey}] = 1.0f;
        input.update(16);
    }
    // Needed between two presses: without a frame in which the key is up, the next pressFreeze
    // would only go on holding it.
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
    meta.setMetaState(M::MAIN_MENU_SCREEN);
    meta.setGameClock(1000);
    pressFreeze();
    meta.update(16);
    EXPECT_EQ(meta.isFrozen(), c.freezes);
    input.update(16);
    meta.update(16); // the key is held: no second toggle
    EXPECT_EQ(meta.isFrozen(), c.freezes);
    releaseKeys();
    // The request is made while the meta state may be frozen. If it is, the request must not be
    // carried out by the next update.
    meta.setNextState(M::OPTIONS);
    EXPECT_EQ(meta.update(100), -1);
    EXPECT_EQ(meta.getCurrentState(), c.freezes ? M::MAIN_MENU_SCREEN : M::OPTIONS);
    // Three updates have run since the clock was set: 1000 + 16 + 16 + 100 = 1132. When frozen it
    // is still exactly 1000, so even the frame that saw the key press does not advance it.
    EXPECT_EQ(meta.getGameClock(), c.freezes ? 1000 : 1132);
    pressFreeze();
    // With the developer menu this second press frees the meta state; without it there was nothing
    // to free, so both cases expect the same.
    meta.update(16);
    EXPECT_FALSE(meta.isFrozen());
}

INSTANTIATE_TEST_SUITE_P(Config, FreezeKey,
                         testing::Values(FreezeCase{"DeveloperMenu", true, true}, FreezeCase{"Players", false, false}),
                         [](const testing::TestParamInfo<FreezeCase>& info) { return std::string(info.param.name); });

// The state expected after the key press: the control panel with the developer menu, otherwise the
// main menu unchanged.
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
    meta.setMetaState(M::MAIN_MENU_SCREEN);
    meta.setGameClock(1234);
    input.next[{Kesto::InputDevice::kKeyboard, M::kDevStartKey}] = 1.0f;
    input.update(16);
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), c.state);
    // The next state has to match the current one as well, or the following frame would leave the
    // panel again.
    EXPECT_EQ(meta.getNextState(), c.state);
    EXPECT_EQ(meta.isDevStartDone(), c.devMenu);
    if (c.devMenu) {
        // The seed is the game clock after this frame's step: 1234 + 16 = 1250.
        EXPECT_EQ(meta.getMatchSeed(), 1250u);
        EXPECT_EQ(UserData::get().m_online.m_serverAdress, "10.0.0.7");
        EXPECT_EQ(UserData::get().m_online.m_serverPort, 4000);
    }
    // The fixture's destructor restores only the developer menu flag, so the server settings and
    // the user data are put back here for the tests that follow.
    getConfig().MainServerAddress.clear();
    getConfig().MainServerPort = 0;
    UserData::get().reset();
}

INSTANTIATE_TEST_SUITE_P(Config, DeveloperStart,
                         testing::Values(DevStartCase{"DeveloperMenu", true, M::DEV_CONTROL_PANEL}, DevStartCase{"Players", false, M::MAIN_MENU_SCREEN}),
                         [](const testing::TestParamInfo<DevStartCase>& info) { return std::string(info.param.name); });

// With the developer menu the end of the start-up loading opens the control panel instead of the
// title: DEV_CONTROL_PANEL starts without entry actions and takes the configured server.
TEST_F(MetaFlow, TheDeveloperMenuEndsTheStartupLoadingInTheControlPanel) {
    getConfig().useDevMenu = true;
    getConfig().MainServerAddress = "10.0.0.9";
    getConfig().MainServerPort = 4100;
    toResourcesLoading();
    // The player is signed in by default, so the loading ends after its minimum time, just as on
    // the way to the title.
    meta.finishJob();
    while (meta.getCurrentState() == M::STARTUP_RESOURCES_LOADING && meta.getTimeInState() < 5000) meta.update(100);
    EXPECT_EQ(meta.getCurrentState(), M::DEV_CONTROL_PANEL);
    EXPECT_EQ(meta.getNextState(), M::DEV_CONTROL_PANEL);
    // Far more than one frame has run since the start, so the count does not run on from there; it
    // begins again on the way into the panel.
    EXPECT_EQ(meta.getFrameCount(), 1);
    EXPECT_TRUE(meta.isDevStartDone());
    EXPECT_EQ(UserData::get().m_online.m_serverAdress, "10.0.0.9");
    EXPECT_EQ(UserData::get().m_online.m_serverPort, 4100);
    // One more frame shows that the panel stays and that no late request for the title is waiting.
    meta.update(16);
    EXPECT_EQ(meta.getCurrentState(), M::DEV_CONTROL_PANEL);
    getConfig().MainServerAddress.clear();
    getConfig().MainServerPort = 0;
    UserData::get().reset();
}

// The current and the next state are separate fields because the bounds depend on both: a frame
// that is about to enter state 1 is treated like one already in it.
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
    // 77 is a marker that differs from both 150 and 200. If it is still there after the update,
    // the meta state has left the bounds alone.
    app.setFrameTimeBounds(16, 77);
    UserData::get().m_online.online = c.online ? 1 : 0;
    meta.setMetaState(static_cast<int32_t>(c.current));
    meta.setNextState(c.next);
    meta.update(16);
    EXPECT_EQ(app.getMaxFrameStep(), c.maximum);
    // Only the upper bound is ever changed; the lower one must stay as set above.
    EXPECT_EQ(app.getMinFrameTime(), 16);
}

// 200 needs both an online game and a state of play, joining or initialising a room. Either one
// alone gives 150, as MainMenuOnline and JoiningRoomOffline show. State 1 keeps the 77, as the
// current state and as the next.
INSTANTIATE_TEST_SUITE_P(
    States, FrameBounds,
    testing::Values(BoundsCase{"MainMenuOffline", M::MAIN_MENU_SCREEN, M::MAIN_MENU_SCREEN, false, 150}, BoundsCase{"MainMenuOnline", M::MAIN_MENU_SCREEN, M::MAIN_MENU_SCREEN, true, 150},
                    BoundsCase{"SoloOffline", M::PLAYING_SOLO, M::PLAYING_SOLO, false, 150}, BoundsCase{"SoloOnline", M::PLAYING_SOLO, M::PLAYING_SOLO, true, 200},
                    BoundsCase{"MultiOnline", M::PLAYING_MULTI, M::PLAYING_MULTI, true, 200}, BoundsCase{"EmergencySoloOnline", M::PLAYING_EMERGENCY_SOLO, M::PLAYING_EMERGENCY_SOLO, true, 200},
                    BoundsCase{"JoiningRoomOnline", M::JOINING_ROOM, M::JOINING_ROOM, true, 200}, BoundsCase{"InitializingRoomOnline", M::INITIALIZING_ROOM, M::INITIALIZING_ROOM, true, 200},
                    BoundsCase{"JoiningRoomOffline", M::JOINING_ROOM, M::JOINING_ROOM, false, 150}, BoundsCase{"InStateOne", M::STARTUP_MUSIC_LOADING, M::STARTUP_MUSIC_LOADING, true, 77},
                    BoundsCase{"IntoStateOne", M::MAIN_MENU_SCREEN, M::STARTUP_MUSIC_LOADING, false, 77}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST(MetaStateMasks, OnlySoloMultiAndEmergencySoloArePlaying) {
    // Starts at 0 and ends one past the last state, so the values just outside the range are
    // checked as well and must not count as playing.
    for (int32_t state = 0; state <= M::kStateCount + 1; ++state) {
        EXPECT_EQ(M::isPlaying(state),
                  state == M::PLAYING_SOLO || state == M::PLAYING_MULTI || state == M::PLAYING_EMERGENCY_SOLO)
            << state;
    }
}

TEST(MetaStateMasks, SavingIsUnsafeInStartupSaveSlotsAndTitle) {
    // Covers the real states 1 to kStateCount; what the mask says outside that range is not fixed
    // here.
    for (int32_t state = 1; state <= M::kStateCount; ++state) {
        const bool unsafe = state == M::STARTUP_MUSIC_LOADING || state == M::STARTUP_LOGOS || state == M::STARTUP_RESOURCES_LOADING || state == M::SAVESLOTS_SCREEN || state == M::TITLE_SCREEN;
        EXPECT_EQ(M::isSafeToSave(state), !unsafe) << state;
    }
}

TEST(MetaStateNames, StatesAreNamedAndShowTheirViews) {
    EXPECT_STREQ(M::getStateName(M::WHATS_NEW), "WHATS_NEW");
    EXPECT_STREQ(M::getStateName(M::MAIN_MENU_TUTORIAL_SCREEN), "MAIN_MENU_TUTORIAL_SCREEN");
    EXPECT_STREQ(M::getStateName(M::SAVESLOTS_SCREEN), "SAVESLOTS_SCREEN");
    EXPECT_STREQ(M::getStateName(M::TITLE_SCREEN), "TITLE_SCREEN");
    EXPECT_STREQ(M::getStateName(M::LEARN_END_POPUP), "LEARN_END_POPUP");
    // Outside the range the name is an empty string, not a null pointer, so callers can print it
    // without a check.
    EXPECT_STREQ(M::getStateName(0), "");
    EXPECT_STREQ(M::getStateName(M::kStateCount + 1), "");
    EXPECT_EQ(M::getStateView(M::DEV_CONTROL_PANEL), M::kNoMenu);
    EXPECT_EQ(M::getStateView(M::JOINING_ROOM), M::kConnectionScreen);
    EXPECT_EQ(M::getStateView(M::PLAYING_SOLO), M::kNoMenu);
}

// Every state belongs to one group, whose source file holds its entry actions and its rule.
TEST(MetaStateGroups, EveryStateHasOneGroup) {
    EXPECT_EQ(M::getStateGroup(0), M::StateGroup::kNone);
    EXPECT_EQ(M::getStateGroup(M::kStateCount + 1), M::StateGroup::kNone);
    // A state added without a group fails here by its number. The samples below then fix the group
    // for two states of each kind.
    for (int32_t state = 1; state <= M::kStateCount; ++state) EXPECT_NE(M::getStateGroup(state), M::StateGroup::kNone) << state;
    const std::pair<int32_t, M::StateGroup> samples[] = {
        {M::STARTUP_RESOURCES_LOADING, M::StateGroup::kLoading},
        {M::CHANGING_LEVEL, M::StateGroup::kLoading},
        {M::MAIN_MENU_SCREEN, M::StateGroup::kFrontEnd},
        {M::SKIN_CHOICE, M::StateGroup::kFrontEnd},
        {M::JOINING_ROOM, M::StateGroup::kOnline},
        {M::GAME_SETUP_BATTLE_ARENA, M::StateGroup::kOnline},
        {M::PLAYING_MULTI, M::StateGroup::kGame},
        {M::LEAVING_GAME, M::StateGroup::kGame},
    };
    for (const auto& [state, group] : samples) EXPECT_EQ(M::getStateGroup(state), group) << M::getStateName(state);
}

// The state in which the application is paused, and whether a save is expected there.
struct PauseCase {
    const char* name;
    int32_t state;
    bool saves;
};

class PauseSaving : public MetaFlow, public testing::WithParamInterface<PauseCase> {};

TEST_P(PauseSaving, GoingToTheBackgroundSavesStampedWhereSafe) {
    const PauseCase& c = GetParam();
    meta.setMetaState(c.state);
    // Play time not yet counted into the total. It gives the stamped save something to move, so
    // the test can tell that the save was stamped and not only written.
    SaveGame::get().getProgression().m_unsavedTimePlayedInMilliSeconds = 40;
    meta.onPause();
    // An unsafe state must write nothing at all, so the settings file is missing and the play time
    // below stays at 0; in the main menu the 40 ms arrive in the total.
    EXPECT_EQ(store.has("saveSettings.xml"), c.saves);
    // A stamped save moves the play time into the total.
    EXPECT_EQ(SaveGame::get().getProgression().m_timePlayedInMilliSeconds, c.saves ? 40u : 0u);
}

INSTANTIATE_TEST_SUITE_P(States, PauseSaving,
                         testing::Values(PauseCase{"SaveSlots", M::SAVESLOTS_SCREEN, false}, PauseCase{"Title", M::TITLE_SCREEN, false},
                                         PauseCase{"MainMenu", M::MAIN_MENU_SCREEN, true}),
                         [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// Frames run the menus with the shared layers; painting shows the menus, or the game in play.
struct FrameCase {
    const char* name;
    int32_t state;
    bool playing;
};

// Stands apart from MetaFlow: it uses a plain meta state without the gated jobs and puts it
// directly into the wanted state, so no start-up road has to run.
class MetaStateFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(MetaStateFrame, RunsTheMenusAlwaysAndTheGameWhilePlaying) {
    const FrameCase& t = GetParam();
    // An offline game: online, PLAYING_MULTI would first ask for the transport.
    UserData::get().m_online.online = 0;
    Log log;
    RecordingView view{"view", &log};
    MetaStateMgr meta;
    // The recorders stand in for the shared layers and must be in place before start. They write
    // into the same log as the view, which makes the order between the three visible.
    meta.setMenuLayers(std::make_unique<RecordingView>("background", &log), std::make_unique<RecordingView>("foreground", &log));
    meta.start();
    // A cut puts the view in place at once; with a sliding transition the view would not yet stand
    // alone in the frame under test.
    meta.getMenuViewMgr().setTransitionKind(MenuViewMgr::kCut);
    meta.getMenuViewMgr().show(&view);
    meta.setMetaState(t.state);
    // Drops whatever the setup has logged, so that the comparison below sees exactly one frame.
    log.clear();
    const int64_t playTime = KestoTest::gameEngineOf(meta.getGameViewMgr()).getPlayTime();
    meta.update(16);
    // The same in every case: the menus are run in play too, background first, then foreground,
    // then the view.
    EXPECT_EQ(log, (Log{"background execute", "foreground execute", "view execute"}));
    // Compared as a difference, so the test does not depend on the play time the engine starts
    // with. The whole frame step of 16 ms counts in play, nothing elsewhere.
    EXPECT_EQ(KestoTest::gameEngineOf(meta.getGameViewMgr()).getPlayTime() - playTime, t.playing ? 16 : 0);
    RecordingGraphic graphic(&log);
    meta.paintState(&graphic);
    // Running and painting differ: in play the view was still executed above, but the game is
    // painted in its place.
    EXPECT_EQ(view.paints, t.playing ? 0 : 1);
    // The view belongs to the test, so the view manager has to let go of it before the test ends.
    meta.getMenuViewMgr().setBackgroundElement(nullptr);
}

INSTANTIATE_TEST_SUITE_P(States, MetaStateFrame,
                         testing::Values(FrameCase{"MainMenu", M::MAIN_MENU_SCREEN, false}, FrameCase{"LevelLoading", M::LEVEL_LOADING, false},
                                         FrameCase{"PlayingSolo", M::PLAYING_SOLO, true}, FrameCase{"PlayingMulti", M::PLAYING_MULTI, true},
                                         FrameCase{"EmergencySolo", M::PLAYING_EMERGENCY_SOLO, true}),
                         [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(MetaFlow, StopJoinsTheJobAndRecordsThatNoSlotWasLeftInUse) {
    toResourcesLoading();
    // Pretends that slot 2 is in use, so that the 0 expected after stop is a real change.
    SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash = 2;
    // The gate has to be open before stop: a job still waiting behind it could never be joined.
    meta.finishJob();
    // Made active first, so that finding it inactive afterwards is the work of stop.
    meta.getGameViewMgr().start();
    meta.stop();
    EXPECT_FALSE(M::isJobThreadStarted());
    // 0 stands for no slot, so after an orderly stop the next start shows the cards instead of
    // selecting a slot by itself.
    EXPECT_EQ(SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash, 0);
    EXPECT_FALSE(meta.getGameViewMgr().isActive());
}

} // namespace
