#include "game/online/NTPDateSynchronizer.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

namespace {

class ScriptedSynchronizer : public NTPDateSynchronizer {
public:
    bool succeed = false;
    bool sawUnsynchronised = false;

protected:
    bool fetch(uint32_t& seconds, std::string& error) override {
        sawUnsynchronised = !getTimeMgr()->isSynchronised();
        if (!succeed) {
            error = "unreachable";
            return false;
        }
        seconds = 1'700'000'000u;
        return true;
    }
};

TEST(NTPDateSynchronizer, StoresTheTimeOnlyOnSuccessAndAlwaysEndsSynchronised) {
    KestoTest::FakeTimeMgr time;
    ScriptedSynchronizer sync;
    sync.synchronise(); // no time manager: nothing happens
    EXPECT_FALSE(sync.sawUnsynchronised);

    sync.setTimeMgr(&time);
    testing::internal::CaptureStdout();
    sync.synchronise();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error! unreachable\n");
    EXPECT_TRUE(sync.sawUnsynchronised);
    EXPECT_TRUE(time.isSynchronised());
    EXPECT_EQ(time.getServerTime(), 0u);
    EXPECT_EQ(time.getServerTimeState(), Kesto::TimeMgr::ServerTimeState::Failed);

    sync.succeed = true;
    testing::internal::CaptureStdout();
    sync.synchronise();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fetch success: Now : 1700000000\n");
    EXPECT_EQ(time.getServerTime(), 1'700'000'000u);
    EXPECT_TRUE(time.hasServerTime());
    EXPECT_TRUE(time.isSynchronised());
}

TEST(NTPDateSynchronizer, WithoutAServerTheFetchFails) {
    KestoTest::FakeTimeMgr time;
    NTPDateSynchronizer sync;
    sync.setTimeMgr(&time);
    testing::internal::CaptureStdout();
    sync.synchronise();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error! no time server is configured\n");
    EXPECT_EQ(time.getServerTime(), 0u);
}

} // namespace
