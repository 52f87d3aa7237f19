#include "platform/shell/DisplayLink.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kesto;
using Clock = DisplayLink::Clock;
using std::chrono::microseconds;

namespace {

// A display link on a hand-driven clock: sleeping moves the clock to the wake-up time.
struct FakeClock {
    Clock::time_point now{};
    std::vector<Clock::time_point> wakeUps;
    void attach(DisplayLink& link) {
        link.setClock([this] { return now; },
                      [this](Clock::time_point t) {
                          wakeUps.push_back(t);
                          if (t > now) now = t;
                      });
    }
    int64_t sinceStart(size_t i) const {
        return std::chrono::duration_cast<microseconds>(wakeUps[i] - Clock::time_point{}).count();
    }
};

constexpr int64_t kPeriodUs = 16666; // 1/60 s, truncated to the clock's microseconds below

int64_t us(Clock::time_point t) { return std::chrono::duration_cast<microseconds>(t - Clock::time_point{}).count(); }

TEST(DisplayLink, EveryFrameWaitsForItsRefreshWhateverThePresentationDoes) {
    DisplayLink link(60);
    FakeClock clock;
    clock.attach(link);
    link.waitForNextRefresh(); // the first refresh is due at once
    EXPECT_TRUE(clock.wakeUps.empty());
    // Frames that take no time (a present that does not wait) still run 60 times a second.
    for (int i = 0; i < 120; ++i) link.waitForNextRefresh();
    ASSERT_EQ(clock.wakeUps.size(), 120u);
    EXPECT_NEAR(double(us(clock.now)), 2.0e6, 2.0);
    for (size_t i = 1; i < clock.wakeUps.size(); ++i)
        EXPECT_NEAR(double(clock.sinceStart(i) - clock.sinceStart(i - 1)), double(kPeriodUs), 1.0);
}

TEST(DisplayLink, TheIntervalAfterALongFirstFrameIsAFullPeriod) {
    DisplayLink link(60);
    FakeClock clock;
    clock.attach(link);
    link.waitForNextRefresh();
    clock.now += std::chrono::milliseconds(700); // the frame that starts the engine
    const Clock::time_point endOfFirst = clock.now;
    link.restartClock();
    link.waitForNextRefresh();
    ASSERT_EQ(clock.wakeUps.size(), 1u);
    EXPECT_NEAR(double(us(clock.wakeUps[0]) - us(endOfFirst)), double(kPeriodUs), 1.0);
}

TEST(DisplayLink, ASlowFrameSkipsToTheNextRefreshOnTheBeat) {
    DisplayLink link(60);
    FakeClock clock;
    clock.attach(link);
    link.waitForNextRefresh();
    link.waitForNextRefresh();                                // refresh 1 at one period
    clock.now += microseconds(2 * kPeriodUs + kPeriodUs / 2); // a frame of 2.5 periods
    link.waitForNextRefresh();
    ASSERT_EQ(clock.wakeUps.size(), 2u);
    // Refreshes 2 and 3 were missed; the loop waits for refresh 4, no burst.
    EXPECT_NEAR(double(us(clock.wakeUps[1])), 4.0 * 1e6 / 60.0, 2.0);
    link.waitForNextRefresh();
    EXPECT_NEAR(double(us(clock.wakeUps[2])), 5.0 * 1e6 / 60.0, 2.0);
}

TEST(DisplayLink, APresentThatWaitsForTheDisplayIsNotPacedASecondTime) {
    // A window whose present waits for the display's refresh, which comes 1 ms after the link's beat:
    // each frame renders for 2 ms, so its present returns a little after the next beat.
    DisplayLink link(60);
    FakeClock clock;
    clock.attach(link);
    const Clock::duration refresh = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    const Clock::time_point firstRefresh = Clock::time_point{} + std::chrono::milliseconds(1);
    auto renderAndPresent = [&] {
        clock.now += std::chrono::milliseconds(2);
        clock.now = firstRefresh + refresh * ((clock.now - firstRefresh) / refresh + 1);
    };
    link.waitForNextRefresh();
    int frames = 0;
    while (clock.now < Clock::time_point{} + std::chrono::seconds(2)) {
        renderAndPresent();
        link.waitForNextRefresh();
        ++frames;
    }
    // One frame per refresh (120 in two seconds), not one per two refreshes.
    EXPECT_GE(frames, 119);
}

TEST(DisplayLink, ResumingStartsAFreshClock) {
    DisplayLink link(30);
    FakeClock clock;
    clock.attach(link);
    link.waitForNextRefresh();
    link.setPaused(true);
    EXPECT_TRUE(link.isPaused());
    clock.now += std::chrono::seconds(5);
    link.setPaused(false);
    link.waitForNextRefresh(); // due at once after the pause
    EXPECT_TRUE(clock.wakeUps.empty());
    link.waitForNextRefresh();
    ASSERT_EQ(clock.wakeUps.size(), 1u);
    EXPECT_NEAR(double(us(clock.wakeUps[0])), 5.0e6 + 1e6 / 30.0, 2.0);
    link.setPreferredFramesPerSecond(0);
    EXPECT_EQ(link.getPreferredFramesPerSecond(), 60);
}

} // namespace
