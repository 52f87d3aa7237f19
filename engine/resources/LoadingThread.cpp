/*
 * Loads resources on one dedicated thread and lets several requesters share the same work. A
 * request first tries to finish at once, then joins or creates a record under its kind and id; the
 * creator alone starts the work, by queueing a task or running it inline. Finished work is
 * credited to every waiter by completeRequest before the ticket's counter reaches 0. Each ticket
 * must then be given up through waitRequest or cancelRequest, since only these remove the record.
 * The entry points at the end choose between this path and direct work on the calling thread.
 */
#include "engine/resources/LoadingThread.h"

#include "engine/core/jobs/JobMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

namespace Kesto {

// ---- the thread ----

LoadingThread::LoadingThread(int32_t value, int32_t stackSize, int32_t level, bool startNow)
    : m_value(value), m_stackSize(stackSize), m_level(level) {
    // Published before the thread starts; a later LoadingThread would take its place as the
    // instance.
    s_instance.store(this);
    if (startNow) start();
}

LoadingThread::~LoadingThread() {
    if (m_running.load()) stop();
    LoadingThread* self = this;
    // Clears the instance only if it is still this object, so a newer one stays registered.
    s_instance.compare_exchange_strong(self, nullptr);
}

// An id of 0 means no thread is running, so it must not match any caller.
bool LoadingThread::isLoadingThread() {
    const uint32_t id = s_threadId.load();
    return id != 0 && id == getCurrentThreadId();
}

bool LoadingThread::start() {
    if (m_running.load()) return true;
    // Set before the thread starts, because run leaves its main loop as soon as it reads false.
    m_running.store(true);
    ThreadDesc desc;
    desc.stackSize = m_stackSize > 0 ? static_cast<uint32_t>(m_stackSize) : 65536u;
    desc.name = "Loading Thread";
    desc.priority = m_level;
    desc.affinity = m_value;
    desc.flag = 1;
    if (!m_thread.start(&LoadingThread::threadEntry, this, desc)) {
        // With the flag back to false, goesToLoadingThread keeps all work on the callers' threads.
        m_running.store(false);
        printText("LoadingThread: the loading thread could not start; resources load on the calling thread\n");
        return false;
    }
    // The id is published by the thread itself; wait for it so that callers see a running thread.
    while (s_threadId.load() == 0) Thread::sleepMs(0);
    return true;
}

int64_t LoadingThread::threadEntry(void* self) { return static_cast<LoadingThread*>(self)->run(); }

// Takes over the key, which is a copy made by request; runTask frees it once the task is done.
void LoadingThread::pushResourceTask(uint32_t kind, ThreadSafeResourceMgr* manager, SyncCounterId ticket, Resource* r,
                                     const void* key) {
    Task task;
    task.ticket = ticket;
    task.kind = kind;
    task.resource = r;
    task.key = key;
    task.manager = manager;
    // Counted before it is queued, so that m_done can never get ahead of m_queued.
    countQueued();
    m_queue.enqueue(task);
    m_wake.signal(1);
}

// The argument is neither copied nor freed, so it must live until the function has run;
// waitUntilIdle can be used to wait for that.
void LoadingThread::pushFunction(void (*function)(const void*), const void* argument) {
    if (!function) return; // a task without a function is the stop task
    Task task;
    task.function = function;
    task.key = argument;
    countQueued();
    m_queue.enqueue(task);
    m_wake.signal(1);
}

LoadingThread::Task LoadingThread::popTask() {
    // Each push enqueues first and signals after, so one wait entitles the thread to one task. The
    // loop covers the moment in which that task cannot be dequeued yet.
    m_wake.wait();
    Task task;
    while (!m_queue.try_dequeue(task)) Thread::sleepMs(0);
    return task;
}

void LoadingThread::countQueued() { m_queued.fetch_add(1, std::memory_order_relaxed); }

void LoadingThread::countDone() {
    {
        // Changing the count under the mutex keeps a waiter from testing it and going to sleep
        // between the change and the notification.
        std::lock_guard<std::mutex> lock(m_idleMutex);
        ++m_done;
    }
    m_idle.notify_all();
}

void LoadingThread::waitUntilIdle() {
    // The loading thread would wait here for its own current task, which cannot be counted until
    // it returns.
    if (!m_running.load() || isLoadingThread()) return;
    // The tasks queued so far; the mutex makes their effects visible here once they are counted.
    const uint64_t target = m_queued.load(std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(m_idleMutex);
    // Both counts only grow, so tasks queued later do not extend the wait: with 5 queued and 3
    // done it ends at 5, whatever follows.
    m_idle.wait(lock, [&] { return m_done >= target; });
}

// Joins the thread, so it must be called from another one. Work queued before the call is finished
// first.
void LoadingThread::stop() {
    if (!m_running.load()) return;
    waitUntilIdle();
    m_running.store(false);
    // The empty task wakes a thread blocked in popTask so that it can see the cleared flag. It is
    // not counted as queued, and run does not count it as done.
    m_queue.enqueue(Task{});
    m_wake.signal(1);
    m_thread.join();
    // start waits for a non-zero id, so the old one must be gone before the thread is started
    // again.
    s_threadId.store(0);
}

int64_t LoadingThread::run() {
    s_threadId.store(getCurrentThreadId());
    while (m_running.load()) {
        // The pause is looked at between tasks; one that is already running is not interrupted.
        SyncCounter::Wait(m_pauseCounter.load(), 0);
        const Task task = popTask();
        runTask(task);
        if (task.kind != 0 || task.function) countDone();
    }
    // Tasks queued behind the stop task still run, so that no requester waits forever.
    Task task;
    while (m_queue.try_dequeue(task)) {
        // Uses up the signal that belongs to the task just taken, so the semaphore still matches
        // the queue if the thread is started again.
        m_wake.wait();
        runTask(task);
        if (task.kind != 0 || task.function) countDone();
    }
    return 0;
}

// Bit 1 of the kind takes a use by adding or creating the resource, bit 2 loads it, and both can
// be set. A kind of 0 is a plain function or the stop task.
void LoadingThread::runTask(const Task& task) {
    if (task.kind == 0) {
        if (task.function) task.function(task.key);
        return;
    }
    ThreadSafeResourceMgr* mgr = task.manager;
    // Each load is a task of its resource kind in the profiler's log, inside a marker of that name.
    const char* kindName = mgr->getTypeName();
    const uint32_t kindHash = djb2Hash(kindName);
    if (Profiler* profiler = Profiler::get()) {
        profiler->beginTask(kindName);
        profiler->beginMarker(kindName, kindHash);
    }
    // If every requester has cancelled, the work is skipped, but the key is still freed and the
    // counter still lowered below.
    if (!mgr->isRequestAbandoned(task.ticket)) {
        Resource* r = task.resource;
        bool failed = false;
        if (task.kind & 1) {
            if (r) mgr->add(r);
            else r = mgr->getOrCreateFromKey(task.key);
            failed = r == nullptr;
        }
        // Loading needs the resource from the step above, so a failed creation skips it.
        if (!failed && (task.kind & 2)) mgr->loadNow(r);
        if (Profiler* profiler = Profiler::get(); profiler && r) profiler->setTaskName(r->getDebugName().c_str());
        // After a failed creation there is no resource to ask, so the id comes from the key.
        const uint32_t id = r ? r->getId() : (task.key ? mgr->keyToIdFromKey(task.key) : 0);
        mgr->completeRequest(task.ticket, task.kind, id, failed);
    }
    if (task.key) mgr->freeKeyFromKey(task.key);
    SyncCounter::decrement(task.ticket, 1); // wakes the requesters in waitRequest
    if (Profiler* profiler = Profiler::get()) {
        profiler->endTask();
        profiler->endMarker(kindName, kindHash);
    }
}

// ---- requests ----

bool ThreadSafeResourceMgr::joinOrStart(uint32_t kind, uint32_t id, SyncCounterId* ticket, uint64_t keyCheck,
                                        bool* collision) {
    // Returns true only to the caller that created the record and must therefore do the work.
    // Others get a ticket to wait on, or none when the work is already finished, failed or belongs
    // to another key.
    if (collision) *collision = false;
    const RequestKey key{kind, id};
    int32_t result = 0; // 1 joined, 2 done
    bool started = false;
    m_requestLock.lockRead();
    auto it = m_requests.find(key);
    if (it != m_requests.end()) {
        RequestRecord& record = it->second;
        // The shared lock admits several callers at once, so the record's own lock protects its
        // waiter count and its done state.
        record.lock.lock();
        if (keyChecksDiffer(keyCheck, record.keyCheck)) {
            result = 4;
        } else if (!record.done) {
            *ticket = record.ticket;
            ++record.waiters;
            result = 1;
        } else {
            result = record.failed ? 3 : 2;
        }
        record.lock.unlock();
    }
    m_requestLock.unlockRead();
    if (result == 0) {
        // The shared lock was released before this one was taken, so another thread may have added
        // or even finished the request meanwhile. Everything is therefore tested again.
        m_requestLock.lockWrite();
        auto [pos, inserted] = m_requests.try_emplace(key);
        RequestRecord& record = pos->second;
        if (inserted) {
            // The counter starts at 1 and is lowered once, after the work, which wakes all waiters
            // together.
            record.ticket = SyncCounter::alloc(1);
            record.keyCheck = keyCheck;
            // Entered under the exclusive lock together with the request; takeTicket also removes
            // the two together, so a ticket without an entry means that nobody waits any more.
            m_tickets[record.ticket] = key;
        }
        record.lock.lock();
        if (keyChecksDiffer(keyCheck, record.keyCheck)) {
            result = 4;
        } else if (record.done) {
            result = record.failed ? 3 : 2;
        } else {
            *ticket = record.ticket;
            ++record.waiters;
            result = 1;
            started = inserted;
        }
        record.lock.unlock();
        m_requestLock.unlockWrite();
    }
    if (result == 1) return started;
    if (result == 3) return false; // the work failed: nothing to take
    if (result == 4) {             // a request of another key with this id is pending
        if (collision) *collision = true;
        return false;
    }
    // Done: apply the finished work for this caller, unless the id now belongs to another key.
    if (Entry* e = lookup(id, "use")) {
        const bool differs = keyChecksDiffer(keyCheck, e->keyCheck);
        // lookup holds m_lock for reading when it finds an entry, so each path that gets one has
        // to unlock it. A null result needs no unlock.
        m_lock.unlockRead();
        if (differs) {
            if (collision) *collision = true;
            return false;
        }
    }
    if (kind & 1) {
        if (Entry* e = lookup(id, "use")) {
            // The record was already complete, so this caller is not among the waiters
            // completeRequest credited and takes its own use here.
            if (e->useCounter.load() == kNullSyncCounter && e->resource) e->uses.fetch_add(1);
            m_lock.unlockRead();
        }
    }
    if (kind & 2) {
        if (Resource* r = find(id))
            if (addLoads(r, false, 1)) m_lock.unlockRead();
    }
    return false;
}

SyncCounterId ThreadSafeResourceMgr::request(uint32_t kind, bool viaLoadingThread, const void* key, Resource* r,
                                             bool* refused) {
    // Returns a null ticket when nothing is left to wait for; the refused flag tells a key
    // collision apart from that. Without a key, the resource must be given, because the id is
    // taken from it.
    if (refused) *refused = false;
    const uint32_t id = key ? keyToIdFromKey(key) : r->getId();
    // Every lookup compares the key check, so that a key never takes what another key of the same
    // id registered or requested.
    const uint64_t keyCheck = key ? keyCheckFromKey(key) : 0;
    bool collision = false;
    auto refuse = [&] {
        reportKeyCollision(key, id);
        if (refused) *refused = true;
        return kNullSyncCounter;
    };
    // Requests that can be met at once take their use or load here and never create a record.
    if (kind == kKindUse && findAndUse(id, keyCheck, &collision)) return kNullSyncCounter;
    if (kind == kKindLoad && addLoadIfLoaded(r)) return kNullSyncCounter;
    if (kind == kKindUseAndLoad && findLoadedAndUse(id, keyCheck, &collision)) return kNullSyncCounter;
    if (collision) return refuse();
    SyncCounterId ticket = kNullSyncCounter;
    if (!joinOrStart(kind, id, &ticket, keyCheck, &collision)) return collision ? refuse() : ticket;
    // The loading thread may run after the caller's key is gone, so the task works on a copy.
    const void* keyCopy = key ? copyKeyFromKey(key) : nullptr;
    LoadingThread* loader = LoadingThread::getInstance();
    if (viaLoadingThread && loader) {
        loader->pushResourceTask(kind, this, ticket, r, keyCopy);
        return ticket;
    }
    // The job path: this engine has no job system, so the work runs here, as a job would.
    Resource* result = r;
    bool failed = false;
    if (kind & 1) {
        result = key ? getOrCreateFromKey(keyCopy) : add(r);
        failed = result == nullptr;
    }
    if (!failed && (kind & 2)) loadNow(result);
    // Same order as in runTask: the record must be done before the counter drops, or a woken
    // waiter would find it pending.
    completeRequest(ticket, kind, id, failed);
    if (keyCopy) freeKeyFromKey(keyCopy);
    SyncCounter::decrement(ticket, 1);
    return ticket;
}

// Gives up one waiter's share and returns the request's state: 0 unknown, 1 pending, 2 done, 3
// failed. With three waiters the first two calls only lower the count, and the third erases the
// record and its ticket.
int32_t ThreadSafeResourceMgr::takeTicket(SyncCounterId ticket, uint32_t* kind, uint32_t* id) {
    WriteLockGuard<SpinReadWriteLock> guard(m_requestLock);
    auto t = m_tickets.find(ticket);
    if (t == m_tickets.end()) return 0;
    const RequestKey key = t->second;
    *kind = key.kind;
    *id = key.id;
    auto r = m_requests.find(key);
    if (r == m_requests.end()) return 0;
    const int32_t result = r->second.done ? (r->second.failed ? 3 : 2) : 1;
    if (r->second.waiters-- <= 1) {
        m_requests.erase(r);
        m_tickets.erase(t);
    }
    return result;
}

Resource* ThreadSafeResourceMgr::waitRequest(SyncCounterId ticket) {
    // The counter reaches 0 only after completeRequest, so the state taken next is final.
    waitCounter(ticket, 0);
    uint32_t kind = 0;
    uint32_t id = 0;
    const int32_t result = takeTicket(ticket, &kind, &id);
    if (result == 0 || result == 3) return nullptr;
    return find(id);
}

void ThreadSafeResourceMgr::cancelRequest(SyncCounterId ticket) {
    uint32_t kind = 0;
    uint32_t id = 0;
    // While the work is pending, lowering the waiter count is enough, because completeRequest
    // credits only those still waiting. Once done, this waiter's share was already credited and
    // has to be returned; after a failure there is none.
    if (takeTicket(ticket, &kind, &id) != 2) return;
    if (Resource* d = find(id)) {
        if (kind & 2) release(d);
        if (kind & 1) unuse(d);
    }
}

// Tells whether the last waiter has cancelled, since that is when takeTicket erases the ticket.
bool ThreadSafeResourceMgr::isRequestAbandoned(SyncCounterId ticket) {
    ReadLockGuard<SpinReadWriteLock> guard(m_requestLock);
    return m_tickets.find(ticket) == m_tickets.end();
}

uint32_t ThreadSafeResourceMgr::getPendingRequestCount() {
    ReadLockGuard<SpinReadWriteLock> guard(m_requestLock);
    return static_cast<uint32_t>(m_requests.size());
}

void ThreadSafeResourceMgr::completeRequest(SyncCounterId ticket, uint32_t kind, uint32_t id, bool failed) {
    m_requestLock.lockRead();
    auto t = m_tickets.find(ticket);
    if (t != m_tickets.end()) {
        auto r = m_requests.find(t->second);
        if (r != m_requests.end()) {
            RequestRecord& record = r->second;
            record.lock.lock();
            // The work itself took one use and one load, so only the other waiters are added: 3
            // waiters need 2 more of each that was asked for.
            const int32_t n = record.waiters;
            if (n > 1 && !failed) {
                if (kind & 1) {
                    if (Entry* e = lookup(id, "use")) {
                        if (e->useCounter.load() == kNullSyncCounter) e->uses.fetch_add(n - 1);
                        m_lock.unlockRead();
                    }
                }
                if (kind & 2) {
                    if (Resource* res = find(id))
                        if (addLoads(res, false, n - 1)) m_lock.unlockRead();
                }
            }
            record.failed = failed;
            // Set under the same lock as the count was read. A caller in joinOrStart is thus
            // either included in n or sees the finished state and takes its own share.
            record.done = true;
            record.lock.unlock();
        }
        m_requestLock.unlockRead();
        return;
    }
    m_requestLock.unlockRead();
    // Every waiter cancelled while the work ran: its own use and load are returned.
    if (failed) return;
    // Load and use are given back in the reverse of the order in which they were taken.
    if (Resource* c = find(id)) {
        if (kind & 2) release(c);
        if (kind & 1) unuse(c);
    }
}

// ---- entry points ----

namespace {
// Whether work of this kind goes to the loading thread for this manager, from this thread.
bool goesToLoadingThread(ThreadSafeResourceMgr* mgr, uint32_t kind) {
    // The loading thread does its own nested requests directly, because waiting for a task behind
    // the current one would never end. A combined request goes to the thread if either flag is
    // set.
    LoadingThread* loader = LoadingThread::getInstance();
    if (!loader || !loader->isRunning() || LoadingThread::isLoadingThread()) return false;
    const uint32_t flags = mgr->getFlags();
    if (kind == ThreadSafeResourceMgr::kKindUse) return flags & ThreadSafeResourceMgr::kFlagUseOnLoadingThread;
    if (kind == ThreadSafeResourceMgr::kKindLoad) return flags & ThreadSafeResourceMgr::kFlagLoadOnLoadingThread;
    return flags & (ThreadSafeResourceMgr::kFlagUseOnLoadingThread | ThreadSafeResourceMgr::kFlagLoadOnLoadingThread);
}

// A result is an id in the high half or a ticket in the low half, with the other half all ones. Id
// 7 packs to 0x00000007FFFFFFFF and ticket 5 to 0xFFFFFFFF00000005; all ones in both halves means
// failure.
uint64_t packId(uint32_t id) { return (static_cast<uint64_t>(id) << 32) | 0xFFFFFFFFull; }
uint64_t packTicket(SyncCounterId t) { return (0xFFFFFFFFull << 32) | t; }

// Waiting gives up the ticket, so a value that holds one may be turned into a resource once for
// each request.
Resource* takeRequestResult(ThreadSafeResourceMgr* mgr, uint64_t v) {
    if ((v >> 32) != 0xFFFFFFFFull) return mgr->find(static_cast<uint32_t>(v >> 32));
    if ((v & 0xFFFFFFFFull) == 0xFFFFFFFFull) return nullptr; // failed inline
    return mgr->waitRequest(static_cast<SyncCounterId>(v & 0xFFFFFFFFull));
}
} // namespace

// Does not wait when the work goes to the loading thread. On the direct path the resource is
// created before this returns, and the value holds its id.
uint64_t ResourceMgr::requestUse(ThreadSafeResourceMgr* mgr, const void* key) {
    mgr->notifyKeyRequest(ThreadSafeResourceMgr::kKindUse, key);
    if (goesToLoadingThread(mgr, ThreadSafeResourceMgr::kKindUse)) {
        bool refused = false;
        const SyncCounterId t = mgr->request(ThreadSafeResourceMgr::kKindUse, true, key, nullptr, &refused);
        if (refused) return ~0ull;
        if (t == kNullSyncCounter) return packId(mgr->keyToIdFromKey(key));
        return packTicket(t);
    }
    Resource* r = mgr->getOrCreateFromKey(key);
    return r ? packId(r->getId()) : ~0ull;
}

Resource* ResourceMgr::use(ThreadSafeResourceMgr* mgr, const void* key) { return takeRequestResult(mgr, requestUse(mgr, key)); }

uint64_t ResourceMgr::requestUseAndLoad(ThreadSafeResourceMgr* mgr, const void* key) {
    mgr->notifyKeyRequest(ThreadSafeResourceMgr::kKindUseAndLoad, key);
    if (goesToLoadingThread(mgr, ThreadSafeResourceMgr::kKindUseAndLoad)) {
        bool refused = false;
        const SyncCounterId t = mgr->request(ThreadSafeResourceMgr::kKindUseAndLoad, true, key, nullptr, &refused);
        if (refused) return ~0ull;
        if (t == kNullSyncCounter) return packId(mgr->keyToIdFromKey(key));
        return packTicket(t);
    }
    Resource* r = mgr->getOrCreateFromKey(key);
    // Nothing is loaded when creation fails, and the caller gets the all-ones failure value.
    if (!r) return ~0ull;
    mgr->loadNow(r);
    return packId(r->getId());
}

Resource* ResourceMgr::useAndLoad(ThreadSafeResourceMgr* mgr, const void* key) {
    return takeRequestResult(mgr, requestUseAndLoad(mgr, key));
}

// Adds on the calling thread whatever the manager's flags say.
Resource* ResourceMgr::addResource(ThreadSafeResourceMgr* mgr, Resource* r) {
    mgr->notifyResourceRequest(ThreadSafeResourceMgr::kKindUse, r);
    return mgr->add(r);
}

Resource* ResourceMgr::addIfManaged(ThreadSafeResourceMgr* mgr, Resource* r) {
    if (!r || !r->getOwner()) return nullptr;
    return addResource(mgr, r);
}

// Returns after the load was carried out or failed, on either path.
void Resource::requestLoad(Resource* r) {
    if (!r) return;
    auto* mgr = static_cast<ThreadSafeResourceMgr*>(r->getOwner());
    if (!mgr) {
        printText("Resource::requestLoad: %s has no owner; nothing loaded\n", r->getDebugName().c_str());
        return;
    }
    mgr->notifyResourceRequest(ThreadSafeResourceMgr::kKindLoad, r);
    if (goesToLoadingThread(mgr, ThreadSafeResourceMgr::kKindLoad)) {
        const SyncCounterId t = mgr->request(ThreadSafeResourceMgr::kKindLoad, true, nullptr, r);
        // The result is not needed, but the wait also gives the ticket up, so that the record is
        // removed.
        if (t != kNullSyncCounter) mgr->waitRequest(t);
        return;
    }
    mgr->loadNow(r);
}

// Skips resources without an owner silently, where requestLoad would print a message.
void Resource::loadIfManaged(Resource* r) {
    if (r && r->getOwner()) requestLoad(r);
}

// Gives back one use through the owning manager; a resource without an owner has no count to lower
// and is only reported.
void Resource::unuse(Resource* r) {
    if (!r) return;
    if (auto* mgr = static_cast<ThreadSafeResourceMgr*>(r->getOwner())) mgr->unuse(r);
    else printText("Resource::unuse: %s has no owner; ignored\n", r->getDebugName().c_str());
}

void Resource::unuseIfManaged(Resource* r) {
    if (r && r->getOwner()) unuse(r);
}

// The counterpart of requestLoad, as unuse is of a use: it returns one load to the owning manager.
void Resource::release(Resource* r) {
    if (!r) return;
    if (auto* mgr = static_cast<ThreadSafeResourceMgr*>(r->getOwner())) mgr->release(r);
    else printText("Resource::release: %s has no owner; ignored\n", r->getDebugName().c_str());
}

void Resource::releaseIfManaged(Resource* r) {
    if (r && r->getOwner()) release(r);
}

} // namespace Kesto
