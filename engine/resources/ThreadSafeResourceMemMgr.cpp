/*
 * Counts uses and loads with one recursive mutex around every counting step, including the
 * resource's own load and unload. The first load and last unload reach the resource, and the last
 * use unloads it if needed, drops its record and deletes it. Postponed unuses wait in a list under
 * the same mutex until a flush passes them to unuse, which locks again on the same thread.
 */
#include "engine/resources/ResourceMemMgr.h"

#include "engine/core/app/ResourceMemMgrExecuter.h"

namespace Kesto {

ThreadSafeResourceMemMgr* ThreadSafeResourceMemMgr::getDefault() {
    static ThreadSafeResourceMemMgr* instance = [] {
        auto* mgr = new ThreadSafeResourceMemMgr();
        if (ResourceMemMgrExecuter* executer = ResourceMemMgrExecuter::getInstance()) executer->addResourceMemMgr(mgr);
        return mgr;
    }();
    return instance;
}

void ThreadSafeResourceMemMgr::use(Resource* r) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Indexing creates a missing record with zero counts. r must not be null, as it is used
    // without a check.
    ++m_records[r].uses;
    r->setMemMgr(this);
}

void ThreadSafeResourceMemMgr::unuse(Resource* r) {
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    auto it = m_records.find(r);
    if (it == m_records.end() || it->second.uses <= 0) return;
    if (--it->second.uses == 0) {
        // Loads still counted end here with a single call: uses 1 and loads 2 give one
        // r->unload(), then the erase and the delete.
        if (it->second.loads > 0) r->unload();
        m_records.erase(it);
        // Unlocks so that the destructor runs without this call's lock. Under flushDeferredUnuses
        // the flush's own lock level remains.
        lock.unlock();
        delete r;
    }
}

void ThreadSafeResourceMemMgr::unuseLater(Resource* r) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_deferred.push_back(r);
}

void ThreadSafeResourceMemMgr::load(Resource* r) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_records[r].loads++ == 0) r->load();
}

void ThreadSafeResourceMemMgr::unload(Resource* r) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_records.find(r);
    if (it == m_records.end() || it->second.loads <= 0) return;
    // The record stays in the map at 0 loads; it is erased only by the last unuse.
    if (--it->second.loads == 0) r->unload();
}

void ThreadSafeResourceMemMgr::unloadAll() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A resource's unload may call back on this thread, but must not erase the record being
    // visited.
    for (auto& [r, record] : m_records)
        if (record.loads > 0) r->unload();
}

void ThreadSafeResourceMemMgr::reloadAll() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto& [r, record] : m_records)
        if (record.loads > 0) r->load();
}

void ThreadSafeResourceMemMgr::flushDeferredUnuses(int64_t) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    while (!m_deferred.empty()) {
        Resource* r = m_deferred.front();
        // The entry leaves the list before unuse runs, so a destructor that queues more finds the
        // list consistent, and the loop handles the additions too.
        m_deferred.erase(m_deferred.begin());
        unuse(r);
    }
}

int32_t ThreadSafeResourceMemMgr::uses(Resource* r) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_records.find(r);
    return it == m_records.end() ? 0 : it->second.uses;
}

int32_t ThreadSafeResourceMemMgr::loads(Resource* r) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_records.find(r);
    return it == m_records.end() ? 0 : it->second.loads;
}

} // namespace Kesto
