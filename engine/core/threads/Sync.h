#pragma once
// Locks and waits: Mutex, ConditionVariable (millisecond time-outs), Semaphore, Event, the
// reader/writer lock packed into one 32-bit word, the spin semaphore and the counting lock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Kesto {

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock() { return m_mutex.try_lock(); }
    // Standard-library names so that std::lock_guard / std::unique_lock work.
    bool try_lock() { return m_mutex.try_lock(); }
    std::mutex& native() { return m_mutex; }

private:
    std::mutex m_mutex;
};

using MutexLock = std::lock_guard<Mutex>;

class ConditionVariable {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;
    void notifyOne() { m_cv.notify_one(); }
    void notifyAll() { m_cv.notify_all(); }
    // With mutex locked: kInfinite waits until notified (true); 0 returns false at once without
    // releasing the mutex; otherwise true when notified before ms milliseconds passed.
    bool waitFor(Mutex& mutex, uint32_t ms);

private:
    std::condition_variable m_cv;
};

class Semaphore {
public:
    explicit Semaphore(int32_t initial = 0) : m_count(initial) {}
    void wait();
    // Waits at most ms milliseconds; true when a unit was taken.
    bool waitFor(uint32_t ms);
    void signal(int32_t n = 1);
    int32_t getCount();

private:
    int32_t m_count;
    int32_t m_waiting = 0;
    Mutex m_mutex;
    ConditionVariable m_cv;
};

class Event {
public:
    explicit Event(bool manualReset = false) : m_manualReset(manualReset) {}
    void set();
    void reset();
    // ms = 0xFFFFFFFF waits until set; otherwise false once a wait of ms times out.
    bool wait(uint32_t ms = ConditionVariable::kInfinite);
    bool isSet();

private:
    bool m_manualReset;
    bool m_signalled = false;
    ConditionVariable m_cv;
    Mutex m_mutex;
};

// A semaphore that spins on an atomic count before blocking in a Semaphore.
class SpinSemaphore {
public:
    explicit SpinSemaphore(int32_t initial = 0, int32_t spinLimit = 10000) : m_spinLimit(spinLimit), m_count(initial) {}
    void wait();
    void signal(int32_t n = 1);
    int32_t getCount() const { return m_count.load(std::memory_order_acquire); }

private:
    bool tryTake();
    int32_t m_spinLimit;
    std::atomic<int32_t> m_count;
    Semaphore m_semaphore;
};

// A lock made of an atomic count in front of a spin semaphore.
class CountingLock {
public:
    void lock() {
        if (m_count.fetch_add(1, std::memory_order_acquire) >= 1) m_semaphore.wait();
    }
    void unlock() {
        if (m_count.fetch_sub(1, std::memory_order_release) >= 2) m_semaphore.signal(1);
    }

private:
    std::atomic<int32_t> m_count{0};
    SpinSemaphore m_semaphore{0, 10000};
};

// Reader/writer lock in one 32-bit word: bits 0-9 readers holding, 10-19 readers waiting,
// 20-29 writers holding or waiting. Writers are preferred: a reader arriving while a writer
// holds or waits blocks until the writers are done. Sem is Semaphore or SpinSemaphore.
template <typename Sem>
class ReadWriteLockT {
public:
    static constexpr uint32_t kReaderOne = 1u;
    static constexpr uint32_t kWaitOne = 1u << 10;
    static constexpr uint32_t kWriterOne = 1u << 20;
    static constexpr uint32_t kMask = 0x3FFu;

    static uint32_t readers(uint32_t s) { return s & kMask; }
    static uint32_t waiting(uint32_t s) { return (s >> 10) & kMask; }
    static uint32_t writers(uint32_t s) { return (s >> 20) & kMask; }

    void lockRead() {
        uint32_t old = m_status.load(std::memory_order_relaxed);
        uint32_t next;
        do {
            next = writers(old) ? old + kWaitOne : old + kReaderOne;
        } while (!m_status.compare_exchange_weak(old, next, std::memory_order_acquire, std::memory_order_relaxed));
        if (writers(old)) m_readSem.wait();
    }
    void unlockRead() {
        const uint32_t old = m_status.fetch_sub(kReaderOne, std::memory_order_release);
        if (readers(old) == 1 && writers(old) != 0) m_writeSem.signal(1);
    }
    void lockWrite() {
        const uint32_t old = m_status.fetch_add(kWriterOne, std::memory_order_acquire);
        if (readers(old) != 0 || writers(old) != 0) m_writeSem.wait();
    }
    void unlockWrite() {
        uint32_t old = m_status.load(std::memory_order_relaxed);
        uint32_t next;
        uint32_t wake;
        do {
            next = old - kWriterOne;
            wake = waiting(old);
            if (wake) {
                next &= ~(kMask << 10);
                next += wake;
            }
        } while (!m_status.compare_exchange_weak(old, next, std::memory_order_release, std::memory_order_relaxed));
        if (wake) m_readSem.signal(static_cast<int32_t>(wake));
        else if (writers(old) > 1) m_writeSem.signal(1);
    }
    uint32_t getStatus() const { return m_status.load(std::memory_order_acquire); }

private:
    std::atomic<uint32_t> m_status{0};
    Sem m_readSem;
    Sem m_writeSem;
};

using ReadWriteLock = ReadWriteLockT<Semaphore>;
using SpinReadWriteLock = ReadWriteLockT<SpinSemaphore>;

template <typename Lock>
struct ReadLockGuard {
    explicit ReadLockGuard(Lock& l) : lock(l) { lock.lockRead(); }
    ~ReadLockGuard() { lock.unlockRead(); }
    Lock& lock;
};
template <typename Lock>
struct WriteLockGuard {
    explicit WriteLockGuard(Lock& l) : lock(l) { lock.lockWrite(); }
    ~WriteLockGuard() { lock.unlockWrite(); }
    Lock& lock;
};

// A 32-bit spin lock word (0 free, 1 held).
class SpinLock {
public:
    void lock() {
        for (;;) {
            if (m_word.exchange(1, std::memory_order_acquire) == 0) return;
            while (m_word.load(std::memory_order_relaxed) != 0) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
        }
    }
    void unlock() { m_word.store(0, std::memory_order_release); }

private:
    std::atomic<uint32_t> m_word{0};
};

} // namespace Kesto
