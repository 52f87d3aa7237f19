// GPU timing: timestamp queries per frame and per marker, read back frames in flight behind.
#include <gtest/gtest.h>

#include "VulkanTestSupport.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/profiler/ProfilerExporter.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/vulkan/VKGpuThreadInfo.h"
#include "support/FakeManagers.h"

using namespace Kesto;
using Profiling::kNoEvent;

namespace {

// Drives GPU timestamp markers through real frames and checks the timings that come back. gpuFrame
// runs one frame in a fixed order: the Vulkan frame, a clear, the timer's own frame begin, the
// caller's markers, then the end of the frame. Results lag behind recording, so the tests that
// read timings run several frames and then look at older ones. The last test reaches GPU markers
// through Profiler and ProfilerExporter instead. Fake time advances by 16 per frame, which makes
// frame durations exact.
class GpuTimingTest : public KestoTest::VulkanTest {
protected:
    // One frame: the frame begin of the timeline, then the body's markers, around a clear.
    template <typename Body>
    void gpuFrame(VKGpuThreadInfo& gpu, uint32_t n, Body body) {
        vk->beginFrame();
        GraphicContext* context = vk->getCurrentContext();
        context->clear(1, 0, 0.2f, 0.2f, 0.2f, 1.0f, 1.0f); // a render pass is open at the frame begin
        gpu.beginFrame(n);
        body(context);
        vk->endFrame();
        clock.now += 16;
    }

    KestoTest::FakeTimeMgr clock;
};

TEST_F(GpuTimingTest, FramesResolveFramesInFlightBehindAndOnce) {
    startContext(nullptr, 2);
    VKGpuThreadInfo gpu;
    gpu.init(4, 16);
    ASSERT_TRUE(gpu.hasQueryPools());
    for (uint32_t n = 1; n <= 10; ++n) {
        gpuFrame(gpu, n, [&](GraphicContext* context) {
            if (n == 5) return; // a frame without markers
            // ASSERT leaves the lambda and not the test, so the frame is still ended and the loop
            // goes on.
            ASSERT_NE(gpu.beginMarker("Outer", 0, context), kNoEvent);
            ASSERT_NE(gpu.beginMarker("Inner", 0, context), kNoEvent);
            context->clear(1, 0, 0.5f, 0.1f, 0.1f, 1.0f, 1.0f);
            EXPECT_NE(gpu.endMarker("Inner", 0, context), kNoEvent);
            EXPECT_NE(gpu.endMarker("Outer", 0, context), kNoEvent);
        });
        if (n == 9) {
            // The timer trails the current frame by two: frame 9 has resolved 7, and frame 10
            // reaches 8.
            EXPECT_EQ(gpu.getResolvedFrame(), 7u);
        }
    }
    // beginFrame(10) read frame 7 at most; frames 2, 3, 4, 6 and 7 were each read once, frame 5
    // (no markers) never.
    EXPECT_EQ(gpu.getResolvedFrame(), 8u);
    EXPECT_EQ(gpu.getFramesRead(), 5u);
    EXPECT_TRUE(gpu.hasMarker(6));
    EXPECT_FALSE(gpu.hasMarker(7));
    // Nested markers nest.
    const uint32_t outer = gpu.firstEventOfFrame(7);
    ASSERT_NE(outer, kNoEvent);
    const uint32_t inner = gpu.nextEvent(7, outer);
    ASSERT_NE(inner, kNoEvent);
    EXPECT_STREQ(gpu.getEventName(inner), "Inner");
    EXPECT_EQ(gpu.getEventDepth(inner), 1u);
    const int64_t outerDuration = gpu.getMarkerDuration(outer);
    const int64_t innerDuration = gpu.getMarkerDuration(inner);
    EXPECT_GE(innerDuration, 0);
    EXPECT_GE(outerDuration, innerDuration);
    EXPECT_GE(gpu.getMarkerTime(7, inner), gpu.getMarkerTime(7, outer));
    // The clock moved 16 between frames 7 and 8, and the duration is that step times 1,000,000.
    EXPECT_EQ(gpu.getFrameDuration(7), 16'000'000);
    gpu.release();
}

TEST_F(GpuTimingTest, OpenMarkersAreNeverWaitedOnAndRingsWrapCleanly) {
    startContext(nullptr, 2);
    VKGpuThreadInfo gpu;
    gpu.init(4, 8);
    // Kept outside the loop because the marker is opened in frame 20 and inspected in frame 23.
    uint32_t open = kNoEvent;
    // Many laps of the rings: every query is reset before it is written again.
    for (uint32_t n = 1; n <= 40; ++n) {
        gpuFrame(gpu, n, [&](GraphicContext* context) {
            // Six pairs in each of 40 frames make 240, far beyond the 4 x 8 given to init, so
            // slots have to be reused.
            for (int i = 0; i < 6; ++i) {
                gpu.beginMarker("Pass", 0, context);
                gpu.endMarker("Pass", 0, context);
            }
            if (n == 20) open = gpu.beginMarker("Left open", 0, context);
        });
        if (n == 23) {
            // Frame 20 was read back without waiting on the open marker; its end is unknown.
            EXPECT_EQ(gpu.getResolvedFrame(), 21u);
            ASSERT_NE(open, kNoEvent);
            EXPECT_STREQ(gpu.getEventName(open), "Left open");
            // -1 sets an unknown duration apart from a measured one, which may be 0.
            EXPECT_EQ(gpu.getMarkerDuration(open), -1);
        }
    }
    EXPECT_GE(gpu.getResolvedFrame(), 37u);
    gpu.release();
}

TEST_F(GpuTimingTest, AFullRingRefusesWithoutRecording) {
    startContext(nullptr, 2);
    VKGpuThreadInfo gpu;
    gpu.init(4, 4);
    gpuFrame(gpu, 1, [&](GraphicContext* context) {
        uint32_t accepted = 0;
        while (gpu.beginMarker("M", 0, context) != kNoEvent) {
            // Closing a marker does not give its place back within the frame, which is why the
            // loop ends.
            gpu.endMarker("M", 0, context);
            ++accepted;
        }
        // 15 is one less than the 4 x 4 given to init.
        EXPECT_EQ(accepted, 15u);
        // The refused begin left nothing open, so an end with the same name has no marker to close
        // and is refused too.
        EXPECT_EQ(gpu.endMarker("M", 0, context), kNoEvent);
    });
    gpu.release();
}

TEST_F(GpuTimingTest, ProfilerRecordsGpuMarkersForTheExport) {
    startContext(nullptr, 2);
    {
        Profiler profiler;
        profiler.start(5, 64, 16);
        ProfilerExporter exporter;
        for (int n = 1; n <= 12; ++n) {
            vk->beginFrame();
            GraphicContext* context = vk->getCurrentContext();
            profiler.beginFrame();
            profiler.beginMarker("Display::paint", 0);
            profiler.beginGpuMarker("Display::paint", context, 0);
            context->clear(1, 0, 0.1f, 0.3f, 0.1f, 1.0f, 1.0f);
            profiler.endGpuMarker("Display::paint", context, 0);
            profiler.endMarker("Display::paint", 0);
            exporter.start();
            vk->endFrame();
            clock.now += 16;
        }
        uint64_t gpuEvents = 0;
        // GPU events are recognised by tid 0; events with another tid are not counted.
        for (uint64_t i = 0; i < exporter.getEventCount(); ++i) gpuEvents += exporter.getEvent(i).tid == 0 ? 1 : 0;
        EXPECT_GT(gpuEvents, 0u);
        profiler.stop();
    }
}

} // namespace
