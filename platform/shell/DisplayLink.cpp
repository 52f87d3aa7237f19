#include "platform/shell/DisplayLink.h"

#include <thread>

namespace Kesto {

DisplayLink::DisplayLink(int32_t framesPerSecond) { setPreferredFramesPerSecond(framesPerSecond); }

void DisplayLink::setPreferredFramesPerSecond(int32_t framesPerSecond) {
    m_fps = framesPerSecond > 0 ? framesPerSecond : 60;
}

void DisplayLink::setPaused(bool paused) {
    if (m_paused && !paused) m_started = false; // resume on a fresh clock
    m_paused = paused;
}

void DisplayLink::waitForNextRefresh(bool pacedByPresentation) {
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_fps));
    const Clock::time_point now = Clock::now();
    if (pacedByPresentation || !m_started) {
        m_started = true;
        m_next = now;
        return;
    }
    m_next += period;
    if (now > m_next + period) {
        m_next = now;
        return;
    }
    std::this_thread::sleep_until(m_next);
}

} // namespace Kesto
