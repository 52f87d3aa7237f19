#pragma once
// Calls for one frame per display refresh at the preferred rate. A steady clock paces every frame,
// whatever the presentation does (a window's present may or may not wait for the screen); when the
// present already waited, the clock does not wait a second time.

#include <chrono>
#include <cstdint>
#include <functional>

namespace Kesto {

class DisplayLink {
public:
    using Clock = std::chrono::steady_clock;
    using NowFunction = std::function<Clock::time_point()>;
    using SleepFunction = std::function<void(Clock::time_point)>;

    explicit DisplayLink(int32_t framesPerSecond = 60);

    void setPreferredFramesPerSecond(int32_t framesPerSecond);
    int32_t getPreferredFramesPerSecond() const { return m_fps; }
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

    // Returns when the next refresh is due. The first call after construction or a resume returns
    // at once; later calls return one period after the previous refresh. A frame less than a period
    // late (a present that already waited for the display) returns at once and restarts the beat, so
    // the loop is paced once; a loop that missed whole refreshes waits for the next refresh on the
    // same beat instead of running a burst of frames to catch up.
    void waitForNextRefresh();
    // Starts the beat again from now: the next refresh is one full period away (used after a frame
    // that is known to be long, such as the one that starts the engine).
    void restartClock();

    // The clock and the sleep (tests replace them).
    void setClock(NowFunction now, SleepFunction sleepUntil);

private:
    Clock::duration period() const;

    int32_t m_fps = 60;
    bool m_paused = false;
    bool m_started = false;
    Clock::time_point m_next;
    NowFunction m_now;
    SleepFunction m_sleepUntil;
};

} // namespace Kesto
