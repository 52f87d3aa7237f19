/*
 * Maps callers' paths onto the resource root and the documents folder, and reads files, lists
 * directories and starts downloads there. resolve is the common gate: opening, testing, reading
 * and listing all go through it and give up when it returns an empty string. Directory listing
 * runs through openDirectory, repeated nextEntry calls and closeDirectory, sharing one iterator.
 * Downloads and background unpacking are passed to the proxy that the manager owns.
 */
#include "platform/IPFileMgr.h"

#include "platform/AsynchronousDownloadProxy.h"

#include "engine/files/File.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/ReflectionFiles.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Kesto {

// name backs the pointer nextEntry returns, so that text is valid only until the next entry is
// fetched or the iterator is closed.
struct FileMgr::DirectoryIterator {
    DIR* directory = nullptr;
    std::string base;
    std::string name;
    bool isDirectory = false;
};

namespace {
bool isKind(const std::string& path, bool directory) {
    struct stat info;
    // stat follows symbolic links, so a link counts as the kind of its target.
    if (::stat(path.c_str(), &info) != 0) return false;
    return directory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}
} // namespace

std::string IPFileMgr::resolve(const char* path, bool directory) {
    const std::string relative = stripRoot(path);
    if (!isSafeRelativePath(relative.c_str())) return std::string();
    const std::string inRoot = getRoot() + relative;
    // An entry of the wanted kind in the root hides one of the same name in the documents folder.
    if (isKind(inRoot, directory)) return inRoot;
    const std::string inDocuments = getDocumentsPath() + relative;
    // The extra one is for the terminating zero.
    if (inDocuments.size() + 1 > kMaxPath) {
        printText("FileMgr: \"%s\" is too long; refused\n", inDocuments.c_str());
        return std::string();
    }
    // Something of another kind under the root's name (a folder, a FIFO) with nothing of that
    // name in the documents folder: the root's entry is the one its reader reports on.
    struct stat info;
    if (::stat(inRoot.c_str(), &info) == 0 && ::stat(inDocuments.c_str(), &info) != 0) return inRoot;
    // Also reached when the name exists nowhere: the result is then the place where a new file
    // would go, so a non-empty path is no proof that the file exists.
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
        // An empty write path leaves the file without a place to be written, while reading still
        // works.
        if (writePath.size() + 1 > kMaxPath) writePath.clear();
    }
    return new IPFile(resolved.c_str(), writePath);
}

bool IPFileMgr::exists(const char* path) {
    const std::string resolved = resolve(path);
    if (resolved.empty()) return false;
    // Never opened: a FIFO would block the caller.
    return isKind(resolved, false) && ::access(resolved.c_str(), R_OK) == 0;
}

uint8_t* IPFileMgr::readWhole(const char* path, uint32_t* size) {
    // Cleared first, so each failing return leaves a size of 0.
    if (size) *size = 0;
    const std::string resolved = resolve(path);
    if (resolved.empty()) return nullptr;
    // Regular files only, opened without blocking, under the data-file size cap, and never
    // through a link that leads out of the data folders.
    size_t length = 0;
    const int fd = ReflectionFiles::openDataFile(resolved, &length);
    if (fd < 0) return nullptr;
    // The nothrow form yields null instead of throwing, which the next test relies on. The caller
    // owns the buffer and gives it back through freeData, whose delete[] matches this allocation.
    auto* buffer = new (std::nothrow) uint8_t[length + 16];
    if (!buffer) {
        ::close(fd);
        printText("FileMgr: no memory to read \"%s\" (%zu bytes)\n", resolved.c_str(), length);
        return nullptr;
    }
    if (!ReflectionFiles::readOpenedFile(fd, reinterpret_cast<char*>(buffer), length, resolved)) {
        delete[] buffer;
        return nullptr;
    }
    // Ends the data with a zero so it can be read as text; the reported size leaves it out, so a
    // 5-byte file reports 5 with a zero at index 5.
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
    // nextEntry appends bare entry names to base, which needs the slash.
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
            // Some file systems do not report the type in the entry, so it is looked up with stat.
            // Entries reported as links or other types set neither flag and are skipped.
            isDirectory = isKind(iterator->base + entry->d_name, true);
            isFile = !isDirectory && isKind(iterator->base + entry->d_name, false);
        }
        // Drops "." and ".." along with hidden directories; files starting with a dot are still
        // listed.
        if (isDirectory && entry->d_name[0] == '.') continue;
        if ((isFile && (flags & kListFiles)) || (isDirectory && (flags & kListDirectories))) {
            // Copied because a later readdir may overwrite the entry.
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
    // Mode 1 is the initial setting. In other modes "maps/a.txt" gives "a.txt", and a path without
    // a slash is copied whole.
    if (m_lookupMode == 1) return duplicateText(path);
    const char* slash = std::strrchr(path, '/');
    return duplicateText(slash ? slash + 1 : path);
}

// ---- downloads ----

IPFileMgr::IPFileMgr() : m_downloads(std::make_unique<AsynchronousDownloadProxy>()) {}

// Defined here, where AsynchronousDownloadProxy is a complete type; unique_ptr cannot delete the
// header's forward-declared one.
IPFileMgr::~IPFileMgr() = default;

int32_t IPFileMgr::unzipAsync(const char* from, const char* to) {
    return m_downloads->unzipAsynchronouslyFrom(from ? from : "", to ? to : "") ? 1 : 0;
}

int32_t IPFileMgr::download(const char* address) {
    // Success is 0 here but 1 in unzipAsync, so the two results cannot be tested alike.
    return m_downloads->downloadFileAsynchronously(address ? address : "", "") ? 0 : -1;
}

float IPFileMgr::getDownloadCompletion(const char* address) {
    // Progress is looked up by file name, not by address, so two addresses that yield the same
    // name read the same figure.
    return static_cast<float>(
        m_downloads->getDownLoadCompletion(AsynchronousDownloadProxy::fileNameOf(address ? address : "")));
}

} // namespace Kesto
