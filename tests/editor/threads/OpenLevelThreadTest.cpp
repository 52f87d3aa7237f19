// A level opened by the editor on a worker thread while the main thread reads the progress counter,
// as the meta state's level job does: the counter only grows, ends 1000 × weight above where it
// started, and what the worker built is whole once it has ended.

#include "tests/editor/EditorTestWorld.h"

#include "engine/core/threads/Thread.h"

#include <gtest/gtest.h>

#include <thread>

using EditorTest::EditorWorld;

namespace {

struct WorkerCase {
    const char* name;
    bool valid;
    uint32_t start;
    float weight;
};

class OpenOnAWorker : public EditorWorld, public testing::WithParamInterface<WorkerCase> {};

TEST_P(OpenOnAWorker, TheMainThreadSeesTheCounterOnlyGrowToItsEnd) {
    const WorkerCase& c = GetParam();
    writeLevel("Job", 40, 60, 50, {0, 1, 2});
    if (!c.valid) write("Levels/Job.lvl", "{\"level\": [1, 2]}");
    std::atomic<uint32_t> progress{c.start};
    std::atomic<int> done{0};
    bool opened = !c.valid;
    std::thread worker([&] {
        opened = editor->openLevel("Levels/Job.lvl", &progress, c.weight);
        done.store(1, std::memory_order_release);
    });
    std::vector<uint32_t> seen;
    while (done.load(std::memory_order_acquire) == 0) {
        const uint32_t value = progress.load(std::memory_order_acquire);
        if (seen.empty() || seen.back() != value) seen.push_back(value);
        std::this_thread::yield();
    }
    worker.join();
    seen.push_back(progress.load());

    const uint32_t end = c.start + static_cast<uint32_t>(1000.0f * c.weight);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]) << i;
    EXPECT_EQ(seen.back(), end);
    EXPECT_GE(seen.front(), c.start);
    EXPECT_EQ(opened, c.valid);
    EXPECT_EQ(editor->hasOpenLevels(), c.valid);
    if (c.valid) {
        LevelView& view = *editor->getCurrentLevelView();
        EXPECT_EQ(view.getLevel()->cellCountX, 60);
        EXPECT_EQ(view.getLevel()->palette.size(), 41u);
        EXPECT_EQ(view.getUndoHistory().count(), 1u);
        EXPECT_EQ(view.getSavedContentHash(), view.computeContentHash());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, OpenOnAWorker,
                         testing::Values(WorkerCase{"WholeWeight", true, 0, 1.0f}, WorkerCase{"ShareOfAJob", true, 250, 0.66f},
                                         WorkerCase{"SmallShare", true, 10, 0.01f},
                                         WorkerCase{"LevelThatDoesNotLoad", false, 300, 0.5f}),
                         [](const testing::TestParamInfo<WorkerCase>& info) { return info.param.name; });

} // namespace
