#include "platform/IPFileMgr.h"

#include "platform/AsynchronousDownloadProxy.h"

#include "engine/files/File.h"
#include "engine/core/log/Log.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sys/stat.h>

namespace Kesto {

struct FileMgr::DirectoryIterator {
    DIR* directory = nullptr;
    std::string base;
    std::string name;
    bool isDirectory = false;
};

namespace {
bool isKind(const std::string& path, bool directory) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    return directory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}
} // namespace

std::string IPFileMgr::resolve(const char* path, bool directory) {
    const std::string relative = stripRoot(path);
    if (!isSafeRelativePath(relative.c_str())) return std::string();
    const std::string inRoot = getRoot() + relative;
    if (isKind(inRoot, directory)) return inRoot;
    const std::string inDocuments = getDocumentsPath() + relative;
    if (inDocuments.size() + 1 > kMaxPath) {
        printText("FileMgr: \"%s\" is too long; refused\n", inDocuments.c_str());
        return std::string();
    }
    return getDocumentsPath().empty() ? inRoot : inDocuments;
}

File* IPFileMgr::openFile(const char* path) {
    const std::string resolved = resolve(path);
    if (resolved.empty()) return nullptr;
    // Reads find the file in the root first; writes go only to the documents folder.
    const std::string relative = stripRoot(path);
    std::string writePath;
    if (!getDocumentsPath().empty()) {
        writePath = getDocumentsPath() + relative;
        if (writePath.size() + 1 > kMaxPath) writePath.clear();
    }
    return new IPFile(resolved.c_str(), writePath);
}

bool IPFileMgr::exists(const char* path) {
    const std::string resolved = resolve(path);
    if (resolved.empty()) return false;
    std::FILE* f = std::fopen(resolved.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return isKind(resolved, false);
}

uint8_t* IPFileMgr::readWhole(const char* path, uint32_t* size) {
    if (size) *size = 0;
    const std::string resolved = resolve(path);
    if (resolved.empty() || !isKind(resolved, false)) return nullptr;
    std::FILE* f = std::fopen(resolved.c_str(), "rb");
    if (!f) return nullptr;
    std::fseek(f, 0, SEEK_END);
    const long length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (length < 0 || length > 0x7FFFFFF0L) {
        std::fclose(f);
        printText("FileMgr: \"%s\" is too large to read whole\n", resolved.c_str());
        return nullptr;
    }
    auto* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(length) + 16];
    if (!buffer) {
        std::fclose(f);
        return nullptr;
    }
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(length), f);
    std::fclose(f);
    if (got != static_cast<size_t>(length)) {
        delete[] buffer;
        printText("FileMgr: could not read \"%s\"\n", resolved.c_str());
        return nullptr;
    }
    buffer[length] = 0;
    if (size) *size = static_cast<uint32_t>(length);
    return buffer;
}

FileMgr::DirectoryIterator* IPFileMgr::openDirectory(const char* path) {
    const std::string resolved = resolve(path ? path : "", true);
    if (resolved.empty()) return nullptr;
    DIR* directory = ::opendir(resolved.c_str());
    if (!directory) return nullptr;
    auto* iterator = new DirectoryIterator();
    iterator->directory = directory;
    iterator->base = resolved;
    if (!iterator->base.empty() && iterator->base.back() != '/') iterator->base += '/';
    return iterator;
}

const char* IPFileMgr::nextEntry(DirectoryIterator* iterator, uint32_t flags) {
    if (!iterator || !iterator->directory) return nullptr;
    while (dirent* entry = ::readdir(iterator->directory)) {
        bool isDirectory = false;
        bool isFile = false;
        if (entry->d_type == DT_DIR) isDirectory = true;
        else if (entry->d_type == DT_REG) isFile = true;
        else if (entry->d_type == DT_UNKNOWN) {
            isDirectory = isKind(iterator->base + entry->d_name, true);
            isFile = !isDirectory && isKind(iterator->base + entry->d_name, false);
        }
        if (isDirectory && entry->d_name[0] == '.') continue;
        if ((isFile && (flags & kListFiles)) || (isDirectory && (flags & kListDirectories))) {
            iterator->name = entry->d_name;
            iterator->isDirectory = isDirectory;
            return iterator->name.c_str();
        }
    }
    return nullptr;
}

void IPFileMgr::closeDirectory(DirectoryIterator* iterator) {
    if (!iterator) return;
    if (iterator->directory) ::closedir(iterator->directory);
    delete iterator;
}

char* IPFileMgr::getLocalName(const char* path) {
    if (!path) path = "";
    if (m_lookupMode == 1) return duplicateText(path);
    const char* slash = std::strrchr(path, '/');
    return duplicateText(slash ? slash + 1 : path);
}

// ---- downloads ----

IPFileMgr::IPFileMgr() : m_downloads(std::make_unique<AsynchronousDownloadProxy>()) {}

IPFileMgr::~IPFileMgr() = default;

int32_t IPFileMgr::unzipAsync(const char* from, const char* to) {
    return m_downloads->unzipAsynchronouslyFrom(from ? from : "", to ? to : "") ? 1 : 0;
}

int32_t IPFileMgr::download(const char* address) {
    return m_downloads->downloadFileAsynchronously(address ? address : "", "") ? 0 : -1;
}

float IPFileMgr::getDownloadCompletion(const char* address) {
    return static_cast<float>(
        m_downloads->getDownLoadCompletion(AsynchronousDownloadProxy::fileNameOf(address ? address : "")));
}

} // namespace Kesto
