/*
 * Measures the frame rate from the millisecond time passed to beginFrame. Each call derives the
 * frame's length, stores its rate in the ring that feeds the plot, then updates the statistics of
 * the running window. The overlay is drawn between those two steps, so its average, lowest and
 * highest lines show the state before the current frame.
 */
#include "game/world/FpsCounter.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

FpsCounter::FpsCounter(int64_t nowMs)
    : frameStart(nowMs), previousFrameStart(nowMs), frameTime(nowMs), windowStart(nowMs) {}

void FpsCounter::beginFrame(int64_t nowMs) {
    frameStart = nowMs;
    frameTime = frameStart - previousFrameStart;
    addFrame();
    computeFps();
    // Moved on last, because the frame length above is the difference to the old value.
    previousFrameStart = frameStart;
}

void FpsCounter::addFrame() {
    // A frame of no measurable length has no rate: its sample is 0.
    const int32_t sample = frameTime > 0 ? static_cast<int32_t>(1000.0 / static_cast<double>(frameTime)) : 0;
    samples[sampleCounter % kSampleCount] = sample;
    ++sampleCounter;
    std::snprintf(label, sizeof(label), "FPS (%d)", sample);
    // After the increment the counter points at the oldest slot, so reading from there gives the
    // samples in order of age.
    for (int32_t i = 0; i < kSampleCount; ++i) {
        plotValues[i] = static_cast<float>(samples[(sampleCounter + i) % kSampleCount]);
    }
    if (overlayShown) drawOverlay();
}

void FpsCounter::drawOverlay() {
    if (!ImGui::GetCurrentContext()) return;
    ImGui::Begin("Frame-rate");
    ImGui::PushStyleColor(ImGuiCol_PlotLines, IM_COL32(0, 255, 0, 255));
    ImGui::PlotLines("##samples", plotValues, kSampleCount, 0, label, 0.0f, 100.0f, ImVec2(200.0f, 100.0f));
    ImGui::PopStyleColor();
    ImGui::Text("Last Average FPS (for %d frames) : %2.0f", kWindowFrames, static_cast<double>(averageFps));
    ImGui::Text("Min/Max Average FPS (for %d frames) : %2.0f / %2.0f", kWindowFrames, static_cast<double>(lowestFps),
                static_cast<double>(highestFps));
    ImGui::End();
}

void FpsCounter::computeFps() {
    const bool measurable = frameTime > 0;
    if (measurable) currentFps = 1000.0f / static_cast<float>(frameTime);
    if (windowFrames == 0) {
        longestFrameTime = frameTime;
        // -1 marks a window without a measurable frame so far; the first one replaces it.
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
    // With 999 frames of 16 ms and one of 500 ms, 16484 - 500 leaves 15984 ms, over 999 frames 16
    // ms each, an average of 62.5.
    const int64_t counted = frameStart - windowStart - longestFrameTime;
    if (counted > 0) averageFps = 1000.0f / (static_cast<float>(counted) / static_cast<float>(kWindowFrames - 1));
    windowFrames = 0;
    windowStart = frameStart;
}
