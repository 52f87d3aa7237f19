/*
 * These tests check the thread wrapper and each blocking primitive on its own, mostly with a
 * handful of threads and short sleeps. The usual pattern is to start a thread that should block,
 * give it time to get through wrongly, confirm that it hasn't, then release it and join. Where a
 * test depends on a thread already being queued, it polls the primitive's count or status instead
 * of trusting a sleep. Locals are shared with the threads by reference, so every test joins before
 * they go out of scope.
 */
#include "engine/core/threads/Sync.h"
#include "engine/core/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Kesto;
using namespace std::chrono_literals;

namespace {
// Adapts any callable to the plain function and void pointer that Thread::start takes. The thread
// receives the Runner's address, so the object must live until the join.
template <typename F>
struct Runner {
    F f;
    static int64_t entry(void* self) {
        static_cast<Runner*>(self)->f();
        return 0;
    }
};
// The default level 3 maps to nice value 0, as the priority test checks. The flag is set to 1 so
// that a test can read it back through getFlag.
template <typename F>
bool startThread(Thread& t, Runner<F>& r, const char* name = "test", int32_t level = 3) {
    ThreadDesc desc;
    desc.name = name;
    desc.priority = level;
    desc.flag = 1;
    return t.start(&Runner<F>::entry, &r, desc);
}
} // namespace

TEST(Thread, StartsRunsAndJoins) {
    std::atomic<int> value{0};
    auto body = [&] { value = 7; };
    Runner<decltype(body)> r{body};
    Thread t;
    ASSERT_TRUE(startThread(t, r, "Loading Thread"));
    EXPECT_EQ(t.getFlag(), 1);
    t.join();
    EXPECT_EQ(value.load(), 7);
    EXPECT_FALSE(t.isStarted());
}

TEST(Thread, EveryPriorityLevelStarts) {
    // The flag, the body and the runner are made anew for each level, and the join inside the loop
    // keeps them alive as long as the thread uses them.
    for (int32_t level = 0; level <= 7; ++level) {
        std::atomic<bool> ran{false};
        auto body = [&] { ran = true; };
        Runner<decltype(body)> r{body};
        Thread t;
        ASSERT_TRUE(startThread(t, r, "level", level)) << level;
        t.join();
        EXPECT_TRUE(ran.load());
    }
    EXPECT_EQ(Thread::niceForLevel(3), 0);
    // A lower nice value means more processor time, so levels above the middle are negative and
    // those below it positive.
    EXPECT_LT(Thread::niceForLevel(5), 0);
    EXPECT_GT(Thread::niceForLevel(0), 0);
}

TEST(Thread, SecondStartIsRefused) {
    auto body = [] {};
    Runner<decltype(body)> r{body};
    Thread t;
    ASSERT_TRUE(startThread(t, r));
    testing::internal::CaptureStdout();
    // The refused start must leave the first thread untouched, since that one is still joined
    // below.
    EXPECT_FALSE(startThread(t, r));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("already started"), std::string::npos);
    t.join();
}

TEST(Thread, Ids) {
    EXPECT_EQ(getCurrentThreadId(), getCurrentThreadId());
    EXPECT_EQ(getCurrentThreadId(), getMainThreadId()); // gtest runs tests on the main thread
    uint32_t other = 0;
    std::thread([&] { other = getCurrentThreadId(); }).join();
    EXPECT_NE(other, getMainThreadId());
}

TEST(Thread, ThreadLocalKeys) {
    ThreadLocalKey key;
    int here = 1;
    createThreadLocalKey(&key, &here);
    EXPECT_EQ(getThreadLocal(key), &here);
    // Starts as a non-null marker, so a null result proves that the other thread looked and found
    // no value of its own.
    void* seen = reinterpret_cast<void*>(1);
    std::thread([&] { seen = getThreadLocal(key); }).join();
    EXPECT_EQ(seen, nullptr);
    *getRandomSeed() = 5;
    // Begins at 99 so that the expected 0 must come from the new thread's own seed, which the 5
    // set on this thread must not reach.
    uint32_t otherSeed = 99;
    std::thread([&] { otherSeed = *getRandomSeed(); }).join();
    EXPECT_EQ(otherSeed, 0u);
    pthread_key_delete(key);
}

TEST(ConditionVariable, ZeroTimeoutReturnsAtOnceKeepingTheMutex) {
    Mutex m;
    ConditionVariable cv;
    m.lock();
    EXPECT_FALSE(cv.waitFor(m, 0));
    EXPECT_FALSE(m.tryLock());      // still held by us
    // A wait that times out has to take the mutex again before returning, or the unlock below
    // would release a mutex this thread doesn't hold.
    EXPECT_FALSE(cv.waitFor(m, 5)); // times out
    m.unlock();
}

