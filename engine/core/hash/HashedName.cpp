#include "engine/core/hash/HashedName.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace Kesto {

namespace {
struct NameTable {
    std::mutex mutex;
    std::unordered_map<uint32_t, std::string> names;
};
NameTable& table() {
    static NameTable* instance = new NameTable();
    return *instance;
}
} // namespace

const char* registerHashedName(uint32_t hash, const char* text) {
    if (hash == 0 || !text) return "";
    NameTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.names.try_emplace(hash, text).first;
    return it->second.c_str();
}

const char* lookupHashedName(uint32_t hash) {
    NameTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.names.find(hash);
    return it == t.names.end() ? "" : it->second.c_str();
}

uint32_t hashPathName(const char* path) {
    if (!path || !*path) return 0;
    std::string folded(path);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\') c = '/';
    }
    const uint32_t hash = djb2Hash(folded.c_str());
    registerHashedName(hash, folded.c_str());
    return hash;
}

} // namespace Kesto
