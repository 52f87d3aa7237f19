#pragma once
// 32-bit djb2 hashed names and the database that turns them back into text.

#include <cstdint>

namespace Kesto {

// djb2: start 5381, h = h * 33 + b with b the byte as a signed 8-bit value; the empty text hashes to 0.
constexpr uint32_t djb2Hash(const char* text) {
    if (!text || !*text) return 0;
    uint32_t h = 5381;
    for (const char* p = text; *p; ++p) h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return h;
}

// Records text for hash; returns the text the database holds for it (the first one registered).
const char* registerHashedName(uint32_t hash, const char* text);
// The registered text, or "" when none.
const char* lookupHashedName(uint32_t hash);
// Hash of the path folded to lower case with forward slashes; the folded text is registered.
uint32_t hashPathName(const char* path);

struct HashedName {
    uint32_t value = 0;
    constexpr HashedName() = default;
    constexpr explicit HashedName(uint32_t hash) : value(hash) {}
    explicit HashedName(const char* text) : value(djb2Hash(text)) { registerHashedName(value, text); }
    constexpr operator uint32_t() const { return value; }
};

} // namespace Kesto
