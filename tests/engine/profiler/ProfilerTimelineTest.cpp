/*
 * Checks the arithmetic behind the profiler's timeline and the window state that uses it. The
 * helpers work on plain numbers and marker lists, turning times into ruler ticks, merged runs and
 * plot positions, so their tests need neither a profiler nor a drawing context. The zoom test
 * needs only a window, because the view and its two history stacks do not depend on captured data.
 * Navigation and drawing read the history records, so those tests first run enough frames for the
 * window to have a history.
 */
#include "engine/core/profiler/ProfilerTestSupport.h"

#include "engine/debugui/ImGuiTestContext.h"
#include "engine/profiler/ProfilerGUI.h"
#include "engine/profiler/ProfilerTimeline.h"

#include <imgui_internal.h>

#include <cmath>

using namespace Kesto;

namespace KestoTest {
namespace {

// Ticks come in sizes of 1, 5 and 10 ms, with heights 7, 11 and 15; where sizes coincide the
// largest wins, so 10 ms gets one tick of height 15. A size is left out when its ticks would stand
// less than 5 pixels apart.
TEST(ProfilerTimeline, RulerTicksSkipSizesThatWouldCrowd) {
    struct Case {
        float start, width, pixelsPerMs;
        std::vector<int32_t> ms;
        std::vector<float> heights;
        std::vector<int32_t> labelled;
    };
    // The visible range runs from start to start + width / pixelsPerMs. For 2.5, 30 and 10 that is
    // 2.5 to 5.5 ms, hence ticks at 3, 4 and 5. A scale of 0 has no such range and must give no
    // ticks.
    const Case cases[] = {
        // 1 ms ticks 10 px apart; the 5 ms ticks, 50 px apart, get no label.
        {0.0f, 100.0f, 10.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {15, 7, 7, 7, 7, 11, 7, 7, 7, 7, 15}, {0, 10}},
        // 20 px per ms: the 5 ms ticks are 100 px apart and get labels.
        {0.0f, 200.0f, 20.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {15, 7, 7, 7, 7, 11, 7, 7, 7, 7, 15}, {0, 5, 10}},
        // 1 ms ticks would be 2 px apart: only the 5 and 10 ms sizes, scrolled left of 0.
        {-3.0f, 60.0f, 2.0f, {0, 5, 10, 15, 20, 25}, {15, 11, 15, 11, 15, 11}, {0, 10, 20}},
        {-25.0f, 20.0f, 2.0f, {-25, -20, -15}, {11, 15, 11}, {-20}},
        // 10 ms ticks 5 px apart are still drawn; 4 px apart they are not.
        {0.0f, 100.0f, 0.5f, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}, {}, {}},
        {0.0f, 100.0f, 0.4f, {}, {}, {}},
        {2.5f, 30.0f, 10.0f, {3, 4, 5}, {7, 7, 11}, {}},
        {0.0f, 100.0f, 0.0f, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto ticks = ProfilerTimeline::rulerTicks(c.start, c.width, c.pixelsPerMs);
        std::vector<int32_t> ms, labelled;
        std::vector<float> heights;
        for (const auto& t : ticks) {
            ms.push_back(t.ms);
            heights.push_back(t.height);
            if (t.labelled) labelled.push_back(t.ms);
            EXPECT_FLOAT_EQ(t.x, (static_cast<float>(t.ms) - c.start) * c.pixelsPerMs);
        }
        EXPECT_EQ(ms, c.ms) << "start " << c.start << " ppm " << c.pixelsPerMs;
        // An empty height list beside expected ticks means that the case checks positions only.
        if (!c.heights.empty()) {
            EXPECT_EQ(heights, c.heights) << "start " << c.start;
        }
        // Labels are skipped for the same positions-only case, but are still checked when no ticks
        // are expected, because then there must be no labels either.
        if (!c.heights.empty() || c.ms.empty()) {
            EXPECT_EQ(labelled, c.labelled) << "start " << c.start;
        }
    }
}

ProfilerMarkerEntry entry(const char* name, float start, float duration, uint16_t parent = 0) {
    ProfilerMarkerEntry e;
    e.name = name;
    e.start = start;
    e.duration = duration;
    e.parent = parent;
    return e;
}

// mergeRun() returns the index one past the run, so a marker that merges with nothing gives first
// + 1. The gap is measured from the end of one marker to the start of the next: in the first case
// b and c each follow after 1 pixel, while d starts 12 pixels after c ends.
TEST(ProfilerTimeline, NarrowNeighbouringSiblingsMergeIntoOneRun) {
    struct Case {
        const char* what;
        std::vector<ProfilerMarkerEntry> level;
        size_t first;
        size_t end;
    };
    // 1 pixel per ms, threshold 6 pixels.
    const Case cases[] = {
        {"three close narrow markers, the fourth too far", {entry("a", 0, 2), entry("b", 3, 2), entry("c", 6, 2), entry("d", 20, 2)}, 0, 3},
        {"a wide head merges nothing", {entry("a", 0, 10), entry("b", 11, 1)}, 0, 1},
        {"another parent ends the run", {entry("a", 0, 2, 0), entry("b", 3, 2, 1)}, 0, 1},
        {"a wide sibling ends the run", {entry("a", 0, 2), entry("b", 3, 7)}, 0, 1},
        {"a gap of the threshold ends the run", {entry("a", 0, 2), entry("b", 8, 2)}, 0, 1},
        {"a run may start later in the level", {entry("a", 0, 20), entry("b", 21, 1), entry("c", 23, 1)}, 1, 3},
        {"the last marker alone", {entry("a", 0, 1)}, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ProfilerTimeline::mergeRun(c.level, c.first, 1.0f, 6.0f), c.end) << c.what;
}

// The end index 3 is exclusive, which keeps out "C"; with its 9 ms it would otherwise lead the
// list. "A" occurs twice, 1 + 1.5 = 2.5 ms, and so comes after the single "B" with 3 ms: the order
// follows the total, not the count.
TEST(ProfilerTimeline, MergedRunIsSummarisedByNameLargestTotalFirst) {
    // Both "A" entries share one pointer, so the test holds whether names are compared by address
    // or by text.
    const char* a = "A";
    const char* b = "B";
    const std::vector<ProfilerMarkerEntry> level{entry(a, 0, 1), entry(b, 1, 3), entry(a, 4, 1.5f), entry("C", 6, 9)};
    const auto names = ProfilerTimeline::summariseRun(level, 0, 3);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].name, "B");
    EXPECT_EQ(names[0].count, 1);
    EXPECT_FLOAT_EQ(names[0].total, 3.0f);
    EXPECT_STREQ(names[1].name, "A");
    EXPECT_EQ(names[1].count, 2);
    EXPECT_FLOAT_EQ(names[1].total, 2.5f);
}

TEST(ProfilerTimeline, ZoomHistoryGoesBackAndForward) {
    ProfilerGUI window(false, nullptr);
    window.setView(0.0f, 60.0f);
    // setView() places the view without recording a step, so there is nothing to go back to yet.
    EXPECT_FALSE(window.zoomBack());
    window.zoomToMeasure(20.0f, 10.0f); // measured right to left
    // The offset is the negated start time of the view. Measuring from 20 to 10 gives the same
    // view as 10 to 20: start 10, span 10.
    EXPECT_FLOAT_EQ(window.getViewOffset(), -10.0f);
    EXPECT_FLOAT_EQ(window.getVisibleSpan(), 10.0f);
    window.widenSpan(5.0f);
    EXPECT_FLOAT_EQ(window.getVisibleSpan(), 15.0f);
    EXPECT_EQ(window.getZoomBackSize(), 2u);
    EXPECT_TRUE(window.zoomBack());
    EXPECT_FLOAT_EQ(window.getVisibleSpan(), 10.0f);
    EXPECT_TRUE(window.zoomBack());
    EXPECT_FLOAT_EQ(window.getViewOffset(), 0.0f);
    EXPECT_FLOAT_EQ(window.getVisibleSpan(), 60.0f);
    EXPECT_FALSE(window.zoomBack());
    // Each step back moved the view it left onto the forward stack, so both steps can be repeated.
    EXPECT_EQ(window.getZoomForwardSize(), 2u);
    EXPECT_TRUE(window.zoomForward());
    EXPECT_FLOAT_EQ(window.getViewOffset(), -10.0f);
    EXPECT_FLOAT_EQ(window.getVisibleSpan(), 10.0f);
    // The span is 10 here, so plain addition would give -10. It has to stay above 0, as a time
    // scale cannot be derived from an empty span.
    window.widenSpan(-20.0f);
    EXPECT_GT(window.getVisibleSpan(), 0.0f) << "the span never reaches 0";
}

// This suite needs its own name because GoogleTest does not allow TEST and TEST_F in one suite,
// and the plain tests already use ProfilerTimeline.
class ProfilerTimelineDraw : public ProfilerTest {};

TEST_F(ProfilerTimelineDraw, NavigationStartsTheViewAtAHistoryFrame) {
    startProfiler();
    ProfilerGUI window(false, nullptr);
    window.setHistoryLength(4);
    for (int i = 0; i < 12; ++i) {
        // Each frame is 1 ms longer than the one before, so adding up the wrong records would give
        // a different offset.
        frame(10 + i, [&] {
            marker("Update", 2);
            window.update();
        });
    }
    ASSERT_TRUE(window.hasHistory());
    const uint32_t first = window.getFirstHistoryFrame();
    float expected = 0.0f;
    // The view of frame 2 begins after frames 0 and 1 of the history, so their durations are
    // summed. The ring has four slots, and the oldest frame is rarely in slot 0, hence the modulo.
    for (uint32_t s = 0; s < 2; ++s) expected += window.getRecord(1, (first + s) % 4).frameDuration;
    ASSERT_GT(expected, 0.0f);
    window.navigateToFrame(2);
    EXPECT_EQ(window.getNavigationFrame(), 2);
    EXPECT_FLOAT_EQ(window.getViewOffset(), -expected);
    // Frame numbers outside the history are clamped to its ends, 3 and 0 for a length of 4.
    window.navigateToFrame(99);
    EXPECT_EQ(window.getNavigationFrame(), 3);
    window.navigateToFrame(-1);
    EXPECT_EQ(window.getNavigationFrame(), 0);
    EXPECT_FLOAT_EQ(window.getViewOffset(), 0.0f);
}

// Runs the drawing code through its different states, one change at a time by frame index, and
// checks afterwards that the captured data behind the picture is what those states needed.
TEST_F(ProfilerTimelineDraw, WindowDrawsMergedMarkersTasksAndTheRuler) {
    startProfiler();
    ImGuiTestContext imgui;
    ProfilerGUI window(false, nullptr);
    window.setFrameNavigation(true);
    for (int i = 0; i < 20; ++i) {
        frame(16, [&] {
            profiler->beginTask("Loading");
            profiler->setTaskName("level 1");
            profiler->beginMarker("Update", 0);
            for (int m = 0; m < 40; ++m) marker(m % 2 ? "Tiny" : "Small", 0);
            // The clock moves only after the 40 zero-length markers, so they start with "Update"
            // and not at its end. A child that starts where its parent ends would be left out of
            // the record.
            clock.now += 2;
            profiler->endMarker("Update", 0);
            profiler->endTask();
            imgui.beginFrame();
            if (i == 15) {
                ProfilerGUI::addMarkerStats(window.getCpuStats(), "Update", 100); // one curve
                ProfilerGUI::addMarkerStats(window.getCpuStats(), "Small", 1000); // three curves
            }
            if (i >= 17) {
                // The mouse over a statistics plot: its bucket tooltip.
                const char* title = i == 17 ? "CPU - Update (100 frames)" : "CPU - Small (1000 frames)";
                // The lookup gives null until a window of that title has been drawn. The
                // statistics are added at frame 15, so both plots exist by frame 17.
                if (ImGuiWindow* stats = ImGui::FindWindowByName(title))
                    ImGui::GetIO().MousePos = ImVec2(stats->DC.CursorStartPos.x + 100.0f, stats->DC.CursorStartPos.y + 35.0f);
            }
            if (i == 16) window.setHighlight("Tiny,-Small");
            if (i == 18) window.setView(0.0f, 2000.0f); // everything narrow: merged blocks
            window.display();
            imgui.endFrame();
        });
    }
    ASSERT_TRUE(window.hasHistory());
    const uint32_t newest = window.getFirstHistoryFrame() + window.getHistoryLength() - 1;
    const ProfilerFrameRecord& record = window.getRecord(1, newest % window.getHistoryLength());
    EXPECT_EQ(record.levels[1].size(), 40u);
    // At 0.01 pixels per ms and with no length, nothing reaches the 6 pixel threshold, so the run
    // covers the whole level.
    EXPECT_EQ(ProfilerTimeline::mergeRun(record.levels[1], 0, 0.01f, 6.0f), 40u) << "zero-length siblings all merge";
    EXPECT_NE(window.getTaskHistory(0).read, window.getTaskHistory(0).write) << "tasks were kept for their bars";
    ASSERT_EQ(window.getCpuStats().size(), 2u);
    EXPECT_TRUE(window.getCpuStats()[0].open);
}

} // namespace
} // namespace KestoTest

