/*
 * Maps 32-bit hashes back to names and hands out pointers to one stored copy of each text. A
 * lookup tries two caches owned by the calling thread and takes the database mutex only when both
 * miss. The database is an open-addressing table whose texts sit in blocks that are not moved or
 * freed here, so a returned pointer outlives table growth and threads can cache it. Hash 0 marks
 * an empty slot; registerHashedName and lookupHashedName answer it before reaching the table.
 */
#include "engine/core/hash/HashedName.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/HeapAllocator.h"
#include "engine/core/strings/ShortString.h"
#include "engine/core/threads/Sync.h"

#include <cstring>
#include <new>

namespace Kesto {

uint32_t fnv1a32(const char* text) { return fnv1a32(text, text ? std::strlen(text) : 0); }

struct HashedNameDatabase::Impl {
    struct Slot {
        uint32_t hash;
        const char* text;
    };
    Mutex mutex;
    const uint32_t emptyKey = 0;
    EngineVector<Slot> slots;
    uint64_t used = 0;
    uint32_t blockUsed = kBlockSize; // the first text opens a block
    EngineVector<char*> blocks;

    Impl() : slots(kInitialSlots, Slot{0, nullptr}) {}

    // Probe from the hash's home slot to the slot holding it or the first empty one.
    size_t probe(const EngineVector<Slot>& table, uint32_t hash) const {
        // The mask picks a home slot correctly only for power-of-two sizes. The scan ends because
        // insert keeps at least half of the slots empty.
        const size_t mask = table.size() - 1;
        size_t i = hash & mask;
        while (table[i].hash != hash && table[i].hash != emptyKey) i = (i + 1) & mask;
        return i;
    }

    // Picks the first power of two that is at least 2 * used + 2: 4 names need 10, so 16 slots.
    // Only slots move; the texts stay where they are.
    void grow() {
        size_t count = 1;
        while (count < 2 * used + 2) count <<= 1;
        EngineVector<Slot> table(count, Slot{0, nullptr});
        for (const Slot& s : slots)
            if (s.hash != emptyKey) table[probe(table, s.hash)] = s;
        slots.swap(table);
    }
};

namespace {
HashedNameDatabase* s_database = nullptr;

struct CacheEntry {
    uint32_t hash;
    uint64_t stamp;
    const char* text;
};
// One cache level with least-recently-used replacement: touch and put stamp an entry from a
// growing clock. Unused entries have stamp 0 and are replaced first.
template <int N>
struct CacheLevel {
    CacheEntry entries[N];
    uint64_t clock;

