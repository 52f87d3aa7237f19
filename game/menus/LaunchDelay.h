#pragma once
// The pause between a click that starts a game and the launch request the meta state reads: the
// click sets the launching flag and zeroes the timer; once the frame times add up past 1499 ms the
// launching flag clears and the launch-requested flag sets, in the same step.

#include <cstdint>

class LaunchDelay {
public:
    static constexpr int64_t kDelayMs = 1499;

    // Starts the delay; false, and nothing changed, while one runs or a launch is already asked.
    bool request();
    // Adds the frame time while launching.
    void execute(int64_t dt);
    // Clears both flags and the timer.
    void reset();

    bool isLaunching() const { return m_launching != 0; }
    bool isLaunchRequested() const { return m_launchRequested != 0; }
    int64_t getTimer() const { return m_timer; }

private:
    int64_t m_timer = 0;
    uint8_t m_launching = 0;
    uint8_t m_launchRequested = 0;
};
