/*
 * Keeps one table entry per resource id and uses it to create, share, load, unload and destroy
 * resources across threads. The first request for an id reserves the entry and creates the
 * resource with no lock held, while later ones count their use and wait on the entry's sync
 * counter until it is published or has failed. Loading works the same way with a second counter.
 * Table access comes first and the entry lock second, and neither the table lock nor a shared
 * entry lock is held during a wait. Dropping the last use or load is checked again under a
 * stronger lock, since another thread may have taken a new one in between. Between deferral
 * brackets, drops are queued instead and run when the last bracket closes.
 */
#include "engine/resources/ThreadSafeResourceMgr.h"

#include "engine/core/jobs/JobMgr.h"
#include "engine/core/log/Log.h"

#include <cstdio>
#include <cstring>
#include <thread>

namespace Kesto {

// The size includes the terminator, so an empty text takes 1 byte. Gives null for a null text or a
// failed allocation; the copy goes back through freeEngine, which uses the same heap.
char* strdupEngine(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryMgr::getGlobalHeap()->alloc(n, 16, __FILE__, __LINE__));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void freeEngine(char* copy) {
    if (copy) MemoryMgr::getGlobalHeap()->free(copy, __FILE__, __LINE__);
}

// ---- entry locks: taken by compare-and-swap only, never waited on ----

bool ThreadSafeResourceMgr::EntryLock::tryShared() {
    uint32_t old = status.load(std::memory_order_relaxed);
    // The low 20 bits of status count readers and the 10 bits above them mark a writer. Two
    // readers give 2, a writer gives 0x100000, and any writer bit refuses a reader.
    if ((old >> 20) & 0x3FF) return false;
    // This also fails when another reader changed the status in between, so false means try again,
    // not that a writer is present.
    return status.compare_exchange_strong(old, old + 1, std::memory_order_acquire, std::memory_order_relaxed);
}
bool ThreadSafeResourceMgr::EntryLock::tryExclusive() {
    // Exclusive access is granted only from 0, with no reader and no writer.
    uint32_t expected = 0;
    return status.compare_exchange_strong(expected, 1u << 20, std::memory_order_acquire, std::memory_order_relaxed);
}
void ThreadSafeResourceMgr::EntryLock::unlockShared() { status.fetch_sub(1, std::memory_order_release); }
void ThreadSafeResourceMgr::EntryLock::unlockExclusive() { status.fetch_sub(1u << 20, std::memory_order_release); }

// ---- construction ----

ThreadSafeResourceMgr::ThreadSafeResourceMgr() = default;

ThreadSafeResourceMgr::~ThreadSafeResourceMgr() {
    // Resources still registered are not destroyed; the entry locks go with their pool.
    m_table.clear();
}

void ThreadSafeResourceMgr::describeKey(const void* key, char* buffer, size_t size) {
    std::snprintf(buffer, size, "%p", key);
}

// ---- locking steps ----

ThreadSafeResourceMgr::Entry* ThreadSafeResourceMgr::lookup(uint32_t id, const char*) {
    // On success the read lock stays held and the caller must release it; on null it is already
    // released. The entry pointer is good only under that lock, because entries are removed under
    // the write lock.
    m_lock.lockRead();
    auto it = m_table.find(id);
    if (it == m_table.end()) {
        m_lock.unlockRead();
        return nullptr;
    }
    return &it->second;
}

ThreadSafeResourceMgr::Entry* ThreadSafeResourceMgr::lookupOf(Resource* r, const char* what) {
    return lookup(r->getId(), what);
}

ThreadSafeResourceMgr::Entry* ThreadSafeResourceMgr::lookupShared(Resource* r, const char* what) {
    for (;;) {
        Entry* e = lookupOf(r, what);
        if (!e) return nullptr;
        if (e->lock->tryShared()) return e;
        // The table lock is given up before each retry. The holder of the entry lock may need the
        // table to finish, as release does after its unload, and a writer may be waiting for it.
        m_lock.unlockRead();
        std::this_thread::yield();
    }
}

ThreadSafeResourceMgr::Entry* ThreadSafeResourceMgr::lookupExclusive(Resource* r, const char* what) {
    for (;;) {
        Entry* e = lookupOf(r, what);
        if (!e) return nullptr;
        if (e->lock->tryExclusive()) return e;
        m_lock.unlockRead();
        std::this_thread::yield();
    }
}

void ThreadSafeResourceMgr::waitCounter(SyncCounterId counter, int32_t target) { waitForCounter(counter, target); }

// ---- finding and creating ----

Resource* ThreadSafeResourceMgr::find(uint32_t id) {
    Entry* e = lookup(id, "find");
    if (!e) return nullptr;
    Resource* r = e->resource;
    m_lock.unlockRead();
    return r;
}

Resource* ThreadSafeResourceMgr::findAndUse(uint32_t id, uint64_t keyCheck, bool* collision) {
    if (collision) *collision = false;
    Entry* e = lookup(id, "find and use");
    if (!e) return nullptr;
    if (keyChecksDiffer(keyCheck, e->keyCheck)) {
        m_lock.unlockRead();
        if (collision) *collision = true;
        return nullptr;
    }
    Resource* r = nullptr;
    // Only a published resource is taken: a null counter means that no creation is running. The
    // use is added under the read lock, so unuse, which checks the count again under the write
    // lock, cannot remove the entry in between.
    if (e->useCounter.load() == kNullSyncCounter && e->resource) {
        e->uses.fetch_add(1);
        r = e->resource;
    }
    m_lock.unlockRead();
    return r;
}

void ThreadSafeResourceMgr::dropUnpublishedUse(uint32_t id) {
    m_lock.lockWrite();
    auto it = m_table.find(id);
    // The last one out removes the entry. With a creator and two waiters the count is 3; the
    // failed creator leaves 2, the first waiter 1, and the second sees 1 and erases the entry.
    if (it != m_table.end() && !it->second.resource && it->second.uses.fetch_sub(1) <= 1) removeEntryLocked(it);
    m_lock.unlockWrite();
}

Resource* ThreadSafeResourceMgr::findOrReserve(uint32_t id, bool* reserved, uint64_t keyCheck, bool* collision) {
    *reserved = false;
    if (collision) *collision = false;
    // A check of 0 on either side matches everything; only two different non-zero values count as
    // a collision.
    auto collides = [&](const Entry& e) { return keyChecksDiffer(keyCheck, e.keyCheck); };
    if (Entry* e = lookup(id, "find or reserve")) {
        if (collides(*e)) {
            m_lock.unlockRead();
            if (collision) *collision = true;
            return nullptr;
        }
        // Counting before the wait keeps the entry in the table until this thread has looked at
        // the result.
        e->uses.fetch_add(1);
        // The counter is read before the pointer, the reverse of the order in publish, so a null
        // counter means the pointer read next is already set.
        const SyncCounterId c = e->useCounter.load();
        Resource* r = e->resource;
        m_lock.unlockRead();
        if (c == kNullSyncCounter && r) return r;
        waitCounter(c, 0); // the creator is still at work
        r = find(id);
        if (!r) dropUnpublishedUse(id); // the creation failed
        return r;
    }
    m_lock.lockWrite();
    // Another thread may have added the id after the read lock was released, so the table is tried
    // again under the write lock. A fresh entry has a key check of 0 and cannot collide, so the
    // refusal below leaves no empty entry behind.
    Entry& e = m_table.try_emplace(id).first->second;
    if (collides(e)) {
        m_lock.unlockWrite();
        if (collision) *collision = true;
        return nullptr;
    }
    if (e.uses.fetch_add(1) != 0) {
        const SyncCounterId c = e.useCounter.load();
        Resource* r = e.resource;
        m_lock.unlockWrite();
        if (c == kNullSyncCounter && r) return r;
        waitCounter(c, 0);
        r = find(id);
        if (!r) dropUnpublishedUse(id);
        return r;
    }
    // The counter starts at 1 and stands for the creation in progress; publish or failReservation
    // takes it to 0. The caller has to reach one of them, or the waiters never wake.
    e.useCounter.store(SyncCounter::alloc(1));
    e.keyCheck = keyCheck;
    EntryLock* lock = new (m_entryLocks.allocate()) EntryLock();
    e.lock = lock;
    m_lock.unlockWrite();
    *reserved = true;
    return nullptr;
}

void ThreadSafeResourceMgr::publish(uint32_t id, Resource* r) {
    Entry* e = lookup(id, "unlock use of");
    if (!e) {
        printText("ResourceMgr %s: publishing %s for an id with no reservation\n", getTypeName(), r->getDebugName().c_str());
        return;
    }
    // The resource and its owner are set before the counter is cleared, because a null counter
    // tells other threads that the resource is ready.
    e->resource = r;
    r->setOwner(this);
    const SyncCounterId c = e->useCounter.exchange(kNullSyncCounter);
    SyncCounter::decrement(c, 1);
    m_lock.unlockRead();
}

void ThreadSafeResourceMgr::unlockUse(Resource* r) {
    if (r) publish(r->getId(), r);
}

void ThreadSafeResourceMgr::failReservation(uint32_t id) {
    m_lock.lockWrite();
    auto it = m_table.find(id);
    SyncCounterId c = kNullSyncCounter;
    if (it != m_table.end()) {
        // The counter is copied out since the entry may be erased on the next line. It is
        // decremented after the unlock, when woken waiters can take the table lock.
        c = it->second.useCounter.exchange(kNullSyncCounter);
        if (it->second.uses.fetch_sub(1) <= 1) removeEntryLocked(it);
    }
    m_lock.unlockWrite();
    SyncCounter::decrement(c, 1); // waiters find no resource and drop their use
}

Resource* ThreadSafeResourceMgr::getOrCreateFromKey(const void* key) {
    const uint32_t id = keyToIdFromKey(key);
    bool reserved = false;
    bool collision = false;
    Resource* r = findOrReserve(id, &reserved, keyCheckFromKey(key), &collision);
    if (collision) {
        reportKeyCollision(key, id);
        return nullptr;
    }
    if (!reserved) return r;
    // Runs without any lock, so creating one resource may ask this manager for another. Asking for
    // the same key would wait for its own reservation and never return.
    r = createFromKey(key);
    if (!r) {
        char text[256];
        describeKey(key, text, sizeof text);
        printText("ResourceMgr %s: could not create \"%s\"\n", getTypeName(), text);
        failReservation(id);
        return nullptr;
    }
    // The new resource's getId() has to equal this id, because unuse and the load calls find the
    // entry through the resource.
    publish(id, r);
    return r;
}

void ThreadSafeResourceMgr::reportKeyCollision(const void* key, uint32_t id) {
    char text[256];
    describeKey(key, text, sizeof text);
    printText("ResourceMgr %s: \"%s\" has the id 0x%08x of another key already registered; refused\n", getTypeName(),
              text, id);
}

// Registers a resource built by the caller, with one use. If the id is taken, the registered
// resource comes back with one more use and r stays with the caller, so callers must go on with
// the returned pointer. No key check is stored, so later keys with this id are not told apart.
Resource* ThreadSafeResourceMgr::add(Resource* r) {
    if (!r) return nullptr;
    const uint32_t id = r->getId();
    bool reserved = false;
    Resource* existing = findOrReserve(id, &reserved);
    if (!reserved) {
        if (existing && existing != r)
            printText("ResourceMgr %s: %s shares the id 0x%08x of the registered %s; the registered one is used\n",
                      getTypeName(), r->getDebugName().c_str(), id, existing->getDebugName().c_str());
        return existing;
    }
    publish(id, r);
    return r;
}

// ---- dropping uses ----

void ThreadSafeResourceMgr::queueCall(int32_t kind, Resource* r) {
    // Counted before it is queued, so endDeferRelease cannot see a pending count of 0 while this
    // call is still on its way.
    m_deferPending.fetch_add(1);
    m_deferred.enqueue(ReleaseUnuseCall{kind, r});
}

// The caller must hold the write lock. The entry lock was built in place in pool memory, so it is
// destroyed by hand and returned to the pool before the entry goes.
void ThreadSafeResourceMgr::removeEntryLocked(Table::iterator it) {
    if (it->second.lock) {
        it->second.lock->~EntryLock();
        m_entryLocks.free(it->second.lock);
    }
    m_table.erase(it);
}

void ThreadSafeResourceMgr::unuse(Resource* r) {
    if (!r) return;
    if (m_deferDepth.load() >= 1) {
        queueCall(1, r);
        return;
    }
    Entry* e = lookupOf(r, "unuse");
    // The id alone is not enough: another object with the same id, such as one that add turned
    // away, must not take a use from the registered one.
    if (!e || e->resource != r) {
        if (e) m_lock.unlockRead();
        printText("ResourceMgr %s: unuse of %s, which this manager does not hold; ignored\n", getTypeName(),
                  r->getDebugName().c_str());
        return;
    }
    int32_t old = e->uses.load();
    // Takes one use but stops at 0. A failed exchange reloads old, so the test always sees the
    // current count, and old ends as the value before this call's own step.
    while (old > 0 && !e->uses.compare_exchange_weak(old, old - 1)) {
    }
    const SyncCounterId c = e->useCounter.load();
    m_lock.unlockRead();
    if (old <= 0) {
        printText("ResourceMgr %s: unuse of %s, which has no use left; ignored\n", getTypeName(), r->getDebugName().c_str());
        return;
    }
    if (old != 1) return;
    waitCounter(c, 0);
    const uint32_t id = r->getId();
    m_lock.lockWrite();
    auto it = m_table.find(id);
    // Between the two locks another thread may have taken a new use of the entry or removed it.
    // With a count back at 1 the resource stays and belongs to that new user.
    if (it == m_table.end() || it->second.uses.load() != 0 || it->second.resource != r) {
        m_lock.unlockWrite();
        return;
    }
    removeEntryLocked(it);
    m_lock.unlockWrite();
    // Destroyed after the unlock, so the destructor can call this manager, for instance to drop
    // resources it uses itself. With m_keepAlive the entry is gone but the object stays.
    if (!m_keepAlive) destroy(r);
}

// ---- loads ----

ThreadSafeResourceMgr::Entry* ThreadSafeResourceMgr::addLoads(Resource* r, bool wait, int32_t n) {
    // Null tells the caller that no lock is left held. A non-null result means that no load was
    // added, the entry lock is free and the table's read lock is still held for the caller to
    // release.
    Entry* e = lookupShared(r, "load");
    if (!e) return nullptr;
    if (e->loadState.load() != 1) {
        e->lock->unlockShared();
        return e;
    }
    // State 1 is set before the load runs, so it covers both loading and loaded; the counter tells
    // them apart and is null once the load has ended.
    const SyncCounterId c = e->loadCounter.load();
    if (c == kNullSyncCounter) {
        e->loads.fetch_add(n);
        e->lock->unlockShared();
        m_lock.unlockRead();
        return nullptr;
    }
    if (wait) {
        // The load is counted before the wait, so a release by the loading thread cannot bring the
        // count to 0 and unload the resource under this caller.
        e->loads.fetch_add(n);
        e->lock->unlockShared();
        m_lock.unlockRead();
        waitCounter(c, 0);
        return nullptr;
    }
    e->lock->unlockShared();
    return e;
}

bool ThreadSafeResourceMgr::addLoadIfLoaded(Resource* r) {
    if (!addLoads(r, false, 1)) return true;
    m_lock.unlockRead();
    return false;
}

// False makes the caller the loader, who must run the load and then call endLoad. True means there
// is nothing to run: any load in progress has ended by the time of the return.
bool ThreadSafeResourceMgr::beginLoad(Resource* r) {
    if (!addLoads(r, true, 1)) return true;
    m_lock.unlockRead();
    Entry* e = lookupExclusive(r, "load");
    if (!e) return true;
    // Another thread may have started the load since addLoads looked, so the state is tested again
    // under the exclusive lock. If two threads get here, the first sees 0 and loads; the second
    // raises the count to 2 and waits.
    const int32_t old = e->loads.fetch_add(1);
    if (old == 0 && e->loadState.load() == 0) {
        e->loadState.store(1);
        e->loadCounter.store(SyncCounter::alloc(1));
        e->lock->unlockExclusive();
        m_lock.unlockRead();
        return false;
    }
    e->lock->unlockExclusive();
    const SyncCounterId c = e->loadCounter.load();
    m_lock.unlockRead();
    waitCounter(c, 0);
    return true;
}

void ThreadSafeResourceMgr::endLoad(Resource* r) {
    Entry* e = lookupOf(r, "unlock loading of");
    if (!e) return;
    // Clearing the counter first lets new callers see the resource as loaded, while the decrement
    // wakes those who had already copied the counter.
    const SyncCounterId c = e->loadCounter.exchange(kNullSyncCounter);
    SyncCounter::decrement(c, 1);
    m_lock.unlockRead();
}

void ThreadSafeResourceMgr::loadNow(Resource* r) {
    if (!r) return;
    if (!beginLoad(r)) {
        r->load();
        endLoad(r);
    }
}

void ThreadSafeResourceMgr::release(Resource* r) {
    if (!r) return;
    if (m_deferDepth.load() >= 1) {
        queueCall(0, r);
        return;
    }
    Entry* e = lookupShared(r, "release");
    if (!e || e->resource != r) {
        if (e) {
            e->lock->unlockShared();
            m_lock.unlockRead();
        }
        printText("ResourceMgr %s: release of %s, which this manager does not hold; ignored\n", getTypeName(),
                  r->getDebugName().c_str());
        return;
    }
    if (e->loadState.load() != 1) {
        e->lock->unlockShared();
        m_lock.unlockRead();
        printText("ResourceMgr %s: release of %s, which is not loaded; ignored\n", getTypeName(), r->getDebugName().c_str());
        return;
    }
    int32_t old = e->loads.load();
    while (old > 0 && !e->loads.compare_exchange_weak(old, old - 1)) {
    }
    const SyncCounterId c = e->loadCounter.load();
    e->lock->unlockShared();
    m_lock.unlockRead();
    if (old <= 0) {
        printText("ResourceMgr %s: release of %s, which has no load left; ignored\n", getTypeName(), r->getDebugName().c_str());
        return;
    }
    if (old != 1) return;
    // A load still running must end before the unload. No lock is held here because endLoad needs
    // the table's read lock.
    waitCounter(c, 0);
    e = lookupExclusive(r, "release");
    if (!e) return;
    // A load added since the count fell to 0 cancels the unload: the count is 1 again and the
    // state stays 1.
    if (e->loads.load() == 0 && e->loadState.load() == 1) {
        e->loadState.store(0);
        m_lock.unlockRead();
        // m_keepLoaded skips only this call; the state is already 0, so the next loadNow calls
        // r->load() again.
        if (!m_keepLoaded) r->unload(); // under the exclusive entry lock, outside the manager's lock
        // The table was unlocked during the unload, so the old entry pointer may not be used; the
        // entry is looked up again to free its lock.
        e = lookupOf(r, "release");
        if (e) {
            e->lock->unlockExclusive();
            m_lock.unlockRead();
        }
        return;
    }
    e->lock->unlockExclusive();
    m_lock.unlockRead();
}

Resource* ThreadSafeResourceMgr::findLoadedAndUse(uint32_t id, uint64_t keyCheck, bool* collision) {
    Resource* r = findAndUse(id, keyCheck, collision);
    if (!r) return nullptr;
    // The use taken first keeps r alive during this test. A resource still loading counts as not
    // loaded, and the use is then given back.
    if (addLoadIfLoaded(r)) return r;
    unuse(r);
    return nullptr;
}

// ---- queries ----

int32_t ThreadSafeResourceMgr::getUses(uint32_t id) {
    Entry* e = lookup(id, "uses");
    if (!e) return 0;
    const int32_t n = e->uses.load();
    m_lock.unlockRead();
    return n;
}

int32_t ThreadSafeResourceMgr::getLoads(uint32_t id) {
    Entry* e = lookup(id, "loads");
    if (!e) return 0;
    const int32_t n = e->loads.load();
    m_lock.unlockRead();
    return n;
}

uint32_t ThreadSafeResourceMgr::getResourceCount() {
    ReadLockGuard<SpinReadWriteLock> guard(m_lock);
    // Counts entries, including ids reserved whose resource is not yet published.
    return static_cast<uint32_t>(m_table.size());
}

uint32_t ThreadSafeResourceMgr::listIds(uint32_t* out, uint32_t max) {
    ReadLockGuard<SpinReadWriteLock> guard(m_lock);
    uint32_t n = 0;
    // Writes at most max ids in the table's own order, which is unspecified, and returns how many
    // were written.
    for (auto it = m_table.begin(); it != m_table.end() && n < max; ++it) out[n++] = it->first;
    return n;
}

void ThreadSafeResourceMgr::dumpResources() {
    ReadLockGuard<SpinReadWriteLock> guard(m_lock);
    for (auto& [id, e] : m_table) {
        const std::string name = e.resource ? e.resource->getDebugName() : std::string("NULL");
        std::printf("Resource %s (%d uses, %d loads)\n", name.c_str(), e.uses.load(), e.loads.load());
    }
    std::fflush(stdout);
}

void ThreadSafeResourceMgr::clearTable() {
    WriteLockGuard<SpinReadWriteLock> guard(m_lock);
    while (!m_table.empty()) removeEntryLocked(m_table.begin());
}

// ---- deferral brackets ----

void ThreadSafeResourceMgr::beginDeferRelease() { m_deferDepth.fetch_add(1); }

void ThreadSafeResourceMgr::endDeferRelease() {
    // The depth belongs to the manager, not to a thread. Going from 2 to 1 runs nothing; going
    // from 1 to 0 starts the drain, which stops early if another bracket opens and leaves the rest
    // to that one.
    m_deferDepth.fetch_sub(1);
    ReleaseUnuseCall call;
    while (m_deferDepth.load() < 1 && m_deferPending.load() > 0) {
        if (!m_deferred.try_dequeue(call)) continue; // a producer is between its count and its enqueue
        m_deferPending.fetch_sub(1);
        if (call.kind == 1) unuse(call.resource);
        else if (call.kind == 0) release(call.resource);
    }
}

} // namespace Kesto
