/*
 * Runs POSIX threads from a description and supplies the thread ids, thread-local keys and random
 * seed that go with them. start() copies the description into the Thread object and hands the
 * object itself to pthread_create; threadMain() then reads the name, level and policy back on the
 * new thread and calls the entry. The object must therefore stay alive and in place until join()
 * has returned, and join() has to come before the object can be started again.
 */
#include "engine/core/threads/Thread.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Kesto {

namespace {
thread_local uint32_t t_randomSeed = 0;
const uint32_t s_mainThreadId = getCurrentThreadId(); // static initialisation runs on the main thread
} // namespace

Thread::Thread() { LogChannels::initAll(); }

// Level 3 and every value outside 0 to 6 share the default, so an unknown level leaves the nice
// value unchanged.
int32_t Thread::niceForLevel(int32_t level) {
    switch (level) {
    case 0: return 10;
    case 1: return 6;
    case 2: return 3;
    case 4: return -3;
    case 5: return -6;
    case 6: return -10;
    default: return 0;
    }
}

// Clamps the level, then interpolates in two halves that meet at the middle, multiplying before
// the integer division to lose less. For a range of 1 to 99 the middle is 50: level 2 gives 1 + 49
// * 2 / 3 = 33, level 5 gives 50 + 49 * 2 / 3 = 82, and levels 0 and 6 give exactly 1 and 99.
int32_t Thread::fifoPriorityForLevel(int32_t level, int32_t minimum, int32_t maximum) {
    if (level < 0) level = 0;
    if (level > 6) level = 6;
    const int32_t middle = (minimum + maximum) / 2;
    if (level == 3) return middle;
    if (level < 3) return minimum + (middle - minimum) * level / 3;
    return middle + (maximum - middle) * (level - 3) / 3;
}

void* Thread::threadMain(void* self) {
    Thread* thread = static_cast<Thread*>(self);
    if (thread->m_name[0]) pthread_setname_np(pthread_self(), thread->m_name);
    // A real-time thread already had its level turned into a FIFO priority by start(), so only the
    // normal policy gets a nice value.
    const int32_t nice = thread->m_policy == SCHED_OTHER ? niceForLevel(thread->m_level) : 0;
    if (nice != 0) {
        // Relative priority under the normal policy. Raising it needs privilege; when the system
        // refuses, the thread keeps the process's priority (quietly: this is expected).
        const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
        // getpriority() can return -1 as a valid nice value, so errno is cleared first and is the
        // only sign of failure.
        errno = 0;
        const int base = getpriority(PRIO_PROCESS, 0);
        // Passing the kernel thread id makes Linux change this one thread. With a base of 0, level
        // 5 asks for -6.
        if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), base + nice);
    }
    const int64_t result = thread->m_entry(thread->m_data);
    // The entry's result travels as the thread's exit value; join() passes no place for it, so it
    // is dropped there.
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

