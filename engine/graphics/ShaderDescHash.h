#pragma once
// The hash that names a shader: djb2 of the source path without its extension (A-Z folded to
// lower case, '\\' read as '/'), then every (define name, value) pair folded in ascending order of
// its own hash, so the order in which defines were set does not matter. Header-only so that the
// content tools name compiled files with exactly the code the engine loads them with.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "engine/core/hash/HashedName.h"

namespace Kesto {

inline uint32_t fnv1aFold32(uint32_t h, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        h ^= (value >> (8 * i)) & 0xFFu;
        h *= 16777619u;
    }
    return h;
}

// djb2 of the folded path up to the first '.' of its last component (0 when that part is empty).
inline uint32_t hashShaderPath(const char* path) {
    if (!path) return 0;
    size_t nameStart = 0;
    size_t length = 0;
    for (; path[length]; ++length)
        if (path[length] == '/' || path[length] == '\\') nameStart = length + 1;
    size_t end = length;
    for (size_t i = nameStart; i < length; ++i)
        if (path[i] == '.') {
            end = i;
            break;
        }
    if (end == 0) return 0;
    uint32_t h = 5381;
    for (size_t i = 0; i < end; ++i)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(foldPathChar(path[i]))));
    return h;
}

// names[i] / values[i] for i < count.
template <typename NameAt, typename ValueAt>
uint32_t hashShaderSource(const char* path, size_t count, NameAt nameAt, ValueAt valueAt) {
    std::set<uint32_t> pairs;
    for (size_t i = 0; i < count; ++i) pairs.insert(fnv1aFold32(djb2Hash(nameAt(i)), static_cast<uint32_t>(valueAt(i))));
    uint32_t h = hashShaderPath(path);
    for (uint32_t pair : pairs) h = fnv1aFold32(h, pair);
    return h;
}

// "_vs", "_ps", "_cs" for the vertex, fragment and compute stage.
inline const char* shaderStageSuffix(uint8_t stage) {
    static const char* const kSuffixes[3] = {"_vs", "_ps", "_cs"};
    return stage < 3 ? kSuffixes[stage] : "";
}

// The compiled file of a shader source: the path ('\\' turned into '/') when it already has the
// extension; without defines the path with its extension replaced; otherwise the path without its
// extension followed by "_%08x" with the hash, the stage suffix and the extension.
inline std::string compiledShaderFileName(const char* sourcePath, bool hasDefines, uint32_t hash,
                                          const char* stageSuffix, const char* extension) {
    std::string path = sourcePath ? sourcePath : "";
    for (char& c : path)
        if (c == '\\') c = '/';
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot >= nameStart;
    if (hasExtension && path.compare(dot + 1, std::string::npos, extension) == 0) return path;
    if (nameStart >= path.size()) return path;
    if (hasExtension) path.resize(dot);
    if (hasDefines) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "_%08x", hash);
        path += suffix;
        path += stageSuffix;
    }
    path += '.';
    path += extension;
    return path;
}

} // namespace Kesto
