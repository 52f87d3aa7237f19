#pragma once
// Calls for one frame per display refresh. When frames are presented to a window the
// presentation paces them; otherwise a steady clock at the preferred rate does.

#include <chrono>
#include <cstdint>

namespace Kesto {

class DisplayLink {
public:
    explicit DisplayLink(int32_t framesPerSecond = 60);

    void setPreferredFramesPerSecond(int32_t framesPerSecond);
    int32_t getPreferredFramesPerSecond() const { return m_fps; }
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

    // Returns when the next refresh is due. A loop that fell more than a frame behind starts
    // counting again from now instead of running a burst of frames to catch up.
    void waitForNextRefresh(bool pacedByPresentation);

private:
    using Clock = std::chrono::steady_clock;
    int32_t m_fps = 60;
    bool m_paused = false;
    bool m_started = false;
    Clock::time_point m_next;
};

} // namespace Kesto
