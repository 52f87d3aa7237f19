/*
 * Stores and loads named blobs as plain files below the documents folder. A name is first turned
 * into a checked path by blobPath, which load and save share. Loading opens the file, allocates a
 * buffer of its size and hands that buffer to the caller. Saving writes a sibling file ending in
 * ".tmp", flushes it, and only then moves it onto the real name, so a failure before that step
 * leaves the previous blob as it was.
 */
#include "engine/files/PersistentMgr.h"

#include "engine/files/FileMgr.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/ReflectionFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Kesto {

PersistentMgr* PersistentMgr::s_singleton = nullptr;

PersistentMgr::PersistentMgr() { s_singleton = this; }
// The pointer is cleared only if it still names this object, so destroying an older manager does
// not unregister one constructed after it.
PersistentMgr::~PersistentMgr() {
    if (s_singleton == this) s_singleton = nullptr;
}

// The base class has no storage, so both calls fail until a subclass overrides them.
int32_t PersistentMgr::load(const char*, uint8_t**, uint32_t*, int32_t, Container*) { return kFailed; }
int32_t PersistentMgr::save(const char*, const void*, uint32_t, int32_t, Container*) { return kFailed; }

namespace {
bool blobPath(const char* name, std::string* path) {
    if (!FileMgr::isSafeRelativePath(name, "save name")) return false;
    // An empty name would make the path the documents folder itself.
    if (!*name) {
        printText("PersistentMgr: empty save name refused\n");
        return false;
    }
    *path = FileMgr::getDocumentsPath() + name;
    // The extra 1 counts the terminating null, so the longest path accepted has kMaxPath - 1
    // characters.
    if (path->size() + 1 > FileMgr::kMaxPath) {
        printText("PersistentMgr: save path \"%s\" is too long; refused\n", path->c_str());
        return false;
    }
    return true;
}

// Loops because write may take fewer bytes than asked: if 4 of 10 are taken, data moves on by 4
// and 6 remain. A size of 0 succeeds without a write.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal interrupted the call before any byte was taken, so the same range is tried
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

int32_t IPPersistentMgr::load(const char* name, uint8_t** data, uint32_t* size, int32_t, Container*) {
    std::string path;
    if (!blobPath(name, &path)) return kNotFound;
    // Without blocking on a FIFO, regular files only, under the data-file size cap.
    size_t length = 0;
    std::string why;
    const int fd = ReflectionFiles::openDataFile(path, &length, &why);
    if (fd < 0) {
        // An empty reason means that no file exists; a filled one means that it was found but
        // refused.
        if (why.empty()) return kNotFound;
        // There is a file, but it cannot be used (logged): the caller must not take it for a missing one.
        return kFailed;
    }
    // An empty file still gets a one-byte buffer, reported with size 0.
    auto* buffer = new (std::nothrow) uint8_t[length > 0 ? length : 1];
    if (!buffer) {
        ::close(fd);
        printText("PersistentMgr: no memory to read the save \"%s\" (%zu bytes)\n", path.c_str(), length);
        return kNotFound;
    }
    if (!ReflectionFiles::readOpenedFile(fd, reinterpret_cast<char*>(buffer), length, path, &why)) {
        // On failure the caller's data and size are left untouched, so there is nothing for it to
        // free.
        delete[] buffer;
        return kFailed;
    }
    *data = buffer;
    *size = static_cast<uint32_t>(length);
    return kOk;
}

bool IPPersistentMgr::replaceFile(const std::string& temporary, const std::string& path) {
    return ::rename(temporary.c_str(), path.c_str()) == 0;
}

int32_t IPPersistentMgr::save(const char* name, const void* data, uint32_t size, int32_t, Container*) {
    std::string path;
    if (!blobPath(name, &path)) return kFailed;
    const std::string temporary = path + ".tmp";
    // Only a regular file is written: a symbolic link in the temporary file's place is not
    // followed, and a FIFO neither blocks the open nor takes the data.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        printText("PersistentMgr: cannot create \"%s\": %s\n", temporary.c_str(), std::strerror(errno));
        return kFailed;
    }
    // Opening a FIFO that already has a reader succeeds even with O_NONBLOCK, so the type is
    // checked on the open descriptor before any data goes out.
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        printText("PersistentMgr: cannot create \"%s\": not a regular file\n", temporary.c_str());
        ::close(fd);
        return kFailed;
    }
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size);
    // The data must reach storage before the rename; otherwise a crash could leave the new name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Kept for the message, since close may overwrite errno.
    const int savedErrno = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        printText("PersistentMgr: writing \"%s\" failed: %s\n", temporary.c_str(), std::strerror(savedErrno));
        ::unlink(temporary.c_str());
        return kFailed;
    }
    if (!replaceFile(temporary, path)) {
        printText("PersistentMgr: cannot replace \"%s\": %s\n", path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return kFailed;
    }
    return kOk;
}

} // namespace Kesto