TEST(Event, AutoResetSetTwiceReleasesOneWait) {
    Event e(false);
    e.set();
    // An auto-reset event is either set or not and keeps no count, so the second set adds nothing
    // and only one wait gets through.
    e.set();
    EXPECT_TRUE(e.wait(0xFFFFFFFFu));
    EXPECT_FALSE(e.wait(10));
}

TEST(Event, ManualResetReleasesEveryWait) {
    Event e(true);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) waiters.emplace_back([&] {
        e.wait();
        ++passed;
    });
    std::this_thread::sleep_for(5ms);
    e.set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(passed.load(), 3);
    // Stays set after three waiters have passed, so later waits succeed too. A waiter that arrives
    // after set is released for the same reason.
    EXPECT_TRUE(e.wait(10));
    EXPECT_TRUE(e.wait(10));
}

TEST(Event, TimedWaitTimesOut) {
    Event e;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.wait(10));
    // The bound is 9 ms for a wait of 10, which leaves room for rounding in the timer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 9ms);
}

TEST(Semaphore, SignalThreeReleasesThreeWaiters) {
    Semaphore s(0);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) waiters.emplace_back([&] {
        s.wait();
        ++passed;
    });
    std::this_thread::sleep_for(5ms);
    // Releases three waits whether or not the threads are blocked yet, because a signal with no
    // waiter stays in the count.
    s.signal(3);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(passed.load(), 3);
    EXPECT_EQ(s.getCount(), 0);
    EXPECT_FALSE(s.waitFor(5));
}

TEST(SpinSemaphore, SignalBeforeWaitPasses) {
    SpinSemaphore s(0, 10000);
    s.signal(1);
    s.wait();
    EXPECT_EQ(s.getCount(), 0);
}

TEST(SpinSemaphore, SignalThreeWithTwoBlockedLeavesOne) {
    SpinSemaphore s(0, 10);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) waiters.emplace_back([&] {
        s.wait();
        ++passed;
    });
    while (s.getCount() != -2) std::this_thread::sleep_for(1ms);
    // The count goes below zero by one for each blocked thread, so -2 means both are waiting.
    // Adding 3 wakes the two and leaves -2 + 3 = 1 for a later wait.
    s.signal(3);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(passed.load(), 2);
    EXPECT_EQ(s.getCount(), 1);
}

TEST(CountingLock, SecondTakerBlocksUntilUnlock) {
    CountingLock lock;
    lock.lock();
    std::atomic<bool> got{false};
    std::thread t([&] {
        lock.lock();
        got = true;
        lock.unlock();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(got.load());
    lock.unlock();
    t.join();
    EXPECT_TRUE(got.load());
}

TEST(ReadWriteLock, ReadersShareWritersExclude) {
    ReadWriteLock rw;
    rw.lockRead();
    // The same thread may take a second read lock here because no writer is waiting. With one
    // queued, the second call would block.
    rw.lockRead();
    EXPECT_EQ(ReadWriteLock::readers(rw.getStatus()), 2u);
    rw.unlockRead();
    rw.unlockRead();
    rw.lockWrite();
    // writers also counts a writer that is still waiting, which the next test uses to see when its
    // writer has queued.
    EXPECT_EQ(ReadWriteLock::writers(rw.getStatus()), 1u);
    rw.unlockWrite();
    EXPECT_EQ(rw.getStatus(), 0u);
}

TEST(ReadWriteLock, AReaderWaitsWhileAWriterWaits) {
    ReadWriteLock rw;
    rw.lockRead(); // holding reader
    std::atomic<int> order{0};
    std::atomic<int> writerDone{0};
    std::atomic<int> readerSawWriterDone{-1};
    std::thread writer([&] {
        rw.lockWrite();
        // Holds the lock for a while before marking completion, so a reader that slipped in beside
        // the writer would most likely read 0.
        std::this_thread::sleep_for(10ms);
        writerDone = 1;
        rw.unlockWrite();
    });
    while (ReadWriteLock::writers(rw.getStatus()) == 0) std::this_thread::yield();
    std::thread reader([&] {
        rw.lockRead(); // a writer waits: this reader must wait for it
        readerSawWriterDone = writerDone.load();
        rw.unlockRead();
    });
    while (ReadWriteLock::waiting(rw.getStatus()) == 0) std::this_thread::yield();
    // The status counts the held-back reader here but not the queued writer, which shows under
    // writers.
    EXPECT_EQ(ReadWriteLock::waiting(rw.getStatus()), 1u);
    // Must come after both threads are seen queued. Released earlier, the reader could arrive
    // before the writer and the order would prove nothing.
    rw.unlockRead(); // lets the writer in
    writer.join();
    reader.join();
    EXPECT_EQ(readerSawWriterDone.load(), 1);
    EXPECT_EQ(rw.getStatus(), 0u);
    (void)order;
}
