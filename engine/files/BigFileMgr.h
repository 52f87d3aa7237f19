#pragma once
// Files held in archives: each registered archive is one File with a database that maps a file's
// path key (the 64-bit FNV-1a of its folded path) to where its bytes lie in the archive. Lookups
// search the archives in registration order; the first entry with the key wins.

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

class File;

// One archived file as stored in a database's serialised form.
struct SerilializedEntry : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor& f);

    uint64_t key = 0;
    uint32_t offset = 0;
    uint64_t size = 0;
    std::string path;
};

class BigFileMgr {
public:
    // The index of one archive: a chained hash table from path key to {offset, size}, growing by
    // two when it holds as many entries as buckets, and the paths it was built from.
    class BigFileDatabase : public Reflective {
        KESTO_REFLECTIVE_CLASS();

    public:
        struct Entry {
            uint32_t offset = 0;
            uint64_t size = 0;
        };

        BigFileDatabase();
        // Reflected as the list of its entries under "entries"; reading rebuilds the table (an
        // entry with a path under that path's key).
        void reflect(ReflectiveFunctor& f);

        // Enters path (its key) at offset with size bytes; a later entry of the same key replaces it.
        void add(const char* path, uint32_t offset, uint64_t size);
        void addKey(uint64_t key, uint32_t offset, uint64_t size, const char* path = nullptr);
        const Entry* find(uint64_t key) const;
        size_t size() const { return m_count; }
        size_t bucketCount() const { return m_buckets.size(); }
        const std::vector<std::string>& paths() const { return m_paths; }

    private:
        struct Node {
            uint64_t key;
            Entry entry;
        };
        void grow();

        std::vector<std::vector<Node>> m_buckets;
        size_t m_count = 0;
        std::vector<std::string> m_paths;
    };

    // Who is told about each file read from an archive (path, size, start and end time markers).
    using LoadRecorder = void (*)(const char* path, uint32_t size, int64_t start, int64_t end);

    // Registers an archive: archive is opened for reading on first use and owned from now on.
    // False (and nothing kept) for a null database or archive.
    static bool addArchive(std::unique_ptr<BigFileDatabase> database, File* archive);
    // Drops every registered archive.
    static void removeAll();
    static size_t archiveCount();

    // The key looked up for a path: "/app0/" then "resources/" (any case) are skipped first.
    static uint64_t keyOf(const char* path);
    // The bytes of path from the first archive that holds it, followed by a 0 byte (memAlloc;
    // freed with memFree), and their count in size; null when no archive holds it or its bytes
    // cannot all be read.
    static uint8_t* find(const char* path, uint32_t* size);

    // Null puts back the default, the debug statistics' recorder (DebugStats::recordFileLoad).
    static void setLoadRecorder(LoadRecorder recorder);
    static LoadRecorder getLoadRecorder();
};

} // namespace Kesto
