/*
 * Folds base and relative path into one list of segments, so a ".." in the relative part can
 * remove segments of the base but not climb above the root.
 */
#include "engine/sprites/SpritePaths.h"

#include "engine/reflection/ReflectionFiles.h"

#include <vector>

namespace Kesto::SpritePaths {

namespace {
bool appendSegments(const std::string& path, std::vector<std::string>& segments) {
    if (path.find('\0') != std::string::npos) return false;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
    size_t start = 0;
    // The <= gives a path ending in a separator one last empty segment, which is skipped like
    // those between doubled separators.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            // Refused at once, even if later segments would descend again: "a/../../b" fails at
            // its second "..".
            if (segments.empty()) return false;
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    return true;
}
} // namespace

bool joinContained(const std::string& base, const std::string& relative, std::string& out) {
    std::vector<std::string> segments;
    // On failure out is left untouched. "ui/icons" with "../fonts/a.png" gives "ui/fonts/a.png".
    if (!appendSegments(base, segments) || !appendSegments(relative, segments) || segments.empty()) return false;
    out.clear();
    for (const std::string& s : segments) {
        if (!out.empty()) out += '/';
        out += s;
    }
    return true;
}

bool readResource(const std::string& path, std::string& bytes) {
    const std::string full = ReflectionFiles::resolvedPath(path);
    return !full.empty() && ReflectionFiles::readWhole(full, bytes);
}

} // namespace Kesto::SpritePaths
