/*
 * Serves file contents out of registered archives, looked up by a 64-bit key made from the path.
 * find asks the databases in order of registration, and the first one that knows the key decides
 * the result, even if the read then fails. Each database is a chained hash table that reflect
 * saves as a flat list of entries and rebuilds on loading. The archive list and the load recorder
 * sit behind one mutex, which find holds through the read because the file position is shared too.
 */
#include "engine/files/BigFileMgr.h"

#include "engine/files/File.h"
#include "engine/core/debug/DebugStats.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/strings/TextHelpers.h"

#include <cstring>
#include <mutex>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(SerilializedEntry, "SerilializedEntry", nullptr)
KESTO_DEFINE_CLASS_DESC(BigFileMgr::BigFileDatabase, "Kesto::BigFileMgr::BigFileDatabase", nullptr)

namespace {

[[maybe_unused]] const bool s_registered = [] {
    ClassesSet::staticDefault().registerClass(&SerilializedEntry::classDesc());
    ClassesSet::staticDefault().registerClass(&BigFileMgr::BigFileDatabase::classDesc());
    return true;
}();

constexpr size_t kInitialBuckets = 16;

// Owns both parts: the database through its smart pointer, the file by hand, since Archives::clear
// closes and deletes it.
struct Archive {
    std::unique_ptr<BigFileMgr::BigFileDatabase> database;
    File* file = nullptr;
};

// The registered archives and the lock that keeps one seek-and-read at a time on their files
// (the main and the loading thread both load files).
// The default recorder: the debug statistics' file-load queue (records only while one is installed).
void recordInDebugStats(const char* path, uint32_t size, int64_t start, int64_t end) {
    DebugStats::recordFileLoad(path, size, start, end);
}

struct Archives {
    std::mutex mutex;
    std::vector<Archive> list;
    BigFileMgr::LoadRecorder recorder = recordInDebugStats;

    ~Archives() { clear(); }
    // Takes no lock: removeAll already holds the mutex, which one thread cannot lock twice.
    void clear() {
        for (Archive& a : list) {
            if (a.file) {
                a.file->close();
                delete a.file;
            }
        }
        list.clear();
    }
};

Archives& archives() {
    static Archives a;
    return a;
}

} // namespace

// ---- SerilializedEntry ----

void SerilializedEntry::reflect(ReflectiveFunctor& f) {
    reflectField(f, key, "key");
    reflectField(f, offset, "offset");
    reflectField(f, size, "size");
    reflectField(f, path, "path");
}

// ---- BigFileDatabase ----

BigFileMgr::BigFileDatabase::BigFileDatabase() : m_buckets(kInitialBuckets) {}

void BigFileMgr::BigFileDatabase::grow() {
    std::vector<std::vector<Node>> buckets(m_buckets.size() * 2);
    // Each node is placed anew because its bucket depends on the table size: key 20 sits in bucket
    // 4 of 16 but in bucket 20 of 32.
    for (const std::vector<Node>& chain : m_buckets)
        for (const Node& node : chain) buckets[node.key % buckets.size()].push_back(node);
    m_buckets.swap(buckets);
}

void BigFileMgr::BigFileDatabase::addKey(uint64_t key, uint32_t offset, uint64_t size, const char* path) {
    std::vector<Node>& chain = m_buckets[key % m_buckets.size()];
    for (Node& node : chain) {
        if (node.key == key) {
            // A known key only gets its new position; the count and the path list stay as they
            // are, so the path is not saved twice.
            node.entry = Entry{offset, size};
            return;
        }
    }
    // Keeps the average at one entry per bucket or less: the 17th key doubles 16 buckets to 32.
    if (m_count + 1 > m_buckets.size()) {
        grow();
        // Starts over because grow has replaced the buckets, and chain now refers to one that no
        // longer exists.
        addKey(key, offset, size, path);
        return;
    }
    chain.push_back(Node{key, Entry{offset, size}});
    ++m_count;
    if (path) m_paths.emplace_back(path);
}

void BigFileMgr::BigFileDatabase::add(const char* path, uint32_t offset, uint64_t size) {
    addKey(pathKey64(path), offset, size, path ? path : "");
}

// The pointer leads into a chain and holds only until the table is next changed.
const BigFileMgr::BigFileDatabase::Entry* BigFileMgr::BigFileDatabase::find(uint64_t key) const {
    for (const Node& node : m_buckets[key % m_buckets.size()])
        if (node.key == key) return &node.entry;
    return nullptr;
}

