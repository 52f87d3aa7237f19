// A thread that asks for the real-time FIFO policy runs under it where the system allows it, and
// under the normal policy, with one line saying so, where it does not (an unprivileged user).

#include "engine/core/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

std::atomic<int> g_runs{0};

int64_t countRun(void*) {
    g_runs.fetch_add(1);
    return 0;
}

Kesto::ThreadDesc fifoDesc() {
    Kesto::ThreadDesc desc;
    desc.name = "fifo test";
    desc.policy = SCHED_FIFO;
    return desc;
}

TEST(ThreadPolicy, FifoLevelsSpreadOverTheRangeWithThreeInTheMiddle) {
    EXPECT_EQ(Kesto::Thread::fifoPriorityForLevel(3, 1, 99), 50);
    EXPECT_EQ(Kesto::Thread::fifoPriorityForLevel(0, 1, 99), 1);
    EXPECT_EQ(Kesto::Thread::fifoPriorityForLevel(6, 1, 99), 99);
    EXPECT_EQ(Kesto::Thread::fifoPriorityForLevel(-4, 1, 99), 1);
    EXPECT_EQ(Kesto::Thread::fifoPriorityForLevel(9, 1, 99), 99);
}

TEST(ThreadPolicy, AFifoThreadRunsWhateverTheSystemAllows) {
    g_runs = 0;
    Kesto::Thread thread;
    ASSERT_TRUE(thread.start(&countRun, nullptr, fifoDesc()));
    thread.join();
    EXPECT_EQ(g_runs.load(), 1);
    EXPECT_TRUE(thread.getPolicy() == SCHED_FIFO || thread.getPolicy() == SCHED_OTHER);
}

// As a user without privilege the request is refused: the thread still runs, normally.
void runUnprivileged() {
    if (getuid() == 0 && setuid(65534) != 0) {
        std::fprintf(stderr, "could not leave root\n");
        std::_Exit(2);
    }
    g_runs = 0;
    Kesto::Thread thread;
    if (!thread.start(&countRun, nullptr, fifoDesc())) std::_Exit(3);
    thread.join();
    std::fprintf(stderr, "runs %d policy %s\n", g_runs.load(), thread.getPolicy() == SCHED_OTHER ? "normal" : "fifo");
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(ThreadPolicyDeathTest, ARefusedFifoRequestFallsBackToTheNormalPolicy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runUnprivileged(), testing::ExitedWithCode(0), "runs 1 policy normal");
}

} // namespace