namespace KestoTest {
namespace {

// The first and last bucket lie on the two edges, so 99 buckets span 98 steps: index 98 is at 220
// pixels and the middle, 110, is index 49. hoveredIndex() is the inverse and takes width before
// count, the other way round from plotX().
TEST(ProfilerTimeline, StatisticsPlotPlacesAndFindsBuckets) {
    EXPECT_FLOAT_EQ(ProfilerTimeline::plotX(0, 99, 220.0f), 0.0f);
    EXPECT_FLOAT_EQ(ProfilerTimeline::plotX(98, 99, 220.0f), 220.0f);
    // The floor is the bottom, the ceiling the top; values outside are clamped; no range: bottom.
    EXPECT_FLOAT_EQ(ProfilerTimeline::plotY(2.0f, 2.0f, 6.0f, 70.0f), 70.0f);
    // (4 - 2) / (6 - 2) is half the range, and y grows downwards, so the result is half of 70.
    EXPECT_FLOAT_EQ(ProfilerTimeline::plotY(4.0f, 2.0f, 6.0f, 70.0f), 35.0f);
    EXPECT_FLOAT_EQ(ProfilerTimeline::plotY(9.0f, 2.0f, 6.0f, 70.0f), 0.0f);
    EXPECT_FLOAT_EQ(ProfilerTimeline::plotY(1.0f, 2.0f, 6.0f, 70.0f), 70.0f);
    EXPECT_FLOAT_EQ(ProfilerTimeline::plotY(1.0f, 0.0f, 0.0f, 70.0f), 70.0f);
    EXPECT_EQ(ProfilerTimeline::hoveredIndex(0.0f, 220.0f, 99), 0u);
    EXPECT_EQ(ProfilerTimeline::hoveredIndex(220.0f, 220.0f, 99), 98u);
    EXPECT_EQ(ProfilerTimeline::hoveredIndex(110.0f, 220.0f, 99), 49u);
    EXPECT_EQ(ProfilerTimeline::hoveredIndex(-5.0f, 220.0f, 99), 0u);
    EXPECT_EQ(ProfilerTimeline::hoveredIndex(500.0f, 220.0f, 99), 98u);
    // With no buckets the answer is still 0, so a caller must check the count before using it as
    // an index.
    EXPECT_EQ(ProfilerTimeline::hoveredIndex(10.0f, 220.0f, 0), 0u);
}

} // namespace
} // namespace KestoTest
