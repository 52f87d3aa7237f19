#include "engine/reflection/ReflectionFiles.h"

#include "engine/files/FileMgr.h"

#include <fstream>
#include <iterator>

namespace Kesto::ReflectionFiles {

const std::string& root() { return FileMgr::getRoot(); }

void setRoot(const std::string& newRoot) { FileMgr::setRoot(newRoot.c_str()); }

bool isContainedPath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
    if (path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string rootedPath(const std::string& path, const char* directory) {
    if (!isContainedPath(path)) return {};
    return (directory ? std::string(directory) : root()) + path;
}

bool readWhole(const std::string& fullPath, std::string& bytes) {
    if (fullPath.empty()) return false;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeWhole(const std::string& fullPath, const std::string& bytes) {
    if (fullPath.empty()) return false;
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace Kesto::ReflectionFiles
