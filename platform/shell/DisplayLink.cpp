#include "platform/shell/DisplayLink.h"

#include <thread>

namespace Kesto {

DisplayLink::DisplayLink(int32_t framesPerSecond)
    : m_now([] { return Clock::now(); }), m_sleepUntil([](Clock::time_point t) { std::this_thread::sleep_until(t); }) {
    setPreferredFramesPerSecond(framesPerSecond);
}

void DisplayLink::setPreferredFramesPerSecond(int32_t framesPerSecond) {
    m_fps = framesPerSecond > 0 ? framesPerSecond : 60;
}

void DisplayLink::setPaused(bool paused) {
    if (m_paused && !paused) m_started = false; // resume on a fresh clock
    m_paused = paused;
}

void DisplayLink::setClock(NowFunction now, SleepFunction sleepUntil) {
    m_now = std::move(now);
    m_sleepUntil = std::move(sleepUntil);
}

DisplayLink::Clock::duration DisplayLink::period() const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_fps));
}

void DisplayLink::restartClock() {
    m_started = true;
    m_next = m_now();
}

void DisplayLink::waitForNextRefresh() {
    const Clock::time_point now = m_now();
    if (!m_started) {
        m_started = true;
        m_next = now;
        return;
    }
    const Clock::duration step = period();
    m_next += step;
    if (now >= m_next) {
        if (now - m_next < step) {
            // Less than a period late: a present that waited for the display, or a frame that ran a
            // little long. Waiting for the next beat as well would make this frame two periods long:
            // the frame runs at once and the beat starts again from now.
            m_next = now;
            return;
        }
        // Whole refreshes were missed: the next one on the beat after now, no burst to catch up.
        m_next += step * ((now - m_next) / step + 1);
    }
    m_sleepUntil(m_next);
}

} // namespace Kesto
