#pragma once
// Thread-safe resource managers: one per kind of shared, loadable data. A manager maps a key to a
// 32-bit id, keeps one entry per id with the resource, its use and load counts and the state of
// its creation and load, creates the resource the first time it is asked for, and unloads and
// destroys it when the counts fall to 0. Any thread may call any operation: a packed
// reader/writer lock guards the table, a small lock per entry serialises load and unload, and
// sync counters let one thread wait while another creates or loads the same resource.
//
// Where the work runs (ResourceMgr::use / useAndLoad, Resource::requestLoad) is decided by the
// manager's dispatch flags: bit 0 creates on the loading thread, bit 1 loads there (bits 2 and 3
// name the job system, which this engine does not install).

#include "engine/core/hash/HashedName.h"
#include "engine/core/memory/FastPool.h"
#include "engine/core/memory/HeapAllocator.h"
#include "engine/core/threads/Sync.h"
#include "engine/core/threads/SyncCounter.h"
#include "engine/resources/Resource.h"

#include <atomic>
#include <concurrentqueue/concurrentqueue.h>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <unordered_map>

namespace Kesto {

class ThreadSafeResourceMgr;

// Copies of text keys on the engine heap.
char* strdupEngine(const char* text);
void freeEngine(char* copy);

// The resource-manager interface and the dispatching entry points.
class ResourceMgr {
public:
    virtual ~ResourceMgr() = default;

    // Upper 32 bits the id of a resource already taken, lower 32 bits all ones; or upper bits all
    // ones and the lower bits a ticket to wait for.
    static uint64_t requestUse(ThreadSafeResourceMgr* mgr, const void* key);
    static Resource* use(ThreadSafeResourceMgr* mgr, const void* key);
    static uint64_t requestUseAndLoad(ThreadSafeResourceMgr* mgr, const void* key);
    static Resource* useAndLoad(ThreadSafeResourceMgr* mgr, const void* key);
    static Resource* addResource(ThreadSafeResourceMgr* mgr, Resource* r);
    static Resource* addIfManaged(ThreadSafeResourceMgr* mgr, Resource* r);
};

struct ResourceIdHash {
    size_t operator()(uint32_t id) const noexcept {
        uint64_t h = 0xcbf29ce484222325ull;
        for (int i = 0; i < 4; ++i) {
            h ^= (id >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ull;
        }
        return static_cast<size_t>(h);
    }
};

class ThreadSafeResourceMgr : public ResourceMgr {
public:
    enum : uint32_t { kFlagUseOnLoadingThread = 1,
                      kFlagLoadOnLoadingThread = 2,
                      kFlagUseAsJob = 4,
                      kFlagLoadAsJob = 8 };
    enum : uint32_t { kKindUse = 1,
                      kKindLoad = 2,
                      kKindUseAndLoad = 3 };

    ThreadSafeResourceMgr();
    ~ThreadSafeResourceMgr() override;

    // Per type (keys are passed as untyped pointers; the typed managers convert).
    virtual Resource* createFromKey(const void* key) = 0;
    virtual void destroy(Resource* r) { delete r; }
    virtual uint32_t keyToIdFromKey(const void* key) = 0;
    // A second, independent hash of the key that tells two keys with one id apart (0: none).
    virtual uint64_t keyCheckFromKey(const void*) { return 0; }
    virtual const char* getTypeName() = 0;
    virtual const void* copyKeyFromKey(const void* key) { return key; }
    virtual void freeKeyFromKey(const void*) {}
    // Printable form of a key for log lines.
    virtual void describeKey(const void* key, char* buffer, size_t size);

    // Overridable so that a manager can rewrite keys or adjust what it hands out on every request.
    virtual Resource* getOrCreateFromKey(const void* key);
    Resource* add(Resource* r);
    void unuse(Resource* r);
    void loadNow(Resource* r);
    void release(Resource* r);
    Resource* find(uint32_t id);
    // With a key check (keyCheckFromKey of the caller's key), an entry registered under another key
    // of the same id is not taken: null, with *collision set when given.
    Resource* findLoadedAndUse(uint32_t id, uint64_t keyCheck = 0, bool* collision = nullptr);
    Resource* findAndUse(uint32_t id, uint64_t keyCheck = 0, bool* collision = nullptr);
    // The resource with one more use; or null with *reserved set: the caller creates it and
    // publishes it with unlockUse.
    Resource* findOrReserve(uint32_t id, bool* reserved, uint64_t keyCheck = 0, bool* collision = nullptr);
    void unlockUse(Resource* r);
    bool addLoadIfLoaded(Resource* r);
    bool beginLoad(Resource* r);
    void endLoad(Resource* r);
    int32_t getUses(uint32_t id);
    int32_t getLoads(uint32_t id);
    uint32_t getResourceCount();
    uint32_t listIds(uint32_t* out, uint32_t max);
    void waitCounter(SyncCounterId counter, int32_t target);
    int32_t getCounterValue(SyncCounterId counter) { return SyncCounter::getValue(counter); }
    void beginDeferRelease();
    void endDeferRelease();
    int32_t getDeferDepth() const { return m_deferDepth.load(); }

