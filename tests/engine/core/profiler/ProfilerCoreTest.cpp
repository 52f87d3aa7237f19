/*
 * Drives the profiler through frames, markers, tasks and threads, and reads back what it kept in
 * each thread's event ring. A typical case starts a profiler through the fixture, begins a frame,
 * records through the profiler or straight on the calling thread's buffer, and then checks event
 * numbers, depths and durations. The fixture's clock counts milliseconds while marker times are
 * nanoseconds, so a step of 4 reads back as 4'000'000. Work on a second thread is joined before
 * the test looks at its results.
 */
#include "ProfilerTestSupport.h"

#include <cstring>
#include <string>
#include <thread>

#include "engine/core/hash/HashedName.h"
#include "engine/core/threads/Thread.h"

using namespace Kesto;
using Profiling::kNoEvent;

namespace KestoTest {
namespace {

// The lookup goes by the calling thread, so this gives the main thread's buffer only when called
// from the test body. The pointer is good until the profiler stops or the thread registers again.
Profiling::CpuThreadInfo* mainBuffer(Profiler& profiler) { return profiler.getCurrentThreadInfo(); }

TEST_F(ProfilerTest, HashesOfTheFrameMarkers) {
    // Fixed values pin the hash function, so a change to its arithmetic shows up here.
    EXPECT_EQ(djb2Hash("START FRAME"), 1317066910u);
    EXPECT_EQ(djb2Hash("END FRAME"), 368303335u);
    EXPECT_EQ(Profiling::markerHash(""), 0u);
}

TEST_F(ProfilerTest, StartRegistersTheMainThreadAndStopClears) {
    startProfiler();
    EXPECT_EQ(Profiler::get(), profiler.get());
    ASSERT_NE(mainBuffer(*profiler), nullptr);
    EXPECT_STREQ(mainBuffer(*profiler)->getName(), "MainThread");
    // Capacity is frames kept times events per frame. The fixture's defaults give 5 * 8192 = 40960
    // CPU events and 5 * 1024 = 5120 GPU events.
    EXPECT_EQ(mainBuffer(*profiler)->getCapacity(), 5u * 8192u);
    EXPECT_EQ(profiler->getGpuThreadInfo()->getCapacity(), 5u * 1024u);
    EXPECT_STREQ(profiler->getGpuThreadInfo()->getName(), "GPU");
    profiler->beginFrame();
    EXPECT_EQ(profiler->getThreadCount(), 1u);
    EXPECT_EQ(profiler->getThreadId(0), getCurrentThreadId());
    // A stopped profiler can still be queried: it reports no frames and no buffer for this thread.
    // The global pointer is checked only after the object itself is destroyed.
    profiler->stop();
    EXPECT_EQ(profiler->getFrameCount(), 0u);
    EXPECT_EQ(profiler->getCurrentThreadInfo(), nullptr);
    profiler.reset();
    EXPECT_EQ(Profiler::get(), nullptr);
}

// A deferred start allocates no ring: markers and tasks are refused and frames pass, until
// startDeferred starts the profiler with the kept sizes (once).
TEST_F(ProfilerTest, ADeferredStartRecordsNothingUntilStarted) {
    // Built by hand, because startProfiler would start it at once.
    profiler = std::make_unique<Profiler>();
    profiler->deferStart(5, 8192, 1024);
    EXPECT_TRUE(profiler->isStartDeferred());
    EXPECT_FALSE(profiler->isStarted());
    frame(16, [&] {
        EXPECT_EQ(profiler->beginMarker("A", 0), kNoEvent);
        EXPECT_EQ(profiler->endMarker("A", 0), kNoEvent);
        EXPECT_EQ(profiler->beginGpuMarker("G", nullptr, 0), kNoEvent);
        // Tasks return nothing to check; the calls only have to pass without a buffer to write to.
        profiler->beginTask("Load");
        profiler->endTask();
    });
    // A first marker normally registers its thread, as ThreadNames shows. Before the start it must
    // not, so the thread count below stays 0.
    std::thread([&] { EXPECT_EQ(profiler->beginMarker("Worker", 0), kNoEvent); }).join();
    EXPECT_EQ(profiler->getCurrentThreadInfo(), nullptr);
    EXPECT_EQ(profiler->getThreadCount(), 0u);
    EXPECT_EQ(profiler->getGpuThreadInfo()->getCapacity(), 0u);

    profiler->startDeferred();
    EXPECT_FALSE(profiler->isStartDeferred());
    ASSERT_TRUE(profiler->isStarted());
    Profiling::CpuThreadInfo* buffer = mainBuffer(*profiler);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer->getName(), "MainThread");
    EXPECT_EQ(buffer->getCapacity(), 5u * 8192u);
    EXPECT_EQ(profiler->getGpuThreadInfo()->getCapacity(), 5u * 1024u);
    // Started inside a frame: GPU markers wait for the next frame begin.
    EXPECT_EQ(profiler->beginGpuMarker("G", nullptr, 0), kNoEvent);
    profiler->startDeferred(); // already started: the same buffer stays
    EXPECT_EQ(mainBuffer(*profiler), buffer);
    frame(16, [&] {
        marker("A", 2);
        EXPECT_NE(profiler->beginGpuMarker("G", nullptr, 0), kNoEvent);
        profiler->endGpuMarker("G", nullptr, 0);
    });
    frame(16);
    // A is found in frame 1, so the frame that passed before the start was not counted. The empty
    // frame just before this line completes frame 1 so that it can be read.
    EXPECT_NE(buffer->firstEventOfFrame(1), kNoEvent);
}

// Stopping a profiler that never started leaves nothing to start later.
TEST_F(ProfilerTest, AStopBeforeTheDeferredStartCancelsIt) {
    profiler = std::make_unique<Profiler>();
    profiler->deferStart(5, 64, 16);
    profiler->stop();
    // The kept sizes went with the stop, so this call finds nothing to start and no ring is made.
    profiler->startDeferred();
    EXPECT_FALSE(profiler->isStarted());
    EXPECT_EQ(profiler->getCurrentThreadInfo(), nullptr);
}

TEST_F(ProfilerTest, FramesWithoutMarkersAreEmptyAndEventsIterateInOrder) {
    startProfiler();
    // Frame 1 is empty, frame 2 holds A and B, frame 3 is empty, and frame 4 is begun only to
    // complete frame 3.
    frame(16);
    frame(16, [&] {
        marker("A", 2);
        marker("B", 3);
    });
    frame(16);
    frame(16); // frame 3 is complete once frame 4 has begun
    Profiling::CpuThreadInfo* buffer = mainBuffer(*profiler);
    EXPECT_EQ(buffer->firstEventOfFrame(1), kNoEvent);
    EXPECT_EQ(buffer->firstEventOfFrame(3), kNoEvent);
    const uint32_t a = buffer->firstEventOfFrame(2);
    ASSERT_NE(a, kNoEvent);
    EXPECT_STREQ(buffer->getEventName(a), "A");
    // The frame number bounds the walk: one ring holds the events of several frames, and after B
    // the answer is kNoEvent, not an event of a later frame.
    const uint32_t b = buffer->nextEvent(2, a);
    ASSERT_NE(b, kNoEvent);
    EXPECT_STREQ(buffer->getEventName(b), "B");
    EXPECT_EQ(buffer->nextEvent(2, b), kNoEvent);
    // Nanoseconds, in whole milliseconds of the clock.
    EXPECT_EQ(buffer->getMarkerDuration(a), 2'000'000);
    // Marker times count from the start of their frame. A took 2 ms before B began.
    EXPECT_EQ(buffer->getMarkerTime(2, b), 2'000'000);
    EXPECT_EQ(buffer->getFrameDuration(2), 21'000'000); // 5 ms of markers + 16 ms
}

TEST_F(ProfilerTest, RingAcceptsWhatTheOlderFramesLeave) {
    startProfiler();
    Profiling::CpuThreadInfo* buffer = mainBuffer(*profiler);
    // Before F frames have passed the ring holds n - 1 events.
    profiler->beginFrame();
    uint32_t accepted = 0;
    // Each marker is closed as soon as it is accepted, so the loop ends because the ring is full
    // and not because of the limit on open markers. Of 40960 slots, 40959 take an event.
    while (buffer->beginMarker("M", 0) != kNoEvent) {
        buffer->endMarker("M", 0);
        ++accepted;
    }
    EXPECT_EQ(accepted, 5u * 8192u - 1u);

    // Restart: four full older frames, then the current one accepts exactly one frame's worth.
    profiler->stop();
    profiler.reset();
    startProfiler();
    // The earlier pointer belonged to the profiler that was just destroyed, so the buffer is
    // looked up again.
    buffer = mainBuffer(*profiler);
    for (int f = 0; f < 4; ++f) {
        profiler->beginFrame();
        for (int i = 0; i < 8192; ++i) {
            ASSERT_NE(buffer->beginMarker("M", 0), kNoEvent) << "frame " << f << " event " << i;
            buffer->endMarker("M", 0);
        }
    }
    profiler->beginFrame(); // frame 5: frames 1 to 4 are kept and full
    for (int i = 0; i < 8192; ++i) {
        ASSERT_NE(buffer->beginMarker("M", 0), kNoEvent) << "event " << i;
        buffer->endMarker("M", 0);
    }
    // Four older frames and this one make 5 * 8192 = 40960 events, the whole ring. The next marker
    // is refused so that no kept frame is overwritten, and the refusal leaves no open level
    // behind.
    EXPECT_EQ(buffer->beginMarker("M", 0), kNoEvent);
    EXPECT_EQ(buffer->getDepth(), 0u);
    profiler->beginFrame(); // frame 6 drops frame 1: room again
    EXPECT_NE(buffer->beginMarker("M", 0), kNoEvent);
}

TEST_F(ProfilerTest, EndingAnOuterMarkerClosesTheInnerOnes) {
    startProfiler();
    Profiling::CpuThreadInfo* buffer = mainBuffer(*profiler);
    profiler->beginFrame();
    const uint32_t a = profiler->beginMarker("A", 0);
    const uint32_t b = profiler->beginMarker("B", 0);
    clock.now += 4;
    // The end is matched by name and returns the event number of the marker it closes, not of the
    // innermost one.
    EXPECT_EQ(profiler->endMarker("A", 0), a);
    EXPECT_EQ(buffer->getDepth(), 0u);
    EXPECT_EQ(buffer->getMarkerDuration(a), 4'000'000);
    // -1 means that no end was recorded: B was closed along with A without getting a time of its
    // own.
    EXPECT_EQ(buffer->getMarkerDuration(b), -1);
    // The depth is the one at which the marker was opened, counted from 0, and it stays readable
    // after the marker is closed.
    EXPECT_EQ(buffer->getEventDepth(b), 1u);
    // B is no longer open.
    EXPECT_EQ(profiler->endMarker("B", 0), kNoEvent);
}

TEST_F(ProfilerTest, UnmatchedEndsAndDepthLimit) {
    startProfiler();
    Profiling::CpuThreadInfo* buffer = mainBuffer(*profiler);
    profiler->beginFrame();
    EXPECT_EQ(profiler->endMarker("never opened", 0), kNoEvent);
    // Every marker has its own text in static storage, so a name stays valid and unchanged for as
    // long as an event may refer to it.
    static const char* names[33];
    static char texts[33][8];
    for (int i = 0; i < 33; ++i) {
        std::snprintf(texts[i], sizeof texts[i], "M%d", i);
        names[i] = texts[i];
    }
    for (int i = 0; i < 32; ++i) ASSERT_NE(profiler->beginMarker(names[i], 0), kNoEvent);
    // Kept to show that a refused begin writes nothing to the ring.
    const uint32_t written = buffer->getWritePosition();
    EXPECT_EQ(profiler->beginMarker(names[32], 0), kNoEvent) << "a 33rd open marker is refused";
    EXPECT_EQ(buffer->getDepth(), 32u);
    EXPECT_EQ(buffer->getWritePosition(), written);
    // The refused marker was never opened, so its end must match nothing and close nothing.
    EXPECT_EQ(profiler->endMarker(names[32], 0), kNoEvent);
    // Ending the outermost marker closes all 32 at once.
    EXPECT_NE(profiler->endMarker(names[0], 0), kNoEvent);
    EXPECT_EQ(buffer->getDepth(), 0u);
}

TEST_F(ProfilerTest, ThreadNames) {
    startProfiler();
    uint32_t otherId = 0;
    std::string unnamed, cut;
    std::thread worker([&] {
        otherId = getCurrentThreadId();
        profiler->beginMarker("Work", 0); // registers the thread
        unnamed = profiler->getCurrentThreadInfo()->getName();
        profiler->endMarker("Work", 0);
        // The thread already has a buffer from its first marker, so this replaces it. Of the 40
        // characters 31 remain, which with the terminator makes 32 bytes.
        profiler->registerThread("0123456789012345678901234567890123456789");
        cut = profiler->getCurrentThreadInfo()->getName();
    });
    worker.join();
    char expected[32];
    // A thread that registers itself through its first marker is named after its id in
    // hexadecimal.
    std::snprintf(expected, sizeof expected, "0x%x", otherId);
    EXPECT_EQ(unnamed, expected);
    EXPECT_EQ(cut, "0123456789012345678901234567890");
    // Registering again replaced the thread's buffer; the old one is freed at the next frame.
    profiler->beginFrame();
    EXPECT_EQ(profiler->getThreadCount(), 2u);
    bool found = false;
    // The search goes by thread id, so the test does not depend on the order of the list. The name
    // shows that the entry leads to the new buffer and not to the replaced one.
    for (uint32_t i = 0; i < profiler->getThreadCount(); ++i) {
        if (profiler->getThreadId(i) == otherId) {
            found = true;
            EXPECT_STREQ(profiler->getThreadInfo(i)->getName(), cut.c_str());
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(ProfilerTest, UnregisteredThreadsLeaveTheList) {
    startProfiler();
    std::thread worker([&] {
        profiler->beginMarker("Work", 0);
        profiler->endMarker("Work", 0);
        // The call takes no argument and acts on the calling thread, so the worker has to make it
        // itself. Its buffer is gone for the worker at once; the list is checked after the next
        // frame begin.
        profiler->unregisterThread();
        EXPECT_EQ(profiler->getCurrentThreadInfo(), nullptr);
    });
    worker.join();
    profiler->beginFrame();
    EXPECT_EQ(profiler->getThreadCount(), 1u);
    EXPECT_EQ(profiler->getThreadId(0), getCurrentThreadId());
}

TEST_F(ProfilerTest, TaskRingKeepsTheNewest511) {
    startProfiler();
    static char names[600][16];
    // No frame is begun in this test: tasks are recorded without one.
    for (int i = 0; i < 600; ++i) {
        std::snprintf(names[i], sizeof names[i], "task %d", i);
        profiler->beginTask("Texture");
        profiler->setTaskName(names[i]);
        clock.now += 1;
        profiler->endTask();
    }
    Profiling::CpuThreadInfo* buffer = mainBuffer(*profiler);
    Profiling::TaskRecord record;
    std::vector<std::string> popped;
    while (buffer->popTaskRecord(record)) {
        EXPECT_STREQ(record.category, "Texture");
        // One millisecond of the clock gives 1000, so task times are microseconds, unlike the
        // nanoseconds of markers.
        EXPECT_EQ(record.end - record.start, 1000u);
        popped.push_back(record.detail.c_str());
    }
    ASSERT_EQ(popped.size(), 511u);
    // Tasks 0 to 599 went in and 511 are kept, so the first 600 - 511 = 89 of them, 0 to 88, were
    // overwritten. Records come out oldest first.
    EXPECT_EQ(popped.front(), "task 89");
    EXPECT_EQ(popped.back(), "task 599");
    EXPECT_FALSE(buffer->popTaskRecord(record));
    // After endTask there is no current task, which a null category marks.
    EXPECT_EQ(buffer->getCurrentTask().category, nullptr);
}

TEST_F(ProfilerTest, MarkerContextMovesOpenMarkersToAnotherThread) {
    startProfiler();
    profiler->beginFrame();
    const uint32_t root = profiler->beginMarker("Outer", 0);
    profiler->beginMarker("Inner", 0);
    profiler->beginTask("Shader");
    profiler->setTaskName("shaders/Basic_vs.shl");
    Profiling::MarkerContext context;
    // Saving closes the open markers on this thread and lists their names from the outermost
    // inwards, together with the current task.
    profiler->saveMarkerContext(context);
    Profiling::CpuThreadInfo* buffer = mainBuffer(*profiler);
    EXPECT_EQ(buffer->getDepth(), 0u);
    EXPECT_EQ(context.count, 2u);
    EXPECT_EQ(context.rootMarker, root);
    EXPECT_STREQ(context.names[0], "Outer");
    EXPECT_STREQ(context.names[1], "Inner");
    EXPECT_STREQ(context.taskCategory, "Shader");
    EXPECT_STREQ(context.taskDetail.c_str(), "shaders/Basic_vs.shl");
    // The root has an end time now; it would read -1 if the save had dropped it without one.
    EXPECT_GE(buffer->getMarkerDuration(root), 0);

    uint32_t parentMarker = 0, parentThread = 0, depth = 0;
    std::string detail;
    // The context is captured by reference and has to outlive the job, which the join below
    // ensures.
    std::thread job([&] {
        profiler->restoreMarkerContext(context);
        Profiling::CpuThreadInfo* own = profiler->getCurrentThreadInfo();
        depth = own->getDepth();
        // Open event 0 is the outermost restored marker. It carries the link back: the event
        // number of the original root and the id of the thread that saved it.
        const uint32_t first = own->getOpenEvent(0);
        parentMarker = own->getParentMarker(first);
        parentThread = own->getParentThread(first);
        detail = own->getCurrentTask().detail.c_str();
    });
    job.join();
    EXPECT_EQ(depth, 2u);
    EXPECT_EQ(parentMarker, root);
    // Evaluated on the main thread, so this is the id of the saving thread, not of the job.
    EXPECT_EQ(parentThread, getCurrentThreadId());
    EXPECT_EQ(detail, "shaders/Basic_vs.shl");
}

TEST_F(ProfilerTest, ScopeMarkerClosesOnEveryWayOut) {
    startProfiler();
    profiler->beginFrame();
    auto body = [&](bool early) {
        // The macro is given only a name and no profiler, so it also has to cope with there being
        // none, as in the last call of this test.
        KESTO_PROFILE_SCOPE("Scoped");
        if (early) return 1;
        return 2;
    };
    body(true);
    body(false);
    // A marker left open by either return would show here as a depth above 0.
    EXPECT_EQ(mainBuffer(*profiler)->getDepth(), 0u);
    profiler->stop();
    profiler.reset();
    body(true); // no profiler: nothing happens
}

} // namespace
} // namespace KestoTest
