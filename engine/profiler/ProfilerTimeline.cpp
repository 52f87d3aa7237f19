/*
 * Computes the layout of the profiler's timeline and plots without drawing anything or keeping
 * state between calls. Times are scaled to pixels to place ruler ticks and to decide which
 * neighbouring markers are too narrow to show singly. mergeRun finds where such a run ends, and
 * summariseRun totals the same index range by name. plotX and hoveredIndex are opposite mappings
 * between sample index and pixel position.
 */
#include "engine/profiler/ProfilerTimeline.h"

#include "engine/core/hash/HashedName.h"

#include <algorithm>
#include <cmath>

namespace Kesto {
namespace ProfilerTimeline {

std::vector<RulerTick> rulerTicks(float startMs, float widthPixels, float pixelsPerMs) {
    std::vector<RulerTick> ticks;
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(pixelsPerMs > 0.0f) || !(widthPixels > 0.0f)) return ticks;
    const bool ones = pixelsPerMs >= 5.0f;
    const bool fives = pixelsPerMs * 5.0f >= 5.0f;
    const bool tens = pixelsPerMs * 10.0f >= 5.0f;
    if (!tens) return ticks;
    // Picks the finest step whose ticks are at least 5 pixels apart: 2 pixels per ms gives 5 ms
    // steps, and below 0.5 there are no ticks.
    const int32_t step = ones ? 1 : fives ? 5
                                          : 10;
    const float endMs = startMs + widthPixels / pixelsPerMs;
    int64_t first = static_cast<int64_t>(std::ceil(startMs));
    // Rounds up to a multiple of step. The double remainder keeps this right for negative times:
    // -7 with step 5 becomes -5.
    first += (step - (first % step + step) % step) % step;
    for (int64_t ms = first; static_cast<float>(ms) <= endMs; ms += step) {
        RulerTick tick;
        tick.x = (static_cast<float>(ms) - startMs) * pixelsPerMs;
        const bool ten = ms % 10 == 0, five = ms % 5 == 0;
        tick.height = ten ? 15.0f : five ? 11.0f
                                         : 7.0f;
        // Labels go to the 10 ms ticks, and to the 5 ms ticks when there is room for them.
        tick.ms = static_cast<int32_t>(ms);
        // The 5 ms labels appear from 16 pixels per ms.
        tick.labelled = ten || (five && pixelsPerMs * 5.0f >= 80.0f);
        ticks.push_back(tick);
    }
    return ticks;
}

// Returns the index one past the run, always beyond a valid first, so a loop over the level
// advances. A head that is wide enough forms a run of its own.
size_t mergeRun(const std::vector<ProfilerMarkerEntry>& level, size_t first, float pixelsPerMs, float threshold) {
    if (first >= level.size()) return first;
    const ProfilerMarkerEntry& head = level[first];
    if (head.duration * pixelsPerMs >= threshold) return first + 1;
    size_t end = first + 1;
    float previousEnd = head.start + head.duration;
    while (end < level.size()) {
        const ProfilerMarkerEntry& next = level[end];
        if (next.parent != head.parent) break;
        if (next.duration * pixelsPerMs >= threshold) break;
        // The gap is measured from the previous entry, not the head: at 10 pixels per ms and a
        // threshold of 3, a 0.2 ms gap joins and a 0.5 ms gap splits.
        if ((next.start - previousEnd) * pixelsPerMs >= threshold) break;
        previousEnd = next.start + next.duration;
        ++end;
    }
    return end;
}

std::vector<MergedName> summariseRun(const std::vector<ProfilerMarkerEntry>& level, size_t first, size_t end) {
    std::vector<MergedName> names;
    for (size_t i = first; i < end && i < level.size(); ++i) {
        const ProfilerMarkerEntry& entry = level[i];
        // Entries are grouped by hash alone, and unnamed ones share hash 0.
        const uint32_t hash = entry.name ? djb2Hash(entry.name) : 0;
        auto it = std::find_if(names.begin(), names.end(), [hash](const MergedName& n) { return n.hash == hash; });
        if (it == names.end()) {
            MergedName n;
            n.name = entry.name;
            n.hash = hash;
            n.group = entry.group;
            names.push_back(n);
            it = names.end() - 1;
        }
        it->count += 1;
        it->total += entry.duration;
    }
    // Largest total first; equal totals keep the order in which the names first appeared.
    std::stable_sort(names.begin(), names.end(), [](const MergedName& a, const MergedName& b) { return a.total > b.total; });
    return names;
}

std::pair<float, float> zoomToRange(float viewOffset, float fromMs, float toMs) {
    const float lo = std::min(fromMs, toMs), hi = std::max(fromMs, toMs);
    // The time lo (relative to the view's left edge) becomes the new left edge.
    return {viewOffset - lo, hi - lo};
}

float plotX(uint32_t index, uint32_t count, float width) {
    return count > 1 ? width * static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
}

float plotY(float value, float floor, float ceiling, float height) {
    const float range = ceiling - floor;
    // An empty or inverted range puts every value on the bottom edge, since y grows downwards.
    const float t = range > 0.0f ? std::clamp((value - floor) / range, 0.0f, 1.0f) : 0.0f;
    return height * (1.0f - t);
}

uint32_t hoveredIndex(float x, float width, uint32_t count) {
    if (count == 0 || !(width > 0.0f)) return 0;
    const float t = std::clamp(x / width, 0.0f, 1.0f);
    // Adding 0.5 rounds to the nearest sample: x 30 of width 100 with 5 samples gives 1.7, so
    // index 1.
    return std::min(count - 1, static_cast<uint32_t>(t * static_cast<float>(count - 1) + 0.5f));
}

} // namespace ProfilerTimeline
} // namespace Kesto