    // Requests (work sent to the loading thread): see LoadingThread.h. A key whose id is held by
    // another key (registered, or requested and still pending) is refused with a message: null
    // ticket and *refused set (when given).
    SyncCounterId request(uint32_t kind, bool viaLoadingThread, const void* key, Resource* r, bool* refused = nullptr);
    Resource* waitRequest(SyncCounterId ticket);
    void cancelRequest(SyncCounterId ticket);
    bool isRequestAbandoned(SyncCounterId ticket);
    void completeRequest(SyncCounterId ticket, uint32_t kind, uint32_t id, bool failed);
    uint32_t getPendingRequestCount();

    void setKeepLoaded(bool on) { m_keepLoaded = on; }
    void setKeepAlive(bool on) { m_keepAlive = on; }
    void setReportOnDestroy(bool on) { m_reportOnDestroy = on; }
    bool getReportOnDestroy() const { return m_reportOnDestroy; }
    uint32_t getFlags() const { return m_flags.load(); }
    void setFlags(uint32_t flags) { m_flags.store(flags); }

    void notifyKeyRequest(uint32_t kind, const void* key) { onKeyRequest(kind, key); }
    void notifyResourceRequest(uint32_t kind, Resource* r) { onResourceRequest(kind, r); }
    virtual bool reload(uint32_t) { return false; }
    virtual void onKeyRequest(uint32_t, const void*) {}
    virtual void onResourceRequest(uint32_t, Resource*) {}

    // "Resource %s (%d uses, %d loads)" per entry, "NULL" for an unpublished one.
    void dumpResources();
    // Frees every entry without destroying resources.
    void clearTable();

private:
    struct EntryLock {
        std::atomic<uint32_t> status{0};
        uint32_t readerSignals = 0;
        uint32_t writerSignals = 0;
        bool tryShared();
        bool tryExclusive();
        void unlockShared();
        void unlockExclusive();
    };
    struct Entry {
        Resource* resource = nullptr;
        std::atomic<int32_t> uses{0};
        std::atomic<int32_t> loads{0};
        std::atomic<int32_t> loadState{0};
        std::atomic<SyncCounterId> useCounter{kNullSyncCounter};
        std::atomic<SyncCounterId> loadCounter{kNullSyncCounter};
        EntryLock* lock = nullptr;
        uint64_t keyCheck = 0;
    };
    using Table = std::unordered_map<uint32_t, Entry, ResourceIdHash, std::equal_to<uint32_t>,
                                     HeapAllocator<std::pair<const uint32_t, Entry>>>;

    struct ReleaseUnuseCall {
        int32_t kind; // 0 release, 1 unuse
        Resource* resource;
    };

