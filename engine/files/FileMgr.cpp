/*
 * Turns callers' paths into full paths below the resource root, refuses those that would leave it,
 * and hands out shared File objects. The root and documents folder live in DataFolders, with which
 * the manager registers itself as resolver while it exists. resolvePath strips the root, checks
 * what is left and joins the root again. findOrCreateFile goes through the file resource manager,
 * so one path yields one shared File, and loadFromArchive serves File::load before the disk is
 * tried.
 */
#include "engine/files/FileMgr.h"

#include "engine/files/BigFileMgr.h"
#include "engine/files/File.h"
#include "engine/files/FileResMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/strings/TextHelpers.h"
#include "engine/time/TimeMgr.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

#include <cstring>

namespace Kesto {

FileMgr* FileMgr::s_singleton = nullptr;

FileMgr::FileMgr() {
    // The manager constructed last becomes the current one.
    s_singleton = this;
    DataFolders::setResolver(this);
}

FileMgr::~FileMgr() {
    // Both tests keep the destruction of an older manager from unregistering a newer one.
    if (s_singleton == this) s_singleton = nullptr;
    if (DataFolders::getResolver() == this) DataFolders::setResolver(nullptr);
}

void FileMgr::setRoot(const char* root) { DataFolders::setRoot(root); }
const std::string& FileMgr::getRoot() { return DataFolders::getRoot(); }
// Plain concatenation with no check; it relies on the root's trailing '/'. Paths from callers go
// through resolvePath instead.
std::string FileMgr::getRootedPath(const char* path) { return DataFolders::getRoot() + (path ? path : ""); }

void FileMgr::setDocumentsPath(const char* path) { DataFolders::setDocuments(path); }
const std::string& FileMgr::getDocumentsPath() { return DataFolders::getDocuments(); }

std::string FileMgr::resolvePath(const char* path) {
    // The root comes off first, since a full path below an absolute root would otherwise be
    // refused as absolute.
    const std::string relative = stripRoot(path);
    if (!isSafeRelativePath(relative.c_str())) return std::string();
    return getRootedPath(relative.c_str());
}

std::string FileMgr::join(const char* a, const char* b) { return std::string(a ? a : "") + (b ? b : ""); }

int32_t FileMgr::makePath(const char* directory, const char* name, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    const int32_t n = safeSnprintf(buffer, size, "%s%s", directory ? directory : "", name ? name : "");
    // A length equal to size is refused too, because the terminator needs a byte: 8 characters do
    // not fit in 8 bytes.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        printText("FileMgr::makePath: \"%s%s\" does not fit in %zu bytes; refused\n", directory ? directory : "",
                  name ? name : "", size);
        buffer[0] = 0;
        return 0;
    }
    return n;
}

std::string FileMgr::getFileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The caller owns the copy and releases it with delete[]. Null yields an empty string, not null.
char* FileMgr::duplicateText(const char* text) {
    if (!text) text = "";
    const size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

FileMgr::PathRefusal FileMgr::checkRelativePath(const char* path, const char* what) {
    if (!path) {
        printText("FileMgr: null %s refused\n", what);
        return PathRefusal::kNull;
    }
    const size_t length = std::strlen(path);
    // The limit includes the terminator, so 1023 bytes pass and 1024 are refused.
    if (length + 1 > kMaxPath) {
        printText("FileMgr: %s of %zu bytes refused (the limit is %zu)\n", what, length, kMaxPath - 1);
        return PathRefusal::kTooLong;
    }
    // The colon test catches drive prefixes such as "C:", even when no separator follows.
    if (path[0] == '/' || path[0] == '\\' || (length >= 2 && path[1] == ':')) {
        printText("FileMgr: absolute %s \"%s\" refused\n", what, path);
        return PathRefusal::kAbsolute;
    }
    // Any ".." component, with either separator.
    const char* p = path;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        // Only a whole component counts: "a/../b" is refused, while "a..b" passes.
        if (end - p == 2 && p[0] == '.' && p[1] == '.') {
            printText("FileMgr: %s \"%s\" leaves its folder; refused\n", what, path);
            return PathRefusal::kLeavesFolder;
        }
        p = *end ? end + 1 : end;
    }
    return PathRefusal::kNone;
}

std::string FileMgr::stripRoot(const char* path) {
    if (!path) return std::string();
    const std::string& root = getRoot();
    // The trailing '/' of the root makes this a match on whole folders: with root "/data/",
    // "/data/x" gives "x" and "/data2/x" stays as it is.
    if (!root.empty() && std::strncmp(path, root.c_str(), root.size()) == 0) return std::string(path + root.size());
    return std::string(path);
}

File* FileMgr::findOrCreateFile(const char* name, const char* directory) {
    FileResMgr* files = TResH<FileResMgr, 2u>::getResourceMgr();
    // Files in the root are known to the resource manager by name alone; those elsewhere are
    // looked up below by the hash of the joined path.
    if (!directory || getRoot() == directory) return files->use(name);
    char path[kMaxPath];
    // Null comes back for a path that does not fit, and also when directory and name are both
    // empty.
    if (!makePath(directory, name, path, sizeof path)) return nullptr;
    const uint32_t id = hashPathNoRegister(path);
    if (File* found = files->findAndUse(id)) return found;
    File* created = createFile(name, directory);
    if (!created) return nullptr;
    // The caller gets what addResource returns, not created itself.
    return static_cast<File*>(ResourceMgr::addResource(files, created));
}

File* FileMgr::loadFile(const char* name, const char* directory) {
    File* file = findOrCreateFile(name, directory);
    if (file) Resource::requestLoad(file);
    return file;
}

uint8_t* FileMgr::loadFromArchive(const char* path, uint32_t* size) {
    if (size) *size = 0;
    // Without archives there is nothing to time or search.
    if (BigFileMgr::archiveCount() == 0) return nullptr;
    TimeMgr* time = TimeMgr::getSingleton();
    const int64_t start = time ? time->getTimeMarker() : 0;
    uint32_t found = 0;
    // On success the caller owns the bytes and frees them with memFree, as File::unload does for
    // archive data.
    uint8_t* bytes = BigFileMgr::find(path, &found);
    if (!bytes) return nullptr;
    if (size) *size = found;
    // Only successful reads are recorded; both markers are 0 when there is no TimeMgr.
    if (BigFileMgr::LoadRecorder recorder = BigFileMgr::getLoadRecorder())
        recorder(path, found, start, time ? time->getTimeMarker() : 0);
    return bytes;
}

} // namespace Kesto
