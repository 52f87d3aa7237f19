/*
 * Blocks and wakes threads on top of the standard mutex and condition variable. Semaphore and
 * Event sleep through ConditionVariable::waitFor and test their own state in a loop under their
 * mutex, since a wake-up alone proves nothing. Semaphore::signal notifies at most one thread, and
 * a thread that takes a unit passes the wake-up on while units and waiters remain. SpinSemaphore
 * keeps its count in an atomic and blocks in its Semaphore only after spinning in vain.
 */
#include "engine/core/threads/Sync.h"

#include <chrono>

namespace Kesto {

bool ConditionVariable::waitFor(Mutex& mutex, uint32_t ms) {
    if (ms == 0) return false;
    // The caller holds the mutex before and after the call: adopt_lock takes it over as already
    // locked, and release() lets go of it without unlocking.
    std::unique_lock<std::mutex> lock(mutex.native(), std::adopt_lock);
    if (ms == kInfinite) {
        m_cv.wait(lock);
        lock.release();
        return true;
    }
    // The answer comes from the elapsed time, so a spurious wake-up within ms also counts as true.
    const auto start = std::chrono::steady_clock::now();
    m_cv.wait_for(lock, std::chrono::milliseconds(ms));
    lock.release();
    return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms);
}

void Semaphore::wait() {
    m_mutex.lock();
    while (m_count == 0) {
        ++m_waiting;
        m_cv.waitFor(m_mutex, ConditionVariable::kInfinite);
        --m_waiting;
    }
    const bool more = m_count >= 2 && m_waiting > 0;
    --m_count;
    m_mutex.unlock();
    if (more) m_cv.notifyOne();
}

bool Semaphore::waitFor(uint32_t ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    m_mutex.lock();
    while (m_count == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            m_mutex.unlock();
            return false;
        }
        // The 1 makes up for the fraction cut off; a wait of 0 would return at once with the mutex
        // still held.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        ++m_waiting;
        m_cv.waitFor(m_mutex, static_cast<uint32_t>(left));
        --m_waiting;
    }
    const bool more = m_count >= 2 && m_waiting > 0;
    --m_count;
    m_mutex.unlock();
    if (more) m_cv.notifyOne();
    return true;
}

void Semaphore::signal(int32_t n) {
    m_mutex.lock();
    m_count += n;
    const bool anyWaiting = m_waiting > 0;
    m_mutex.unlock();
    if (anyWaiting) m_cv.notifyOne();
}

int32_t Semaphore::getCount() {
    MutexLock lock(m_mutex);
    return m_count;
}

void Event::set() {
    m_mutex.lock();
    if (m_signalled) {
        m_mutex.unlock();
        return;
    }
    m_signalled = true;
    // Notify under the mutex: a waiter may destroy the event as soon as it sees the flag.
    if (m_manualReset) m_cv.notifyAll();
    else m_cv.notifyOne();
    m_mutex.unlock();
}

void Event::reset() {
    MutexLock lock(m_mutex);
    m_signalled = false;
}

bool Event::isSet() {
    MutexLock lock(m_mutex);
    return m_signalled;
}

bool Event::wait(uint32_t ms) {
    m_mutex.lock();
    if (ms == ConditionVariable::kInfinite) {
        while (!m_signalled) m_cv.waitFor(m_mutex, ms);
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_signalled) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline || ms == 0) {
                m_mutex.unlock();
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            // At least 1, because a wait of 0 never releases the mutex that set() needs.
            m_cv.waitFor(m_mutex, static_cast<uint32_t>(left > 0 ? left : 1));
        }
    }
    if (!m_manualReset) m_signalled = false;
    m_mutex.unlock();
    return true;
}

bool SpinSemaphore::tryTake() {
    int32_t c = m_count.load(std::memory_order_relaxed);
    return c >= 1 && m_count.compare_exchange_strong(c, c - 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void SpinSemaphore::wait() {
    if (tryTake()) return;
    for (int32_t i = 0; i < m_spinLimit; ++i) {
        if (m_count.load(std::memory_order_relaxed) >= 1 && tryTake()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    // A count of 0 or less drops further, so a negative count tells signal how many threads must
    // be let through m_semaphore.
    if (m_count.fetch_sub(1, std::memory_order_acquire) >= 1) return;
    m_semaphore.wait();
}

void SpinSemaphore::signal(int32_t n) {
    // With the count at -2, signal(3) leaves 1 and releases 2 blocked threads; the third unit
    // stays for tryTake.
    const int32_t c = m_count.fetch_add(n, std::memory_order_release);
    if (c < 0) m_semaphore.signal(-c < n ? -c : n);
}

} // namespace Kesto
