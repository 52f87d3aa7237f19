/*
 * Checks the log's output text, its clock prefix, the channel table and the fatal assertion
 * message. The sinks, the prefix switch and the prefix's starting time are global, so the fixture
 * resets the clock before each test and detaches the sinks after it. Each test turns on just the
 * sinks it needs.
 */
#include "engine/core/log/Log.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <string>

using namespace Kesto;

namespace {

// Captures what the log writes to its file sink.
class LogCapture : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = std::tmpfile();
        // Forgets the times of earlier prefixed lines; without this the expected numbers would
        // depend on the order of the tests.
        resetLogClock();
    }
    void TearDown() override {
        // The log must let go of the file before it is closed below, or a later message would
        // write to a closed stream.
        setLogFile(nullptr);
        setLogConsole(nullptr);
        setLogClockPrefix(false);
        std::fclose(m_file);
    }
    std::string written() {
        // Switching one stream from writing to reading needs a flush or a reposition in between;
        // the rewind then starts at the first line.
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) text.append(buffer, n);
        return text;
    }
    std::FILE* m_file = nullptr;
};

// Returns a time the test sets by hand and counts how often it is asked. Markers are in
// microseconds.
class CountingClock : public KestoTest::FakeTimeMgr {
public:
    int64_t getTimeMarker() override {
        ++reads;
        return marker;
    }
    int64_t marker = 0;
    int reads = 0;
};

TEST_F(LogCapture, WithoutSinksNothingIsWrittenNorTimed) {
    CountingClock clock;
    setLogClockPrefix(false);
    testing::internal::CaptureStdout();
    logMessage("[app] hello %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // With no sink set the message is dropped before the clock is read.
    EXPECT_EQ(clock.reads, 0);
}

TEST_F(LogCapture, ClockPrefixCountsFromTheFirstPrefixedLine) {
    CountingClock clock;
    setLogFile(m_file);
    setLogClockPrefix(true);
    clock.marker = 5'000'000; // first prefixed line: measured from the clock's zero
    logMessage("a\n");
    clock.marker = 15'000'000; // 10 s later
    logMessage("b\n");
    clock.marker = 15'001'500; // 1.5 ms later
    logMessage("c\n");
    // The first number counts from the first prefixed line, the second from the line before. Third
    // line: 15001500 - 5000000 = 10001500 us gives 10001 ms, and 1500 us gives 1 ms, both rounded
    // down.
    EXPECT_EQ(written(),
              "[clock 0      abs, 5000  ms] a\n"
              "[clock 10000  abs, 10000 ms] b\n"
              "[clock 10001  abs, 1     ms] c\n");
}

TEST_F(LogCapture, ClockPrefixWithoutTimeManagerWarnsAndUsesZero) {
    // Only meaningful while no time manager exists, so it is checked fatally before anything is
    // logged.
    ASSERT_EQ(TimeMgr::getSingleton(), nullptr);
    setLogConsole(stdout);
    setLogClockPrefix(true);
    testing::internal::CaptureStdout();
    logMessage("x\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning : calling getTimeMarker before initializing TimeMgr::singleton\n"
              "[clock 0      abs, 0     ms] x\n");
}

TEST(LogChannels, NegativeIdsAreIgnoredAndNewIdsAreUnnamed) {
    LogChannels::setLevel(-1, 1);
    LogChannels::setName(-1, "never");
    // Channel 5 has a built-in name, while 7 has none and gets the placeholder once its level is
    // set.
    EXPECT_EQ(LogChannels::entry(5).name, "Engine Job Duration");
    LogChannels::setLevel(7, 1);
    EXPECT_EQ(LogChannels::entry(7).name, "????");
    EXPECT_EQ(LogChannels::entry(7).level, 1);
}

TEST(AssertFailedDeathTest, PrintsTheFatalTextAndAborts) {
    // The text goes to standard output; the death test reads standard error.
    EXPECT_DEATH((dup2(2, 1), assertFailed("counter->m_signal == NULL", "SyncCounter.cpp", 42, "value %d", 7)),
                 "FATAL ASSERT\\(counter->m_signal == NULL\\)\n\tMsg: value 7\n\tFile: SyncCounter.cpp\n\tLine: 42\n");
    // A null format is allowed and leaves the message empty.
    EXPECT_DEATH((dup2(2, 1), assertFailed("x", "f.cpp", 1, nullptr)), "FATAL ASSERT\\(x\\)\n\tMsg: \n\tFile: f.cpp\n\tLine: 1\n");
}

} // namespace