void BigFileMgr::BigFileDatabase::reflect(ReflectiveFunctor& f) {
    std::vector<SerilializedEntry> entries;
    if (!f.isReading()) {
        // Written in path order, each with the key it is found under.
        for (const std::string& path : m_paths) {
            const uint64_t key = pathKey64(path.c_str());
            if (const Entry* e = find(key)) entries.push_back(SerilializedEntry{{}, key, e->offset, e->size, path});
        }
    }
    reflectField(f, entries, "entries");
    if (f.isReading()) {
        // Loading replaces the whole table instead of merging into it, and addKey lets it grow
        // again from the initial size.
        m_buckets.assign(kInitialBuckets, {});
        m_count = 0;
        m_paths.clear();
        // An entry with a path is found under its path's key (formats that carry numbers as
        // doubles cannot hold every 64-bit key); one without keeps the key it was stored with.
        for (const SerilializedEntry& e : entries) {
            if (e.path.empty()) addKey(e.key, e.offset, e.size, nullptr);
            else addKey(pathKey64(e.path.c_str()), e.offset, e.size, e.path.c_str());
        }
    }
}

// ---- BigFileMgr ----

bool BigFileMgr::addArchive(std::unique_ptr<BigFileDatabase> database, File* archive) {
    // On false the file still belongs to the caller, while the database is destroyed with the
    // argument. On true both belong to the list.
    if (!database || !archive) return false;
    Archives& a = archives();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.list.push_back(Archive{std::move(database), archive});
    return true;
}

void BigFileMgr::removeAll() {
    Archives& a = archives();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.clear();
}

size_t BigFileMgr::archiveCount() {
    Archives& a = archives();
    std::lock_guard<std::mutex> lock(a.mutex);
    return a.list.size();
}

uint64_t BigFileMgr::keyOf(const char* path) {
    if (!path) return 0;
    // The prefixes are removed in this order, so /app0/resources/ui/a.png and ui/a.png get the
    // same key.
    if (stringCompareNoCaseN(path, "/app0/", 6) == 0) path += 6;
    if (stringCompareNoCaseN(path, "resources/", 10) == 0) path += 10;
    return pathKey64(path);
}

uint8_t* BigFileMgr::find(const char* path, uint32_t* size) {
    if (size) *size = 0;
    const uint64_t key = keyOf(path);
    Archives& a = archives();
    std::lock_guard<std::mutex> lock(a.mutex);
    for (Archive& archive : a.list) {
        const BigFileDatabase::Entry* entry = archive.database->find(key);
        if (!entry) continue;
        // The winner: its bytes must lie inside the archive and fit the engine's 32-bit sizes.
        File* file = archive.file;
        if (!file->isOpen() && !file->open(File::kModeRead)) {
            printText("BigFileMgr: archive \"%s\" cannot be opened\n", file->getFullPath().c_str());
            return nullptr;
        }
        const uint64_t archiveSize = file->getSize();
        // The offset is tested first so that the subtraction cannot wrap. In an archive of 1000
        // bytes, an entry of 200 at offset 900 is refused because 200 exceeds the remaining 100.
        if (entry->size >= UINT32_MAX || entry->offset > archiveSize || entry->size > archiveSize - entry->offset) {
            printText("BigFileMgr: \"%s\" (%llu bytes at %u) lies outside its archive of %llu bytes\n",
                      path ? path : "", static_cast<unsigned long long>(entry->size), entry->offset,
                      static_cast<unsigned long long>(archiveSize));
            return nullptr;
        }
        const uint32_t n = static_cast<uint32_t>(entry->size);
        // The extra byte holds a closing zero that size does not count, so an empty entry gives a
        // one-byte buffer and not null. The returned buffer belongs to the caller.
        auto* bytes = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(n) + 1, __FILE__, __LINE__));
        if (!bytes) return nullptr;
        file->seek(entry->offset);
        const uint32_t read = n ? file->read(bytes, n) : 0;
        if (read != n) {
            printText("BigFileMgr: \"%s\": %u of %u bytes read from its archive\n", path ? path : "", read, n);
            memFree(bytes, __FILE__, __LINE__);
            return nullptr;
        }
        bytes[n] = 0;
        if (size) *size = n;
        return bytes;
    }
    return nullptr;
}

void BigFileMgr::setLoadRecorder(LoadRecorder recorder) {
    Archives& a = archives();
    std::lock_guard<std::mutex> lock(a.mutex);
    // Null brings back the default, so the stored recorder can be called without a check.
    a.recorder = recorder ? recorder : recordInDebugStats;
}

BigFileMgr::LoadRecorder BigFileMgr::getLoadRecorder() {
    Archives& a = archives();
    std::lock_guard<std::mutex> lock(a.mutex);
    return a.recorder;
}

} // namespace Kesto
