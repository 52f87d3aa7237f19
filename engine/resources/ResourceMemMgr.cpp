/*
 * Counts uses and loads per resource address and decides from those counts when a resource is
 * loaded, unloaded and deleted, with one plain manager and one for several threads. Both share a
 * queue of postponed unuses, which a flush or the manager's destructor hands one by one to the
 * virtual unuse. The plain manager changes its map directly. The threaded one marks a record as
 * held under its mutex, changes the counts and runs the resource's own code with that mutex
 * unlocked, then clears the mark or erases the record and wakes the waiters.
 */
#include "engine/resources/ResourceMemMgr.h"

#include "engine/resources/ResourceMemMgrExecuter.h"
#include "engine/core/log/Log.h"

#include <mutex>

namespace Kesto {

// ---- AbstractResourceMemMgr ----

AbstractResourceMemMgr::~AbstractResourceMemMgr() = default;

void AbstractResourceMemMgr::drainDeferred() { flushDeferredUnuses(0); }

// Each call adds its own entry, so a resource queued twice loses two uses at the flush; until then
// its use count is unchanged.
void AbstractResourceMemMgr::unuseLater(Resource* r) {
    if (!r) return;
    MutexLock lock(m_deferredMutex);
    m_deferred.push_back(r);
}

// The time argument is ignored and the whole queue goes in one call. The list's mutex stays locked
// across every unuse, so other threads calling unuseLater wait meanwhile.
void AbstractResourceMemMgr::flushDeferredUnuses(int64_t) {
    MutexLock lock(m_deferredMutex);
    while (!m_deferred.empty()) {
        Resource* r = m_deferred.front();
        unuse(r);
        m_deferred.pop_front();
    }
}

bool AbstractResourceMemMgr::cancelDeferredUnuse(Resource* r) {
    MutexLock lock(m_deferredMutex);
    for (auto it = m_deferred.begin(); it != m_deferred.end(); ++it) {
        if (*it == r) {
            unuse(r);
            m_deferred.erase(it);
            return true;
        }
    }
    return false;
}

size_t AbstractResourceMemMgr::getDeferredCount() {
    MutexLock lock(m_deferredMutex);
    return m_deferred.size();
}

// ---- DefaultResourceMemMgr ----

DefaultResourceMemMgr::~DefaultResourceMemMgr() { drainDeferred(); }

void DefaultResourceMemMgr::use(Resource* r) {
    if (!r) return;
    r->setMemMgr(this);
    ++m_records[r].uses;
    // The new use must be counted first. With 1 use and one queued unuse, the count goes to 2 and
    // the cancel brings it back to 1; in the other order it would reach 0 and delete r.
    cancelDeferredUnuse(r);
}

void DefaultResourceMemMgr::unuse(Resource* r) {
    auto it = m_records.find(r);
    if (it == m_records.end() || it->second.uses <= 0) {
        printText("DefaultResourceMemMgr::unuse: %p has no use here; ignored\n", static_cast<void*>(r));
        return;
    }
    if (--it->second.uses == 0) {
        // The record goes before the delete, so a destructor that calls back into this manager
        // finds no count for r.
        m_records.erase(it);
        delete r;
    }
}

void DefaultResourceMemMgr::load(Resource* r) {
    if (!r) return;
    // Indexing creates the record of a resource loaded without a use. Only the step from 0 to 1
    // calls r->load(): two loads give a count of 2 and one call.
    if (m_records[r].loads++ == 0) r->load();
}

void DefaultResourceMemMgr::unload(Resource* r) {
    auto it = m_records.find(r);
    if (it == m_records.end() || it->second.loads <= 0) {
        printText("DefaultResourceMemMgr::unload: %p has no load here; ignored\n", static_cast<void*>(r));
        return;
    }
    if (--it->second.loads == 0) {
        r->unload();
        // With no use counted, the record existed for its loads alone. The resource itself is not
        // deleted here.
        if (it->second.uses == 0) m_records.erase(it);
    }
}

// Each loaded resource gets one call whatever its count, and the counts stay as they are, so
// reloadAll finds the same set again.
void DefaultResourceMemMgr::unloadAll() {
    for (auto& [r, record] : m_records)
        if (record.loads > 0) r->unload();
}

void DefaultResourceMemMgr::reloadAll() {
    for (auto& [r, record] : m_records)
        if (record.loads > 0) r->load();
}

int32_t DefaultResourceMemMgr::uses(Resource* r) const {
    auto it = m_records.find(r);
    return it == m_records.end() ? 0 : it->second.uses;
}
int32_t DefaultResourceMemMgr::loads(Resource* r) const {
    auto it = m_records.find(r);
    return it == m_records.end() ? 0 : it->second.loads;
}

// ---- ThreadSafeResourceMemMgr ----

ThreadSafeResourceMemMgr* ThreadSafeResourceMemMgr::getDefault() {
    // The language runs this initialiser once, even with several threads calling. An executer must
    // be installed before the first call, since registration is not tried again later.
    static ThreadSafeResourceMemMgr* instance = [] {
        auto* mgr = new ThreadSafeResourceMemMgr();
        if (ResourceMemMgrExecuter* executer = ResourceMemMgrExecuter::getInstance()) executer->addResourceMemMgr(mgr);
        return mgr;
    }();
    return instance;
}

ThreadSafeResourceMemMgr::~ThreadSafeResourceMemMgr() { drainDeferred(); }

// Marks r's record as belonging to the caller, who may then change it without m_mutex. The mark
// names no thread, so a resource's load or unload must not call back here for the same resource:
// it would wait for itself.
ThreadSafeResourceMemMgr::Record* ThreadSafeResourceMemMgr::hold(Resource* r, bool create) {
    std::unique_lock<Mutex> lock(m_mutex);
    for (;;) {
        auto it = m_records.find(r);
        if (it == m_records.end()) {
            if (!create) return nullptr;
            it = m_records.emplace(r, Record{}).first;
        }
        if (!it->second.held) {
            it->second.held = true;
            return &it->second; // map nodes are stable; only the holder erases its record
        }
        // The wait gives up m_mutex, so the record may be erased before the thread wakes; the loop
        // therefore searches the map again.
        m_cv.wait(lock);
    }
}

void ThreadSafeResourceMemMgr::releaseHold(Resource* r) {
    {
        MutexLock lock(m_mutex);
        auto it = m_records.find(r);
        if (it != m_records.end()) it->second.held = false;
    }
    // Waiters for all resources share one condition variable, so waking just one could pick a
    // thread waiting for another record.
    m_cv.notify_all();
}

void ThreadSafeResourceMemMgr::use(Resource* r) {
    if (!r) return;
    Record* record = hold(r, true);
    if (record->uses++ <= 0) {
        record->resource = r;
        r->setMemMgr(this);
    }
    releaseHold(r);
}

void ThreadSafeResourceMemMgr::unuse(Resource* r) {
    Record* record = hold(r, false);
    if (!record || record->uses <= 0) {
        if (record) releaseHold(r);
        printText("ThreadSafeResourceMemMgr::unuse: %p has no use here; ignored\n", static_cast<void*>(r));
        return;
    }
    if (--record->uses == 0) {
        // The pointer is copied out because the erase destroys the record, and its hold with it;
        // no releaseHold is needed on this path.
        Resource* resource = record->resource;
        {
            MutexLock lock(m_mutex);
            m_records.erase(r);
        }
        m_cv.notify_all();
        delete resource;
        return;
    }
    releaseHold(r);
}

void ThreadSafeResourceMemMgr::load(Resource* r) {
    if (!r) return;
    Record* record = hold(r, true);
    if (record->loads++ == 0) {
        record->resource = r;
        // Runs with the record held and m_mutex unlocked: a second load of r waits in hold until
        // this one is finished, while other resources go on.
        r->load();
        record->state = 1;
    }
    releaseHold(r);
}

void ThreadSafeResourceMemMgr::unload(Resource* r) {
    Record* record = hold(r, false);
    if (!record || record->loads <= 0) {
        if (record) releaseHold(r);
        printText("ThreadSafeResourceMemMgr::unload: %p has no load here; ignored\n", static_cast<void*>(r));
        return;
    }
    if (--record->loads == 0) {
        (record->resource ? record->resource : r)->unload();
        record->state = 2;
        // A record without uses goes with its last load. Threads waiting for it must still be
        // woken, to find it gone.
        if (record->uses == 0) {
            {
                MutexLock lock(m_mutex);
                m_records.erase(r);
            }
            m_cv.notify_all();
            return;
        }
    }
    releaseHold(r);
}

void ThreadSafeResourceMemMgr::unloadAll() {
    // The mutex stays locked for the whole walk, so calls that need hold or releaseHold wait until
    // the last resource is done.
    MutexLock lock(m_mutex);
    for (auto& [r, record] : m_records)
        if (record.loads > 0) r->unload();
}

void ThreadSafeResourceMemMgr::reloadAll() {
    MutexLock lock(m_mutex);
    for (auto& [r, record] : m_records)
        if (record.loads > 0) r->load();
}

int32_t ThreadSafeResourceMemMgr::uses(Resource* r) {
    MutexLock lock(m_mutex);
    auto it = m_records.find(r);
    return it == m_records.end() ? 0 : it->second.uses;
}

int32_t ThreadSafeResourceMemMgr::loads(Resource* r) {
    MutexLock lock(m_mutex);
    auto it = m_records.find(r);
    return it == m_records.end() ? 0 : it->second.loads;
}

size_t ThreadSafeResourceMemMgr::getRecordCount() {
    MutexLock lock(m_mutex);
    return m_records.size();
}

} // namespace Kesto
