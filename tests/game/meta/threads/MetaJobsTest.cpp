// The meta state's loading jobs on their worker thread: the resources job's progress and menus,
// the thread's description, a stop in the middle of the menus, the shared handle joined before the
// next job, the order menus are deleted in, and the start-up frames with the real jobs running
// while the main thread keeps updating (the run that ThreadSanitizer watches).

#include "game/meta/MetaStateMgr.h"

#include "game/meta/MetaMenu.h"
#include "game/meta/SaveSlotsMenu.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/world/GameParams.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The creation costs of the 32 menus the resources job makes, in their order.
constexpr int32_t kCosts[] = {734, 620, 0, 620, 10, 12, 12, 0, 12434, 0, 0, 0, 10, 14, 776, 590,
                              3412, 0, 64, 62, 28, 22, 10, 674, 52, 52, 52, 30, 36, 36, 0, 16};

class JobsTest : public testing::Test {
protected:
    JobsTest() {
        SaveGame::get().resetProfiles();
        getConfig().useDevMenu = false;
        UserData::get().m_online.online = 0;
    }
    ~JobsTest() override {
        getConfig().useDevMenu = false;
        UserData::get().m_online.online = 1;
        MetaMenu::setDeletionLog(nullptr);
    }
};

// Records every load progress the jobs give.
struct ProgressRecord {
    std::mutex mutex;
    std::vector<uint32_t> values;
    void add(uint32_t value) {
        std::lock_guard<std::mutex> lock(mutex);
        values.push_back(value);
    }
};

