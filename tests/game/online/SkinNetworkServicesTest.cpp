// The weekly gift over the online layer: the network clock's date and week end, the game engine's
// random state and the claimed weekly challenge reaching the achievements.
#include "game/online/SkinNetworkServices.h"

#include "game/online/AchievementManager.h"
#include "game/online/NetworkClock.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/root/GameEngine.h"
#include "platform/GameCenterPlayersDataMgr.h"
#include "support/FakeManagers.h"
#include "support/MemorySaveStores.h"

#include <gtest/gtest.h>

namespace {

// A device clock whose network answer is a Wednesday noon.
class DatedClock : public KestoTest::FakeTimeMgr {
public:
    Kesto::Date dateFromUnixTime(int64_t) override { return Kesto::Date(2027, 3, 17, 12, 0, 0); }
};

class OnlinePlayers : public Kesto::GameCenterPlayersDataMgr {
public:
    bool isOnline() override { return true; }
};

class SkinsOnline : public testing::Test {
protected:
    void SetUp() override {
        SaveGame::get().resetProfiles();
        UserData::get().reset();
        manager.init();
    }
    void TearDown() override {
        UserData::get().reset();
        SaveGame::get().resetProfiles();
    }

    KestoTest::MemoryPersistentMgr store;
    AchievementManager manager;
    DatedClock time;
    OnlinePlayers players;
    NetworkClock clock;
    SkinNetworkServices services{clock};
};

TEST_F(SkinsOnline, TheClockAnswersOnceSynchronisedAndClaimsReachTheAchievements) {
    EXPECT_EQ(&SkinServices::get(), &services);
    EXPECT_FALSE(services.getNetworkDate().isValid());
    EXPECT_EQ(services.secondsUntilWeekEnd(), -1);
    time.setSynchronised(true);
    time.setServerTime(1'800'000'000u);
    clock.update(16);
    ASSERT_TRUE(clock.isSynchronised());
    EXPECT_EQ(services.getNetworkDate(), Kesto::Date(2027, 3, 17, 12, 0, 0));
    // Wednesday noon: four days and twelve hours less a second to Sunday 23:59:59.
    EXPECT_EQ(services.secondsUntilWeekEnd(), 4 * 86400 + 12 * 3600 - 1);

    const int32_t before = SaveGame::get().getProgression().m_weeklyChallengesClaimed;
    services.reportWeeklyChallengeClaimed();
    EXPECT_EQ(SaveGame::get().getProgression().m_weeklyChallengesClaimed, before + 1);
}

TEST(SkinsOnlineServices, DrawWithTheEnginesRandomStateAndRestoreTheDefaults) {
    NetworkClock clock;
    const SkinServices* installed = nullptr;
    {
        SkinNetworkServices services(clock);
        installed = &SkinServices::get();
        EXPECT_EQ(installed, &services);
        uint32_t& own = services.randomState();
        {
            GameEngine engine;
            EXPECT_EQ(&services.randomState(), engine.getRandomState());
        }
        EXPECT_EQ(&services.randomState(), &own);
    }
    EXPECT_NE(&SkinServices::get(), installed);
}

} // namespace
