/*
 * Turns relative data file names into full paths, then reads or writes whole files at such paths.
 * A name must pass isContainedPath before it is joined to a folder; a refused name becomes an
 * empty path, which openDataFile answers with kNoPath. Reading goes through openDataFile, which
 * examines the opened descriptor and reports its size, then readOpenedFile, which takes the
 * descriptor over and closes it. The root and documents folders are kept by DataFolders.
 */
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
    // The bound is inclusive so that an empty segment after a final separator ends the loop
    // normally. For "a/.." the segments are "a" at 0 and ".." at 2, which is refused; "a..b" and
    // "a//b" pass, as no whole segment is "..".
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
    // Whole path components are compared, not characters, so /data2/x does not count as inside
    // /data.
    for (auto b = base.begin(); b != base.end(); ++b, ++f) {
        if (f == file.end() || *f != *b) return false;
    }
    // Components must be left over: a folder is not inside itself.
    return f != file.end();
}

bool isInsideDataFolders(const std::string& fullPath) {
    if (isInsideFolder(fullPath, root())) return true;
    const std::string& documents = DataFolders::getDocuments();
    return !documents.empty() && isInsideFolder(fullPath, documents);
}

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix would match every path, so an unset folder must answer false here.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// A refusal: the reason for the caller, and a warning.
int refuse(const std::string& fullPath, std::string* why, const std::string& reason, DataFileRefusal* refusal,
           DataFileRefusal kind) {
    printText("ReflectionFiles: \"%s\" %s; not read\n", fullPath.c_str(), reason.c_str());
    if (why) *why = "\"" + fullPath + "\" " + reason;
    if (refusal) *refusal = kind;
    return -1;
}

} // namespace

int openDataFile(const std::string& fullPath, size_t* size, std::string* why, DataFileRefusal* refusal) {
    *size = 0;
    if (why) why->clear();
    if (refusal) *refusal = DataFileRefusal::kNone;
    if (fullPath.empty()) {
        if (refusal) *refusal = DataFileRefusal::kNoPath;
        return -1;
    }
    // Not blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is not a directory, so the file cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR) {
            if (refusal) *refusal = DataFileRefusal::kMissing;
            return -1;
        }
        return refuse(fullPath, why, std::string("cannot be opened: ") + std::strerror(errno), refusal,
                      DataFileRefusal::kCannotOpen);
    }
    struct stat info = {};
    std::string reason;
    DataFileRefusal kind = DataFileRefusal::kNone;
    // Examining the descriptor rather than the path describes the very file that will be read,
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        reason = std::string("cannot be examined: ") + std::strerror(errno);
        kind = DataFileRefusal::kCannotOpen;
    } else if (!S_ISREG(info.st_mode)) {
        reason = std::string("is ") + (S_ISDIR(info.st_mode) ? "a directory" : "a device, FIFO or socket") +
                 ", not a regular file";
        kind = S_ISDIR(info.st_mode) ? DataFileRefusal::kDirectory : DataFileRefusal::kNotRegularFile;
    } else if (static_cast<uint64_t>(info.st_size) > kMaxDataFileBytes) {
        // The limit is 64 << 20 = 67108864 bytes; a file of exactly that size passes this check,
        // one byte more is refused.
        reason = "holds " + std::to_string(static_cast<long long>(info.st_size)) + " bytes, more than the " +
                 std::to_string(kMaxDataFileBytes) + " a data file may";
        kind = DataFileRefusal::kTooLarge;
    } else if ((startsWith(fullPath, root()) || startsWith(fullPath, DataFolders::getDocuments())) &&
               !isInsideDataFolders(fullPath)) {
        // Named inside a data folder, but a symbolic link leads out of them.
        reason = "leads out of the data folders";
        kind = DataFileRefusal::kLeadsOut;
    }
    // An empty reason means that no check objected. errno is already copied into the text, so
    // close cannot change the message.
    if (!reason.empty()) {
        ::close(fd);
        return refuse(fullPath, why, reason, refusal, kind);
    }
    *size = static_cast<size_t>(info.st_size);
    return fd;
}

bool readOpenedFile(int fd, char* into, size_t size, const std::string& fullPath, std::string* why) {
    size_t got = 0;
    // read may deliver less than asked: with size 10, a first call giving 4 leaves 6 to be
    // requested at offset 4. A size of 0 skips the loop and succeeds.
    while (got < size) {
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of a file that shrank after it was measured; a negative count is an
        // error other than EINTR, which was retried above.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got == size) return true;
    refuse(fullPath, why, "could not be read whole", nullptr, DataFileRefusal::kCutShort);
    return false;
}

DataFileRefusal readDataFile(const std::string& fullPath, std::string& bytes, std::string* why) {
    bytes.clear();
    size_t size = 0;
    DataFileRefusal refusal = DataFileRefusal::kNone;
    const int fd = openDataFile(fullPath, &size, why, &refusal);
    if (fd < 0) return refusal;
    // The size as it was when opened: a file that grows meanwhile is read up to it.
    bytes.resize(size);
    if (readOpenedFile(fd, bytes.data(), size, fullPath, why)) return DataFileRefusal::kNone;
    bytes.clear();
    return DataFileRefusal::kCutShort;
}

bool readWhole(const std::string& fullPath, std::string& bytes, std::string* why) {
    return readDataFile(fullPath, bytes, why) == DataFileRefusal::kNone;
}

bool writeWhole(const std::string& fullPath, const std::string& bytes) {
    if (fullPath.empty()) return false;
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // close flushes what is still buffered and records a failure in the stream, so the state is
    // judged only afterwards.
    return !out.fail();
}

} // namespace Kesto::ReflectionFiles