    struct RequestKey {
        uint32_t kind;
        uint32_t id;
        bool operator==(const RequestKey& o) const { return kind == o.kind && id == o.id; }
    };
    struct RequestKeyHash {
        size_t operator()(const RequestKey& k) const noexcept {
            uint64_t h = 0xcbf29ce484222325ull;
            for (int i = 0; i < 4; ++i) h = (h ^ ((k.id >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
            for (int i = 0; i < 4; ++i) h = (h ^ ((k.kind >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
            return static_cast<size_t>(h);
        }
    };
    struct RequestRecord {
        SpinLock lock;
        bool done = false;
        bool failed = false;
        int32_t waiters = 0;
        SyncCounterId ticket = kNullSyncCounter;
        uint64_t keyCheck = 0; // of the key that started the request (0: none)
    };

    Entry* lookup(uint32_t id, const char* what); // read lock held on success
    Entry* lookupOf(Resource* r, const char* what);
    Entry* lookupShared(Resource* r, const char* what);
    Entry* lookupExclusive(Resource* r, const char* what);
    Entry* addLoads(Resource* r, bool wait, int32_t n);
    void publish(uint32_t id, Resource* r);
    void failReservation(uint32_t id);
    void dropUnpublishedUse(uint32_t id);
    void queueCall(int32_t kind, Resource* r);
    void removeEntryLocked(Table::iterator it);
    // 0 missing, 1 pending, 2 done, 3 failed
    int32_t takeTicket(SyncCounterId ticket, uint32_t* kind, uint32_t* id);
    bool joinOrStart(uint32_t kind, uint32_t id, SyncCounterId* ticket, uint64_t keyCheck = 0, bool* collision = nullptr);
    static bool keyChecksDiffer(uint64_t a, uint64_t b) { return a && b && a != b; }
    void reportKeyCollision(const void* key, uint32_t id);

    std::atomic<uint32_t> m_flags{12};
    Table m_table;
    SpinReadWriteLock m_lock;
    FastPool m_entryLocks{64, sizeof(EntryLock)};
    std::atomic<int32_t> m_deferDepth{0};
    std::atomic<int32_t> m_deferPending{0};
    moodycamel::ConcurrentQueue<ReleaseUnuseCall> m_deferred{192};
    std::unordered_map<RequestKey, RequestRecord, RequestKeyHash, std::equal_to<RequestKey>,
                       HeapAllocator<std::pair<const RequestKey, RequestRecord>>>
        m_requests;
    std::unordered_map<SyncCounterId, RequestKey, std::hash<SyncCounterId>, std::equal_to<SyncCounterId>,
                       HeapAllocator<std::pair<const SyncCounterId, RequestKey>>>
        m_tickets;
    SpinReadWriteLock m_requestLock;
    int32_t m_jobTag = 0;
    bool m_keepLoaded = false;
    bool m_keepAlive = false;
    bool m_reportOnDestroy = false;
};

namespace detail {
template <typename Key>
const void* keyToVoid(Key key) {
    if constexpr (std::is_pointer_v<Key>) return static_cast<const void*>(key);
    else return reinterpret_cast<const void*>(static_cast<uintptr_t>(key));
}
template <typename Key>
Key voidToKey(const void* key) {
    if constexpr (std::is_pointer_v<Key>) return static_cast<Key>(key);
    else return static_cast<Key>(reinterpret_cast<uintptr_t>(key));
}
} // namespace detail

// Binds the resource type and the key type. Text keys (const char*) hash as paths, are copied on
// the engine heap, and carry a 64-bit path key that detects two paths with one id.
template <typename T, typename Key>
class ThreadSafeResourceMgrT_NoCreate : public ThreadSafeResourceMgr {
public:
    static constexpr bool kTextKey = std::is_same_v<Key, const char*>;

    ~ThreadSafeResourceMgrT_NoCreate() override {
        if (getReportOnDestroy()) {
            if (getResourceCount() != 0) dumpResources();
            clearTable();
        }
    }

    virtual T* create(Key key) = 0;
    virtual uint32_t keyToId(Key key) {
        if constexpr (kTextKey) return PathBasedResource::hashPath(key);
        else return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(detail::keyToVoid(key)));
    }
    virtual Key copyKey(Key key) {
        if constexpr (kTextKey) return strdupEngine(key);
        else return key;
    }
    virtual void freeKey(Key key) {
        if constexpr (kTextKey) freeEngine(const_cast<char*>(key));
        else (void)key;
    }

    Resource* createFromKey(const void* key) override { return create(detail::voidToKey<Key>(key)); }
    uint32_t keyToIdFromKey(const void* key) override { return keyToId(detail::voidToKey<Key>(key)); }
    uint64_t keyCheckFromKey(const void* key) override {
        if constexpr (kTextKey) return pathKey64(static_cast<const char*>(key));
        else return 0;
    }
    const void* copyKeyFromKey(const void* key) override {
        return detail::keyToVoid(copyKey(detail::voidToKey<Key>(key)));
    }
    void freeKeyFromKey(const void* key) override { freeKey(detail::voidToKey<Key>(key)); }
    void describeKey(const void* key, char* buffer, size_t size) override {
        if constexpr (kTextKey) safeCopy(buffer, size, static_cast<const char*>(key));
        else ThreadSafeResourceMgr::describeKey(key, buffer, size);
    }

    T* getOrCreate(Key key) { return static_cast<T*>(getOrCreateFromKey(detail::keyToVoid(key))); }
    T* find(uint32_t id) { return static_cast<T*>(ThreadSafeResourceMgr::find(id)); }
    T* findAndUse(uint32_t id, uint64_t keyCheck = 0, bool* collision = nullptr) {
        return static_cast<T*>(ThreadSafeResourceMgr::findAndUse(id, keyCheck, collision));
    }
    T* findLoadedAndUse(uint32_t id, uint64_t keyCheck = 0, bool* collision = nullptr) {
        return static_cast<T*>(ThreadSafeResourceMgr::findLoadedAndUse(id, keyCheck, collision));
    }
    // Dispatched by the flags (loading thread or inline).
    T* use(Key key) { return static_cast<T*>(ResourceMgr::use(this, detail::keyToVoid(key))); }
    T* useAndLoad(Key key) { return static_cast<T*>(ResourceMgr::useAndLoad(this, detail::keyToVoid(key))); }

private:
    static void safeCopy(char* buffer, size_t size, const char* text) {
        if (!size) return;
        size_t i = 0;
        for (; text && text[i] && i + 1 < size; ++i) buffer[i] = text[i];
        buffer[i] = 0;
    }
};

// Adds creation and destruction (create is supplied by the concrete manager).
template <typename T, typename Key>
class ThreadSafeResourceMgrT : public ThreadSafeResourceMgrT_NoCreate<T, Key> {
public:
    void destroy(Resource* r) override { delete r; }
};

// The manager of a resource kind: a custom one when installed, else a default one created on first
// use with the template's dispatch flags and kept for the life of the program.
template <typename Mgr, uint32_t Flags>
class TResH {
public:
    static inline Mgr* s_customResMgr = nullptr;
    static inline Mgr* s_defaultResMgr = nullptr;

    static Mgr* getResourceMgr() {
        if (s_customResMgr) return s_customResMgr;
        static std::once_flag once;
        std::call_once(once, [] {
            if (!s_defaultResMgr) s_defaultResMgr = new Mgr();
            s_defaultResMgr->setFlags(Flags);
        });
        return s_defaultResMgr;
    }
};

} // namespace Kesto