    CacheEntry* find(uint32_t hash) {
        for (int i = 0; i < N; ++i)
            if (entries[i].hash == hash) return &entries[i];
        return nullptr;
    }
    void touch(CacheEntry* e) { e->stamp = ++clock; }
    void put(uint32_t hash, const char* text) {
        int victim = 0;
        for (int i = 1; i < N; ++i)
            if (entries[i].stamp < entries[victim].stamp) victim = i;
        entries[victim].hash = hash;
        entries[victim].text = text;
        entries[victim].stamp = ++clock;
    }
};
struct ThreadNameCache {
    bool initialised;
    HashedNameDatabase* database;
    CacheLevel<16> first;
    CacheLevel<128> second;
};
thread_local ThreadNameCache t_cache; // zero at thread start

// Each thread's first call clears its cache and stores the database pointer, so later calls skip
// get().
ThreadNameCache& threadCache() {
    ThreadNameCache& c = t_cache;
    if (!c.initialised) {
        c.database = HashedNameDatabase::get();
        std::memset(&c.first, 0, sizeof c.first);
        std::memset(&c.second, 0, sizeof c.second);
        c.initialised = true;
    }
    return c;
}

struct DatabaseStaticInit {
    DatabaseStaticInit() { HashedNameDatabase::initStatics(); }
} s_databaseStaticInit;
} // namespace

HashedNameDatabase::HashedNameDatabase() : m_impl(new Impl()) {}

HashedNameDatabase* HashedNameDatabase::get() {
    // Guarded function-local static: safe however many threads make the first call.
    static HashedNameDatabase* instance = s_database ? s_database : new HashedNameDatabase();
    s_database = instance;
    return instance;
}

void HashedNameDatabase::initStatics() { get(); }

const char* HashedNameDatabase::insert(uint32_t hash, const char* text, bool* inserted) {
    if (inserted) *inserted = false;
    const size_t length = std::strlen(text);
    if (length + 1 > kBlockSize) {
        printText("HashedNameDatabase: refused a name of %zu bytes (a name must be shorter than %u bytes)\n", length,
                  kBlockSize);
        return nullptr;
    }
    Impl& d = *m_impl;
    MutexLock lock(d.mutex);
    // Growing has to come before probing: it swaps the slot array, which would leave the slot
    // reference below dangling.
    if (d.slots.size() < 2 * d.used + 2) d.grow();
    Impl::Slot& slot = d.slots[d.probe(d.slots, hash)];
    // The first text stored for a hash stays; a later one gets that earlier copy back.
    if (slot.hash == hash && slot.text) return slot.text;
    if (slot.hash == d.emptyKey) {
        slot.hash = hash;
        ++d.used;
    }
    // A text is kept whole in one block, so the unused tail of the old block is given up.
    if (d.blockUsed + length + 1 > kBlockSize) {
        d.blocks.push_back(new char[kBlockSize]);
        d.blockUsed = 0;
    }
    char* copy = d.blocks.back() + d.blockUsed;
    std::memcpy(copy, text, length + 1);
    d.blockUsed += static_cast<uint32_t>(length + 1);
    slot.text = copy;
    if (inserted) *inserted = true;
    return copy;
}

const char* HashedNameDatabase::find(uint32_t hash) {
    Impl& d = *m_impl;
    MutexLock lock(d.mutex);
    const Impl::Slot& slot = d.slots[d.probe(d.slots, hash)];
    return slot.hash == hash ? slot.text : nullptr;
}

// Cache hits go by hash alone and ignore text; one in the larger cache is copied into the smaller.
// With null text this is a pure lookup, and a miss is not cached, so a name registered later is
// still found.
const char* HashedNameDatabase::lookupOrInsert(uint32_t hash, const char* text) {
    ThreadNameCache& c = threadCache();
    if (CacheEntry* e = c.first.find(hash)) {
        c.first.touch(e);
        if (e->text) return e->text;
    }
    if (CacheEntry* e = c.second.find(hash)) {
        c.second.touch(e);
        if (e->text) {
            c.first.put(hash, e->text);
            return e->text;
        }
    }
    const char* stored = text ? insert(hash, text, nullptr) : find(hash);
    if (!stored) return nullptr;
    c.first.put(hash, stored);
    c.second.put(hash, stored);
    return stored;
}

uint32_t HashedNameDatabase::getSlotCount() {
    MutexLock lock(m_impl->mutex);
    return static_cast<uint32_t>(m_impl->slots.size());
}
uint64_t HashedNameDatabase::getUsedCount() {
    MutexLock lock(m_impl->mutex);
    return m_impl->used;
}
uint32_t HashedNameDatabase::getBlockCount() {
    MutexLock lock(m_impl->mutex);
    return static_cast<uint32_t>(m_impl->blocks.size());
}

const char* registerHashedName(uint32_t hash, const char* text) {
    if (hash == 0 || !text) return lookupHashedName(hash);
    const char* stored = threadCache().database->lookupOrInsert(hash, text);
    // Callers get an empty string rather than null when the text was refused.
    return stored ? stored : "";
}

const char* lookupHashedName(uint32_t hash) {
    if (hash == 0) return "";
    const char* stored = threadCache().database->lookupOrInsert(hash, nullptr);
    return stored ? stored : "";
}

uint32_t hashPathName(const char* path) {
    if (!path || !*path) return 0;
    const size_t length = std::strlen(path);
    ShortStringN<128> copy;
    // When assign refuses the path, only a hash is returned and nothing is registered here.
    if (!copy.assign(path, path + length)) return hashPathNoRegister(path);
    char* p = copy.data();
    // Folding comes before hashing, so spellings that fold alike share one hash, and the folded
    // text is what gets registered.
    for (size_t i = 0; i < length; ++i) p[i] = foldPathChar(p[i]);
    const uint32_t hash = djb2Hash(p);
    registerHashedName(hash, p);
    return hash;
}

} // namespace Kesto
