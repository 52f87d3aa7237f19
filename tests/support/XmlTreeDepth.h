#pragma once
// The deepest element level of a parsed XML tree (elements count, other nodes do not), walked
// without recursion; also for a tree the parser left at an error.

#include <cstdint>
#include <tinyxml.h>
#include <utility>
#include <vector>

namespace KestoTest {

inline int32_t xmlTreeDepth(const TiXmlNode& top) {
    int32_t deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int32_t>> pending{{&top, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            const int32_t childLevel = level + (child->ToElement() ? 1 : 0);
            if (childLevel > deepest) deepest = childLevel;
            pending.emplace_back(child, childLevel);
        }
    }
    return deepest;
}

} // namespace KestoTest
