#pragma once
// 32-bit djb2 hashed names, path hashes, FNV-1a keys and the name database that turns a hashed
// name back into its text.

#include <cstddef>
#include <cstdint>

namespace Kesto {

// djb2: start 5381, h = h * 33 + b with b the byte as a signed 8-bit value; the empty text hashes to 0.
constexpr uint32_t djb2Hash(const char* text) {
    if (!text || !*text) return 0;
    uint32_t h = 5381;
    for (const char* p = text; *p; ++p) h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return h;
}

// Path folding: 'A'-'Z' to lower case, '\\' to '/'; every other byte unchanged.
constexpr char foldPathChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : (c == '\\' ? '/' : c);
}

// djb2 over the folded path, without registering anything (0 for null or empty).
constexpr uint32_t hashPathNoRegister(const char* path) {
    if (!path || !*path) return 0;
    uint32_t h = 5381;
    for (const char* p = path; *p; ++p)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(foldPathChar(*p))));
    return h;
}

// 64-bit FNV-1a over the folded path, each byte sign-extended to 64 bits (0 for null or empty).
constexpr uint64_t pathKey64(const char* path) {
    if (!path || !*path) return 0;
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char* p = path; *p; ++p) {
        h ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(foldPathChar(*p))));
        h *= 0x100000001b3ull;
    }
    return h;
}

// 32-bit FNV-1a over bytes taken unsigned; the empty input gives the offset basis.
constexpr uint32_t fnv1a32(const void* data, size_t size) {
    uint32_t h = 0x811c9dc5u;
    for (size_t i = 0; i < size; ++i) {
        h ^= static_cast<uint32_t>(static_cast<const unsigned char*>(data)[i]);
        h *= 16777619u;
    }
    return h;
}
uint32_t fnv1a32(const char* text);

// Records text for hash; returns the text the database holds for it (the first one registered).
// Hash 0 or a null text store nothing (the answer is then the held text or ""). A text of
// 1 MiB or more is refused with a message.
const char* registerHashedName(uint32_t hash, const char* text);
// The registered text, or "" when none.
const char* lookupHashedName(uint32_t hash);
// Hash of the path folded to lower case with forward slashes; the folded text is registered.
uint32_t hashPathName(const char* path);

// A hashed-name field of reflected data is stored as its 32-bit value: the conversion in either
// direction leaves the value unchanged.
constexpr uint32_t identityHashedName(uint32_t value) { return value; }

struct HashedName {
    uint32_t value = 0;
    constexpr HashedName() = default;
    constexpr explicit HashedName(uint32_t hash) : value(hash) {}
    explicit HashedName(const char* text) : value(djb2Hash(text)) { registerHashedName(value, text); }
    constexpr operator uint32_t() const { return value; }
    const char* c_str() const { return lookupHashedName(value); }
};

// The database behind registerHashedName/lookupHashedName: an open-addressing table of
// {hash, text} growing by powers of two (starting at 1024 slots, kept at most half full), with
// the texts packed into 1 MiB blocks that are never freed. Each thread keeps a two-level cache
// (16 + 128 entries) in front of it.
class HashedNameDatabase {
public:
    static constexpr uint32_t kInitialSlots = 1024;
    static constexpr uint32_t kBlockSize = 1024 * 1024;

    // A separate database (the process-wide one is get()); never destroyed by the engine.
    HashedNameDatabase();

    static HashedNameDatabase* get(); // process-wide by nature: every hashed name; made on first use, never destroyed
    static void initStatics();

    // Two-level cached lookup; with a text, inserts when missing; null when absent (lookup only).
    const char* lookupOrInsert(uint32_t hash, const char* text);
    // Locked insertion: the stored text (the first one for the hash) and whether it was new.
    const char* insert(uint32_t hash, const char* text, bool* inserted);
    // Locked probe without the caches.
    const char* find(uint32_t hash);

    uint32_t getSlotCount();
    uint64_t getUsedCount();
    uint32_t getBlockCount();

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace Kesto
