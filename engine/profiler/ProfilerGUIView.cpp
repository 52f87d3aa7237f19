// The profiler window's view: visible range, zoom history and frame navigation.

#include "engine/profiler/ProfilerGUI.h"
#include "engine/profiler/ProfilerTimeline.h"

#include <algorithm>

namespace Kesto {

namespace {
// setView raises smaller spans to this, so a zero or negative request still leaves a positive
// span.
constexpr float kMinimumSpan = 0.001f;
}

void ProfilerGUI::setView(float offset, float span) {
    m_viewOffset = offset;
    m_visibleSpan = std::max(span, kMinimumSpan);
}

void ProfilerGUI::pushZoom() { m_zoomBack.emplace_back(m_viewOffset, m_visibleSpan); }

bool ProfilerGUI::zoomBack() {
    if (m_zoomBack.empty()) return false;
    // The current view must be saved before setView overwrites it, or zoomForward could not return
    // to it.
    m_zoomForward.emplace_back(m_viewOffset, m_visibleSpan);
    setView(m_zoomBack.back().first, m_zoomBack.back().second);
    m_zoomBack.pop_back();
    return true;
}

bool ProfilerGUI::zoomForward() {
    if (m_zoomForward.empty()) return false;
    m_zoomBack.emplace_back(m_viewOffset, m_visibleSpan);
    setView(m_zoomForward.back().first, m_zoomForward.back().second);
    m_zoomForward.pop_back();
    return true;
}

void ProfilerGUI::widenSpan(float ms) {
    pushZoom();
    setView(m_viewOffset, m_visibleSpan + ms);
}

void ProfilerGUI::zoomToMeasure(float fromMs, float toMs) {
    pushZoom();
    // The two times may come in either order; if they are equal, the zero span is raised by
    // setView.
    const auto view = ProfilerTimeline::zoomToRange(m_viewOffset, fromMs, toMs);
    setView(view.first, view.second);
}

// Slot 0 is the oldest frame in the ring, and out-of-range slots are clamped. Only the offset
// changes: the span and the zoom history stay as they are.
void ProfilerGUI::navigateToFrame(int32_t slot) {
    if (m_history.empty() || m_rows.size() < 2) return;
    m_navigationFrame = std::clamp(slot, 0, static_cast<int32_t>(m_historyLength) - 1);
    float offset = 0.0f;
    // Sums the durations of the earlier frames, so slot 2 after frames of 16 and 17 ms gives an
    // offset of -33.
    for (int32_t s = 0; s < m_navigationFrame; ++s)
        offset += getRecord(1, (m_firstFrame + static_cast<uint32_t>(s)) % m_historyLength).frameDuration;
    m_viewOffset = -offset;
}

} // namespace Kesto
