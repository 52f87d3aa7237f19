#pragma once
// Memory managers keep the use and load counts of resources built elsewhere, keyed by the
// object's address. The last use deletes the resource; the first load calls its load and the
// last unload its unload. An unuse or unload of a resource the manager does not count (never
// seen, or already released) is logged and ignored: counts never go negative.

#include "engine/core/memory/HeapAllocator.h"
#include "engine/core/threads/Sync.h"
#include "engine/resources/Resource.h"

#include <cstdint>
#include <list>
#include <map>

namespace Kesto {

class ResourceMemMgr {
public:
    virtual ~ResourceMemMgr() = default;
    virtual void use(Resource* r) = 0;
    virtual void touch(Resource*) {}
    virtual void unuse(Resource* r) = 0;
    virtual void unuseLater(Resource* r) = 0;
    virtual void load(Resource* r) = 0;
    virtual void unload(Resource* r) = 0;
    virtual void unloadAll() = 0;
    virtual void reloadAll() = 0;
    virtual void flushDeferredUnuses(int64_t dt = 0) = 0;
};

// The deferred-unuse list shared by every memory manager and factory (a virtual base, so a
// factory that is also a memory manager has one list).
class AbstractResourceMemMgr : public virtual ResourceMemMgr {
public:
    ~AbstractResourceMemMgr() override;
    void unuseLater(Resource* r) override;
    // Applies every queued unuse, in queue order, through the most-derived manager.
    void flushDeferredUnuses(int64_t dt = 0) override;
    // When r waits in the list: applies one unuse now and drops one entry of r (the others
    // stay queued). Returns whether an entry was found.
    bool cancelDeferredUnuse(Resource* r);
    size_t getDeferredCount();

protected:
    // Derived destructors call this first, while their unuse still works.
    void drainDeferred();

private:
    Mutex m_deferredMutex;
    std::list<Resource*, HeapAllocator<Resource*>> m_deferred;
};

// Single-threaded counting manager.
class DefaultResourceMemMgr : public AbstractResourceMemMgr {
public:
    ~DefaultResourceMemMgr() override;
    void use(Resource* r) override;
    void unuse(Resource* r) override;
    void load(Resource* r) override;
    void unload(Resource* r) override;
    void unloadAll() override;
    void reloadAll() override;

    int32_t uses(Resource* r) const;
    int32_t loads(Resource* r) const;
    size_t getRecordCount() const { return m_records.size(); }

private:
    struct Record {
        int32_t uses = 0;
        int32_t loads = 0;
    };
    EngineMap<Resource*, Record> m_records;
};

// Counting manager safe from any thread: the map is guarded by a mutex, and one record at a
// time is held while the resource's load, unload or destructor runs (unlocked), so work on
// different resources proceeds in parallel and work on one resource is serialised.
class ThreadSafeResourceMemMgr : public AbstractResourceMemMgr {
public:
    ~ThreadSafeResourceMemMgr() override;
    // Created on first demand, registered with the application, never destroyed.
    static ThreadSafeResourceMemMgr* getDefault();

    void use(Resource* r) override;
    void unuse(Resource* r) override;
    void load(Resource* r) override;
    void unload(Resource* r) override;
    void unloadAll() override;
    void reloadAll() override;

    int32_t uses(Resource* r);
    int32_t loads(Resource* r);
    size_t getRecordCount();

private:
    struct Record {
        Resource* resource = nullptr;
        int32_t uses = 0;
        int32_t loads = 0;
        int32_t state = 2; // 1 loaded, 2 unloaded
        bool held = false;
    };
    // Holds r's record (creating it when create is set); null when absent and not created.
    Record* hold(Resource* r, bool create);
    void releaseHold(Resource* r);

    Mutex m_mutex;
    std::condition_variable_any m_cv;
    EngineMap<Resource*, Record> m_records;
};

} // namespace Kesto
