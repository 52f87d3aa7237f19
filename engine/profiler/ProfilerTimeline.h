#pragma once
// The profiler timeline's layout arithmetic, apart from drawing: the millisecond ruler, the
// merging of narrow sibling markers into one "..." block, the summary of a merged block, and the
// view that shows a measured range.

#include "engine/profiler/ProfilerGUI.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kesto {
namespace ProfilerTimeline {

struct RulerTick {
    float x = 0.0f;        // pixels from the left edge of the marker area
    float height = 0.0f;   // 7 (1 ms), 11 (5 ms) or 15 (10 ms) pixels
    int32_t ms = 0;        // the tick's time
    bool labelled = false; // written beside the tick as "%d.0ms"
};

// The ticks of the visible range [startMs, startMs + widthPixels / pixelsPerMs]: one per whole
// millisecond, taller every 5 and 10 ms, a size left out when its ticks would be under 5 pixels
// apart. The 10 ms ticks carry labels, the 5 ms ticks too when they are at least 80 pixels apart.
std::vector<RulerTick> rulerTicks(float startMs, float widthPixels, float pixelsPerMs);

// The end (one past) of the run of siblings that merges with marker first of the level: markers
// of the same parent, each narrower than threshold pixels and starting less than threshold pixels
// after the previous one's end. first + 1 when marker first is not narrow or nothing follows.
size_t mergeRun(const std::vector<ProfilerMarkerEntry>& level, size_t first, float pixelsPerMs, float threshold);

struct MergedName {
    const char* name = nullptr;
    uint32_t hash = 0;
    uint16_t group = 0;
    int32_t count = 0;
    float total = 0.0f; // ms
};
// Markers [first, end) grouped by name hash, the largest total first.
std::vector<MergedName> summariseRun(const std::vector<ProfilerMarkerEntry>& level, size_t first, size_t end);

// The view (offset, span) that shows exactly the range between two times measured from the left
// edge of the current view (in either order).
std::pair<float, float> zoomToRange(float viewOffset, float fromMs, float toMs);

// Statistics plots: x of sample i of count over width (first at 0, last at width), y of a value
// between floor (bottom, height) and ceiling (top, 0), clamped; the sample under an x.
float plotX(uint32_t index, uint32_t count, float width);
float plotY(float value, float floor, float ceiling, float height);
uint32_t hoveredIndex(float x, float width, uint32_t count);

} // namespace ProfilerTimeline
} // namespace Kesto
