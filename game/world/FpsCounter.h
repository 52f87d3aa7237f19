#pragma once
// The frame-rate counter behind the debug overlay: per frame the rate of the last frame, a ring
// of 200 samples, and per window of 1000 frames the lowest, highest and average rate, the
// longest frame of the window left out of the average.

#include <cstdint>

class FpsCounter {
public:
    static constexpr int32_t kSampleCount = 200;
    static constexpr int32_t kWindowFrames = 1000;

    explicit FpsCounter(int64_t nowMs);

    // One frame that starts at nowMs.
    void beginFrame(int64_t nowMs);

    bool overlayShown = false;
    int64_t frameStart;
    int64_t previousFrameStart;
    int64_t frameTime;
    int64_t longestFrameTime = 0;
    int64_t windowStart;
    int32_t windowFrames = 0;
    float currentFps = 0.0f;
    float lowestFps = -1.0f;
    float highestFps = -1.0f;
    float averageFps = 0.0f;
    int32_t samples[kSampleCount] = {};
    int32_t sampleCounter = 0;
    char label[64] = {};
    // The samples oldest first, as the overlay plots them.
    float plotValues[kSampleCount] = {};

private:
    void addFrame();
    // The "Frame-rate" window, when the overlay is shown and the debug UI runs.
    void drawOverlay();
    void computeFps();
};
