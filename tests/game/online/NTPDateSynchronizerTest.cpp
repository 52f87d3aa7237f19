/*
 * Runs the synchroniser against a fake time manager and, where an answer matters, a time server on
 * the loopback address. Apart from the case with no time manager, a test hands one over with
 * setTimeMgr, may set a server, calls synchronise and reads the outcome from the time manager or
 * the captured output. Without a server the fetch has ended when the call returns; with one it
 * ends later, so those tests poll before they check.
 */
#include "engine/core/log/Log.h"
#include "game/online/NTPDateSynchronizer.h"
#include "support/FakeManagers.h"
#include "support/LoopbackSntpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Waits (a few seconds at most) until the fetch has ended.
bool waitFetched(const Kesto::TimeMgr& time) {
    // isSynchronised also turns true after a failed fetch, so callers still have to check the time
    // or the state to tell success from failure.
    for (int i = 0; i < 1000 && !time.isSynchronised(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return time.isSynchronised();
}

TEST(NTPDateSynchronizer, WithoutATimeManagerNothingHappens) {
    NTPDateSynchronizer sync;
    testing::internal::CaptureStdout();
    sync.synchronise();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(NTPDateSynchronizer, WithoutAServerTheFetchFailsAtOnce) {
    KestoTest::FakeTimeMgr time;
    NTPDateSynchronizer sync;
    sync.setTimeMgr(&time);
    EXPECT_EQ(sync.getPort(), 123);
    testing::internal::CaptureStdout();
    sync.synchronise();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(time.isSynchronised());
    EXPECT_EQ(time.getServerTime(), 0u);
    EXPECT_EQ(time.getServerTimeState(), Kesto::TimeMgr::ServerTimeState::Failed);
}

// No server is the default: only the verbose trace mentions it, once a run.
TEST(NTPDateSynchronizer, WithoutAServerTheVerboseTraceSaysOnceThatTheClockIsOff) {
    KestoTest::FakeTimeMgr time;
    NTPDateSynchronizer sync;
    sync.setTimeMgr(&time);
    Kesto::setVerbose(true);
    Kesto::setLogConsole(stdout);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) sync.synchronise();
    const std::string out = testing::internal::GetCapturedStdout();
    // Console and verbosity are settings outside the test's own objects, so both are switched off
    // before the check and later tests don't inherit them.
    Kesto::setLogConsole(nullptr);
    Kesto::setVerbose(false);
    EXPECT_EQ(out, "[app] network clock off: no time server is configured\n");
}

TEST(NTPDateSynchronizer, StoresTheServersTimeInWholeSeconds) {
    KestoTest::LoopbackSntpServer server;
    server.answer(1'700'000'000);
    KestoTest::FakeTimeMgr time;
    NTPDateSynchronizer sync;
    sync.setTimeMgr(&time);
    sync.setServer("127.0.0.1", server.port());
    testing::internal::CaptureStdout();
    sync.synchronise();
    ASSERT_TRUE(waitFetched(time));
    // Read only after the wait: the test relies on the line being printed before the time manager
    // reports the end of the fetch.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fetch success: Now : 1700000000\n");
    EXPECT_EQ(time.getServerTime(), 1'700'000'000u);
    EXPECT_TRUE(time.hasServerTime());
}

TEST(NTPDateSynchronizer, ASilentServerEndsInAFailureWithoutATime) {
    KestoTest::LoopbackSntpServer server; // answers nothing
    KestoTest::FakeTimeMgr time;
    NTPDateSynchronizer sync;
    sync.setTimeMgr(&time);
    sync.setServer("127.0.0.1", server.port());
    sync.setTimeoutMs(200);
    testing::internal::CaptureStdout();
    sync.synchronise();
    // Checked straight after the call, while the fetch is still waiting out its 200 ms:
    // synchronise must not block until the timeout.
    EXPECT_FALSE(time.isSynchronised());
    ASSERT_TRUE(waitFetched(time));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error! no answer from 127.0.0.1"), std::string::npos);
    EXPECT_EQ(time.getServerTime(), 0u);
    EXPECT_EQ(time.getServerTimeState(), Kesto::TimeMgr::ServerTimeState::Failed);
}

} // namespace
