#include "game/world/FpsCounter.h"

#include <algorithm>
#include <cstdio>

FpsCounter::FpsCounter(int64_t nowMs)
    : frameStart(nowMs), previousFrameStart(nowMs), frameTime(nowMs), windowStart(nowMs) {}

void FpsCounter::beginFrame(int64_t nowMs) {
    frameStart = nowMs;
    frameTime = frameStart - previousFrameStart;
    addFrame();
    computeFps();
    previousFrameStart = frameStart;
}

void FpsCounter::addFrame() {
    // A frame of no measurable length has no rate: its sample is 0.
    const int32_t sample = frameTime > 0 ? static_cast<int32_t>(1000.0 / static_cast<double>(frameTime)) : 0;
    samples[sampleCounter % kSampleCount] = sample;
    ++sampleCounter;
    std::snprintf(label, sizeof(label), "FPS (%d)", sample);
}

void FpsCounter::computeFps() {
    const bool measurable = frameTime > 0;
    if (measurable) currentFps = 1000.0f / static_cast<float>(frameTime);
    if (windowFrames == 0) {
        longestFrameTime = frameTime;
        lowestFps = highestFps = measurable ? currentFps : -1.0f;
        windowFrames = 1;
        return;
    }
    longestFrameTime = std::max(longestFrameTime, frameTime);
    if (measurable) {
        lowestFps = lowestFps < 0.0f ? currentFps : std::min(lowestFps, currentFps);
        highestFps = std::max(highestFps, currentFps);
    }
    if (++windowFrames < kWindowFrames) return;
    const int64_t counted = frameStart - windowStart - longestFrameTime;
    if (counted > 0) averageFps = 1000.0f / (static_cast<float>(counted) / static_cast<float>(kWindowFrames - 1));
    windowFrames = 0;
    windowStart = frameStart;
}
