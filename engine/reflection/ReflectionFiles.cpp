#include "engine/reflection/ReflectionFiles.h"

#include "engine/core/log/Log.h"
#include "engine/core/paths/DataFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Kesto::ReflectionFiles {

const std::string& root() { return DataFolders::getRoot(); }

void setRoot(const std::string& newRoot) { DataFolders::setRoot(newRoot.c_str()); }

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

std::string resolvedPath(const std::string& path) {
    if (!isContainedPath(path)) return {};
    if (DataFolders::Resolver* files = DataFolders::getResolver()) return files->resolvePath(path.c_str());
    return root() + path;
}

bool isInsideFolder(const std::string& fullPath, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file = fs::canonical(fullPath, error);
    if (error) return false;
    const fs::path base = fs::canonical(folder.empty() ? std::string(".") : folder, error);
    if (error) return false;
    auto f = file.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++f) {
        if (f == file.end() || *f != *b) return false;
    }
    return f != file.end();
}

bool isInsideDataFolders(const std::string& fullPath) {
    if (isInsideFolder(fullPath, root())) return true;
    const std::string& documents = DataFolders::getDocuments();
    return !documents.empty() && isInsideFolder(fullPath, documents);
}

bool readWhole(const std::string& fullPath, std::string& bytes) {
    bytes.clear();
    if (fullPath.empty()) return false;
    // Not blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            printText("ReflectionFiles: \"%s\" cannot be opened: %s\n", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info = {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        printText("ReflectionFiles: \"%s\" is %s, not a regular file; not read\n", fullPath.c_str(),
                  S_ISDIR(info.st_mode) ? "a directory" : "a device, FIFO or socket");
        ok = false;
    } else if (ok && static_cast<uint64_t>(info.st_size) > kMaxDataFileBytes) {
        printText("ReflectionFiles: \"%s\" holds %lld bytes, more than the %zu a data file may; not read\n",
                  fullPath.c_str(), static_cast<long long>(info.st_size), kMaxDataFileBytes);
        ok = false;
    }
    if (ok) {
        // The size as it was when opened: a file that grows meanwhile is read up to it.
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got != bytes.size()) {
            printText("ReflectionFiles: \"%s\" could not be read whole\n", fullPath.c_str());
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

bool writeWhole(const std::string& fullPath, const std::string& bytes) {
    if (fullPath.empty()) return false;
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

} // namespace Kesto::ReflectionFiles