bool Thread::start(Entry entry, void* data, const ThreadDesc& desc) {
    if (m_started) {
        printText("Thread::start: thread \"%s\" is already started\n", m_name);
        return false;
    }
    // These fields are written before pthread_create because the new thread reads them without a
    // lock.
    m_entry = entry;
    m_data = data;
    m_flag = desc.flag;
    m_level = desc.priority;
    {
        const char* name = desc.name ? desc.name : "";
        // strncpy writes no terminator when it cuts, hence the explicit zero. At most 15
        // characters remain, which is also the Linux limit for thread names.
        std::strncpy(m_name, name, sizeof m_name - 1);
        m_name[sizeof m_name - 1] = 0;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Zero asks for the default of 64 KiB; sizes below the system's minimum are raised, since
    // pthread_attr_setstacksize would refuse them.
    size_t stack = desc.stackSize ? desc.stackSize : 65536;
    if (stack < static_cast<size_t>(PTHREAD_STACK_MIN)) stack = PTHREAD_STACK_MIN;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Sanitizers need far more stack than the engine's threads ask for.
    if (stack < 1024 * 1024) stack = 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    if (stack < 1024 * 1024) stack = 1024 * 1024;
#endif
#endif
    int rc = pthread_attr_setstacksize(&attr, stack);
    // A refused size is not fatal: the attributes keep their earlier stack size and creation goes
    // on.
    if (rc != 0) printText("Thread::start: stack size %zu refused (%s)\n", stack, std::strerror(rc));
    m_policy = SCHED_OTHER;
    // Stands for "no thread yet", so the normal branch below runs both when real time was not
    // asked for and when it was refused.
    rc = -1;
    if (desc.policy == SCHED_FIFO) {
        // Real time only when asked and allowed: without the privilege the system refuses it
        // (EPERM), and the work must still run, so the normal policy takes over.
        sched_param param = {};
        param.sched_priority = fifoPriorityForLevel(desc.priority, sched_get_priority_min(SCHED_FIFO),
                                                    sched_get_priority_max(SCHED_FIFO));
        // Without explicit scheduling the policy and priority set in the attributes would be
        // ignored in favour of the creator's.
        pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
        pthread_attr_setschedparam(&attr, &param);
        // Set before the thread starts, which reads it; no thread exists when the create fails.
        m_policy = SCHED_FIFO;
        rc = pthread_create(&m_handle, &attr, &Thread::threadMain, this);
        if (rc != 0) {
            // Put back before the second attempt, so that threadMain() applies the nice value.
            m_policy = SCHED_OTHER;
            printText("Thread::start: real-time scheduling refused for \"%s\" (%s); the normal policy is used\n", m_name,
                      std::strerror(rc));
        }
    }
    if (rc != 0) {
        // The normal scheduling policy, inherited from the creator: relative priorities are
        // applied as nice values in threadMain.
        pthread_attr_setinheritsched(&attr, PTHREAD_INHERIT_SCHED);
        pthread_attr_setschedpolicy(&attr, SCHED_OTHER);
        sched_param param = {};
        pthread_attr_setschedparam(&attr, &param);
        rc = pthread_create(&m_handle, &attr, &Thread::threadMain, this);
    }
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        printText("Thread::start: could not create thread \"%s\" (%s)\n", m_name, std::strerror(rc));
        return false;
    }
    m_started = true;
    return true;
}

// Clearing m_started lets the object be started again and turns a second join() into a no-op.
void Thread::join() {
    if (!m_started) return;
    pthread_join(m_handle, nullptr);
    m_started = false;
}

void Thread::sleepMs(uint32_t ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

uint32_t getCurrentThreadId() {
    const pthread_t self = pthread_self();
    uint64_t value = 0;
    // A handle shorter than 8 bytes leaves the rest of the word zero, so eight defined bytes are
    // hashed in either case.
    std::memcpy(&value, &self, sizeof self < sizeof value ? sizeof self : sizeof value);
    uint32_t h = 0x811c9dc5u;
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<uint32_t>((value >> (8 * i)) & 0xFF);
        h *= 16777619u;
    }
    return h;
}

uint32_t getMainThreadId() { return s_mainThreadId; }

// The initial value is set for the calling thread only; other threads read null until they set
// their own. The key has no destructor, so stored objects are not freed when a thread ends.
void createThreadLocalKey(ThreadLocalKey* key, void* initial) {
    const int rc = pthread_key_create(key, nullptr);
    if (rc != 0) {
        printText("createThreadLocalKey: %s\n", std::strerror(rc));
        return;
    }
    pthread_setspecific(*key, initial);
}

void setThreadLocal(ThreadLocalKey key, void* value) { pthread_setspecific(key, value); }
void* getThreadLocal(ThreadLocalKey key) { return pthread_getspecific(key); }

uint32_t* getRandomSeed() { return &t_randomSeed; }

} // namespace Kesto
