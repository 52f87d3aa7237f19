/*
 * Exercises the behaviour the service managers keep in their base classes, with the platform calls
 * stubbed out. Listener events go as strings into one shared vector, so a single comparison checks
 * both who was told and in what order. The managers publish themselves through a static
 * getSingleton, so scopes matter here: a manager left alive at the end of its test could upset a
 * null check in a later one. The last test finds classes by hashed name and makes and destroys an
 * object through each descriptor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/AchievementsMgr.h"
#include "engine/services/LeaderBoardRecords.h"
#include "engine/services/LocalNotificationMgr.h"
#include "engine/services/PlayersDataMgr.h"

using namespace Kesto;

namespace {

// A players-data manager with the platform's abstract parts filled in and a call log.
class TestPlayersDataMgr : public PlayersDataMgr {
public:
    bool readCloudData(const char*, uint8_t**, uint32_t*) override { return false; }
    bool writeCloudData(const char*, const uint8_t*, uint32_t) override { return false; }
    void reportAchievement(const char*, float) override {}
    void showPlayerUi(int32_t) override {}
    void showAccessPoint() override {}
    void hideAccessPoint() override {}
    bool isAccessPointAvailable() override { return false; }
    bool isPresentingAccessPoint() override { return false; }
    void triggerAccessPoint() override {}
    AARectangle getAccessPointFrame() override { return AARectangle(0, 0, 0, 0); }
    Vector2 getPresentingViewSize() override { return {}; }
    // Writes into the listeners' log to show where the clearing falls among the callbacks. The
    // pointer is not checked, so log must be set before a call leads here; BaseAnswersAndSingleton
    // leaves it null and makes no such call.
    void clearLeaderboardRequests() override { log->push_back("clear"); }

    std::vector<std::string>* log = nullptr;
};

class Recorder : public PlayersDataListener, public PlayersConnectionListener {
public:
    // The log is borrowed and must outlive the recorder; two recorders share one vector, which is
    // what makes their relative order visible.
    Recorder(const char* name, std::vector<std::string>* log) : m_name(name), m_log(log) {}
    void onDataReady(const char* container) override { m_log->push_back(m_name + ":ready:" + container); }
    void onPlayerChanged() override { m_log->push_back(m_name + ":changed"); }
    void onPlayerConnected(Player* player) override { m_log->push_back(m_name + ":connected:" + player->name); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

TEST(PlayersDataMgrTest, ListenersAreToldInRegistrationOrder) {
    std::vector<std::string> log;
    TestPlayersDataMgr mgr;
    mgr.log = &log;
    mgr.notifyDataReady("Save"); // nobody listens: nothing happens
    EXPECT_TRUE(log.empty());

    Recorder first("a", &log), second("b", &log);
    mgr.addDataListener(&first);
    mgr.addDataListener(&second);
    mgr.addDataListener(&first); // once only
    // Only the second recorder listens for connections, so no "a:connected" may appear although
    // both receive the data events.
    mgr.addConnectionListener(&second);
    mgr.notifyDataReady("Save");
    mgr.notifyPlayerChanged();
    Player player;
    mgr.notifyPlayerConnected(&player);
    // "clear" comes last: the connection listeners hear of the new player before the leaderboard
    // requests are cleared.
    EXPECT_EQ(log, (std::vector<std::string>{"a:ready:Save", "b:ready:Save", "a:changed", "b:changed",
                                             "b:connected:Player", "clear"}));
    log.clear();
    // One removal is enough although the listener was added twice, because the second add stored
    // nothing.
    mgr.removeDataListener(&first);
    mgr.notifyPlayerChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"b:changed"}));
}

TEST(PlayersDataMgrTest, BaseAnswersAndSingleton) {
    {
        TestPlayersDataMgr mgr;
        EXPECT_EQ(PlayersDataMgr::getSingleton(), &mgr);
        EXPECT_EQ(mgr.getLocalPlayer(), nullptr);
        EXPECT_TRUE(mgr.isOnline());
        EXPECT_TRUE(mgr.canShowPlayerUi());
        EXPECT_FALSE(mgr.takeCloudAccountChange());
        EXPECT_FALSE(mgr.areLeaderboardScoresFetched("grp.WeeklyBattleArena"));
        // -1 stands for "no result to take" on a board that was never requested.
        EXPECT_EQ(mgr.takeLeaderboardScoresResult("grp.WeeklyBattleArena"), -1);
    }
    EXPECT_EQ(PlayersDataMgr::getSingleton(), nullptr);
}

TEST(LocalNotificationMgrTest, BaseNeitherSchedulesNorAsks) {
    LocalNotificationMgr first;
    {
        // Constructing a second manager while the first lives moves the published pointer to the
        // newer one.
        LocalNotificationMgr second;
        EXPECT_EQ(LocalNotificationMgr::getSingleton(), &second);
        second.addNotification("gift", "Weekly gift", "Your gift is waiting", 60.0);
        EXPECT_FALSE(second.isAuthorized());
        EXPECT_FALSE(second.isDenied());
    }
    // The first manager is still alive here: destroying the published one leaves null and does not
    // fall back to an earlier one.
    EXPECT_EQ(LocalNotificationMgr::getSingleton(), nullptr);
}

// Publication follows the latest manager; destroying a replaced one leaves the newer in place.
TEST(AchievementsMgrTest, TheLatestManagerIsPublishedUntilItGoes) {
    struct Platform : AchievementsMgr {
        void unlockAchievement(int32_t) override {}
    };
    EXPECT_EQ(AchievementsMgr::getSingleton(), nullptr);
    // On the heap so that it can be destroyed before the newer manager, an order that nested
    // scopes cannot give.
    auto* first = new Platform;
    EXPECT_FALSE(first->areAllAchieved()); // the base never reports every achievement reached
    {
        Platform second;
        EXPECT_EQ(AchievementsMgr::getSingleton(), &second);
        // The destructor must clear the published pointer only when it points to the object being
        // destroyed; clearing it regardless would lose the second manager here.
        delete first;
        EXPECT_EQ(AchievementsMgr::getSingleton(), &second);
    }
    EXPECT_EQ(AchievementsMgr::getSingleton(), nullptr);
}

TEST(LeaderBoardRecordsTest, DefaultSetCreatesThemByName) {
    for (const char* name : {"Kesto::Player", "Kesto::LeaderBoardScore", "Kesto::LocalLeaderBoard",
                             "Kesto::LocalScoresData"}) {
        const uint32_t hash = HashedName(name).value;
        const Reflective::ClassDesc* desc = ClassesSet::staticDefault().findClass(hash);
        ASSERT_NE(desc, nullptr) << name;
        Reflective* made = desc->create();
        EXPECT_NE(made, nullptr) << name;
        // Given back through the descriptor that made it, so creation and destruction stay paired.
        desc->destroy(made);
    }
}

} // namespace
