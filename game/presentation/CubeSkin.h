#pragma once
// A maze skin's table of template replacements: a template hash the skin lists is swapped for the
// skin's own template; any other hash is kept.

#include <cstdint>
#include <unordered_map>

class CubeSkin {
public:
    void addRemap(uint32_t from, uint32_t to) { m_remap[from] = to; }
    uint32_t remapName(uint32_t hash) const {
        auto it = m_remap.find(hash);
        return it == m_remap.end() ? hash : it->second;
    }

private:
    std::unordered_map<uint32_t, uint32_t> m_remap;
};