// Runs the start-up frames until the resources job is done; answers whether it was.
bool runIntoResourcesJob(MetaStateMgr& meta) {
    meta.load();
    meta.start();
    for (int frame = 0; frame < 5000; ++frame) {
        meta.update(16);
        if (meta.getCurrentState() == MetaStateMgr::STARTUP_RESOURCES_LOADING && MetaStateMgr::isJobDone(MetaStateMgr::kJobLoadResources)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

struct ResourcesCase {
    const char* name;
    bool devMenu;
};

class ResourcesJob : public JobsTest, public testing::WithParamInterface<ResourcesCase> {};

TEST_P(ResourcesJob, ProgressGrowsByEachMenusShareAndEndsAtAThousand) {
    getConfig().useDevMenu = GetParam().devMenu;
    ProgressRecord progress;
    MetaStateMgr meta;
    meta.setProgressObserver([&](uint32_t value) { progress.add(value); });
    ASSERT_TRUE(runIntoResourcesJob(meta));
    MetaStateMgr::joinJobThread();

    std::vector<uint32_t> expected{0, 170, 246};
    if (!GetParam().devMenu) {
        int32_t sum = 0;
        for (int32_t cost : kCosts) {
            sum += cost;
            const double value = 246.0 + sum / 27.0;
            expected.push_back(value >= 1000.0 ? 1000u : static_cast<uint32_t>(value));
        }
        EXPECT_EQ(sum, 20378) << "shares of 754.74";
    }
    expected.push_back(1000);
    // Entering STARTUP_RESOURCES_LOADING gives 0 on the main thread before the job's own 0.
    std::vector<uint32_t> seen = progress.values;
    ASSERT_FALSE(seen.empty());
    seen.erase(seen.begin());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(meta.getLoadProgress(), 1000u);
    EXPECT_EQ(meta.getMenu(MetaStateMgr::kMainMenu) != nullptr, !GetParam().devMenu);
    EXPECT_EQ(meta.getMenu(MetaStateMgr::kSecretCodeMenu) != nullptr, !GetParam().devMenu);
    EXPECT_EQ(meta.isDevStartDone(), GetParam().devMenu);
}

INSTANTIATE_TEST_SUITE_P(Config, ResourcesJob,
                         testing::Values(ResourcesCase{"Players", false}, ResourcesCase{"DeveloperMenu", true}),
                         [](const testing::TestParamInfo<ResourcesCase>& info) { return std::string(info.param.name); });

// A meta state whose music job notes the thread it runs on and counts its runs.
class ProbeMeta : public MetaStateMgr {
public:
    void jobLoadMusic() override {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        runs.fetch_add(1);
    }
    std::string threadName;
    std::atomic<int> runs{0};
};

TEST_F(JobsTest, JobsRunOnTheNamedWorkerThread) {
    const Kesto::ThreadDesc desc = MetaStateMgr::getJobThreadDesc();
    EXPECT_STREQ(desc.name, "JobMgr::WorkerThread");
    EXPECT_EQ(desc.stackSize, 65536u);
    EXPECT_EQ(desc.priority, 3);
    EXPECT_EQ(desc.policy, SCHED_FIFO);
    ProbeMeta meta;
    meta.start();
    meta.update(16);
    MetaStateMgr::joinJobThread();
    // The system keeps 15 characters of a thread's name.
    EXPECT_EQ(meta.threadName, std::string("JobMgr::WorkerThread").substr(0, 15));
    EXPECT_TRUE(MetaStateMgr::isJobDone(MetaStateMgr::kJobLoadMusic));
}

// Every entry of a job's state starts the job again; the thread of the last one is joined first,
// so the new one runs.
TEST_F(JobsTest, EachEntryRunsTheJobAgainOnAFreshThread) {
    ProbeMeta meta;
    meta.start();
    meta.update(16); // enters 1
    meta.setNextState(MetaStateMgr::STARTUP_LOGOS);
    meta.update(16);
    meta.setNextState(MetaStateMgr::STARTUP_MUSIC_LOADING);
    meta.update(16); // enters 1 again while the first thread may still be joinable
    MetaStateMgr::joinJobThread();
    EXPECT_EQ(meta.runs.load(), 2);
}

TEST_F(JobsTest, AStopBetweenMenusLeavesTheMadeOnesForUnload) {
    std::vector<std::string> deleted;
    {
        ProgressRecord progress;
        MetaStateMgr meta;
        int menusMade = 0;
        meta.setProgressObserver([&](uint32_t value) {
            progress.add(value);
            // Past 246 each value is one more menu: stop after the third.
            if (value > 246 && ++menusMade == 3) meta.requestJobStop();
        });
        meta.load();
        meta.start();
        for (int frame = 0; frame < 5000 && !(meta.getCurrentState() == MetaStateMgr::STARTUP_RESOURCES_LOADING && MetaStateMgr::isJobDone(MetaStateMgr::kJobLoadResources)); ++frame) {
            meta.update(16);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        MetaStateMgr::joinJobThread();
        EXPECT_NE(meta.getMenu(MetaStateMgr::kMainMenu), nullptr);
        EXPECT_NE(meta.getMenu(MetaStateMgr::kMainMenuTutorial), nullptr);
        EXPECT_EQ(meta.getMenu(MetaStateMgr::kPartyHelpMenu), nullptr) << "no menu after the stop";
        EXPECT_LT(meta.getLoadProgress(), 1000u) << "a stopped job does not claim the full bar";
        MetaMenu::setDeletionLog(&deleted);
        meta.stop();
        meta.unload();
        MetaMenu::setDeletionLog(nullptr);
    }
    const std::vector<std::string> expected{"MainMenu", "MainMenuTutorial", "LobbyMenu",
                                            "LogosMenu", "BlackScreen", "NEW_MENU_Loading_set",
                                            "MENU_LoadingWifi_set", "STR_LEARN_INTRO_TITLE", "STR_LEARN_TRIUMPH_TITLE"};
    EXPECT_EQ(deleted, expected);
}

TEST_F(JobsTest, UnloadDeletesEveryMenuInItsOrder) {
    std::vector<std::string> deleted;
    MetaStateMgr meta;
    meta.load();
    meta.createMenus();
    MetaMenu::setDeletionLog(&deleted);
    meta.unload();
    MetaMenu::setDeletionLog(nullptr);
    const std::vector<std::string> expected{
        "MainMenu", "MainMenuTutorial", "LobbyMenu", "PartyHelpMenu", "OptionsMenu", "CreditsMenu", "PrivacyMenu",
        "WhatsNewMenu", "LanguageMenu", "SaveSlotsMenu", "TitleMenu", "AcceptMultiMenu", "GenericErrorMenu", "EulaMenu",
        "TutorialMenu", "ControlsMenu", "BattleArenaSetupMenu", "MedalsLeagueMenu", "OnlineGameSetupMenu",
        "CouchGameSetupMenu", "InGameSettingsMenu", "PowerUpChoiceMenu", "PowerDownChoiceMenu", "GhostsHelpMenu",
        "PowersUpHelpMenu", "LeagueHelpMenu", "LeagueHistoryMenu", "SkinPlayerWeeklyGiftMenu",
        "SkinPlayerWeeklyGiftHelpMenu", "CustomizationMenu", "SkinChoiceMenu", "SecretCodeMenu", "LogosMenu",
        "BlackScreen", "NEW_MENU_Loading_set", "MENU_LoadingWifi_set", "STR_LEARN_INTRO_TITLE",
        "STR_LEARN_TRIUMPH_TITLE"};
    EXPECT_EQ(deleted, expected);
    EXPECT_EQ(meta.getMenu(MetaStateMgr::kMainMenu), nullptr);
}

// The real start-up: both jobs on their thread while the main thread runs frames, up to the main
// menu of a fresh profile (the title's press set as its button sets it, card 1 chosen on the save slots).
TEST_F(JobsTest, StartupFramesReachTheMainMenuWhileTheJobsRun) {
    MetaStateMgr meta;
    meta.load();
    meta.start();
    std::vector<uint32_t> entered;
    for (int frame = 0; frame < 20000 && meta.getCurrentState() != MetaStateMgr::MAIN_MENU_TUTORIAL_SCREEN; ++frame) {
        if (meta.getCurrentState() == MetaStateMgr::TITLE_SCREEN)
            if (MetaMenu* title = meta.getMenu(MetaStateMgr::kTitleMenu)) title->m_startRequested = true;
        if (meta.getCurrentState() == MetaStateMgr::SAVESLOTS_SCREEN)
            static_cast<SaveSlotsMenu*>(meta.getMenu(MetaStateMgr::kSaveSlotsMenu))->chooseSlot(1);
        meta.update(16);
        if (entered.empty() || entered.back() != meta.getCurrentState()) entered.push_back(meta.getCurrentState());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(entered, (std::vector<uint32_t>{1, 3, 4, 20, 19, 10}));
    EXPECT_TRUE(meta.isMusicLoaded());
    meta.stop();
    meta.unload();
}

} // namespace
