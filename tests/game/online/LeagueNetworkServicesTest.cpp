// The league over the online layer: its daily bonus reads the network clock's date, its promotions
// go to the achievement manager.
#include "game/online/LeagueNetworkServices.h"

#include "game/online/AchievementManager.h"
#include "game/online/NetworkClock.h"
#include "game/playerdata/League.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/world/MatchServices.h"
#include "platform/GameCenterPlayersDataMgr.h"
#include "support/FakeManagers.h"
#include "support/MemorySaveStores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Match : public MatchServices {
public:
    int32_t getGameMode() override { return kModeBattle; }
    bool isOnlineGame() override { return false; }
    int32_t getGameKind() override { return UserData::kKindCouch; }
    int32_t getGameDurationTimer() override { return 0; }
};

// Records the achievements reported, by index.
class Recording : public AchievementManager {
public:
    void report(const std::string& identifier) override {
        for (int32_t i = 0; i < kAchievementCount; ++i)
            if (identifier == std::string(kIdentifierPrefix) + getAchievementName(i)) reports.push_back(i);
        AchievementManager::report(identifier);
    }
    std::vector<int32_t> reports;
};

// A device clock whose network answer is the date the test sets.
class DatedClock : public KestoTest::FakeTimeMgr {
public:
    Kesto::Date dateFromUnixTime(int64_t) override { return date; }
    Kesto::Date getLocalDate() override { return Kesto::Date(1999, 1, 1); }
    Kesto::Date date{2027, 3, 14, 10, 30, 0};
};

class OnlinePlayers : public Kesto::GameCenterPlayersDataMgr {
public:
    bool isOnline() override { return true; }
};

class LeagueOnline : public testing::Test {
protected:
    void SetUp() override {
        MatchServices::install(&match);
        SaveGame::get().resetProfiles();
        UserData::get().reset();
        manager.init();
    }
    void TearDown() override {
        MatchServices::install(nullptr);
        UserData::get().reset();
        SaveGame::get().resetProfiles();
    }
    // The clock takes the fetched time on the next frame.
    void synchronise() {
        time.setSynchronised(true);
        time.setServerTime(1'800'000'000u);
        clock.update(16);
        ASSERT_TRUE(clock.isSynchronised());
    }

    KestoTest::MemoryPersistentMgr store;
    Match match;
    Recording manager;
    DatedClock time;
    OnlinePlayers players;
    NetworkClock clock;
    LeagueNetworkServices services{clock};
};

TEST_F(LeagueOnline, ThePromotionOfAVictoryReachesTheAchievements) {
    EXPECT_EQ(&LeagueServices::get(), &services);
    League league;
    league.addVictories(12); // SILVER 1
    EXPECT_TRUE(manager.reports.empty());
    for (int i = 0; i < 7; ++i) league.addVictory();
    EXPECT_EQ(league.m_ranking, LeagueRanking(LeagueRanking::SILVER, 2));
    EXPECT_EQ(manager.reports, (std::vector<int32_t>{42, 43, 44, 45}));
}

TEST_F(LeagueOnline, UnsynchronisedTheDateIsUnknownAndTheBonusIsNotStamped) {
    EXPECT_FALSE(clock.isSynchronised());
    EXPECT_TRUE(League::isUnset(services.getNetworkDate()));
    League league;
    for (int i = 0; i < 3; ++i) league.countDailyBonusGame();
    EXPECT_EQ(league.m_totalVictories, 1u);
    EXPECT_TRUE(League::isUnset(league.m_lastCompletedDailyBonus));
}

TEST_F(LeagueOnline, SynchronisedTheBonusIsStampedWithTheNetworkDate) {
    synchronise();
    League league;
    for (int i = 0; i < 3; ++i) league.countDailyBonusGame();
    EXPECT_EQ(league.m_totalVictories, 1u);
    EXPECT_EQ(league.m_lastCompletedDailyBonus, Kesto::Date(2027, 3, 14, 10, 30, 0));
    time.date = Kesto::Date(2027, 3, 15, 8, 0, 0);
    league.countDailyBonusGame();
    EXPECT_EQ(league.m_currentDailyBonusGamesNumber, 1u);
}

TEST(LeagueOnlineServices, RestoreTheDefaultsWhenTheyGo) {
    NetworkClock clock;
    {
        LeagueNetworkServices services(clock);
        EXPECT_EQ(&LeagueServices::get(), &services);
    }
    EXPECT_TRUE(League::isUnset(LeagueServices::get().getNetworkDate()));
}

} // namespace
