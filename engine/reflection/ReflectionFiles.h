#pragma once
// File access of the reflection readers and writers. Data files are found the way the file manager
// finds files (the resource root first, then the documents folder) and read whole, only when they
// are regular files of a bounded size.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kesto::ReflectionFiles {

// The largest data file read whole.
constexpr size_t kMaxDataFileBytes = size_t(64) << 20;

// The file manager's resource root, with a trailing '/'.
const std::string& root();
void setRoot(const std::string& root);

// Whether path is relative and stays below its directory: not empty, no leading '/' or '\\',
// no ".." segment, no zero byte.
bool isContainedPath(const std::string& path);

// directory (the root when null) joined to path; empty when path is not contained.
std::string rootedPath(const std::string& path, const char* directory = nullptr);

// The platform path of a data file named relative to the root, as the file manager resolves it
// (the root, else the documents folder); the root joined to path without a file manager; empty
// when path is not contained.
std::string resolvedPath(const std::string& path);

// Whether fullPath, an existing file, lies below folder once every symbolic link of both is
// followed.
bool isInsideFolder(const std::string& fullPath, const std::string& folder);
// Whether fullPath lies below the root or the documents folder, links followed.
bool isInsideDataFolders(const std::string& fullPath);

// Why a data file was not read. kMissing is silent; every other refusal also logs a warning.
enum class DataFileRefusal : uint8_t {
    kNone,           // read
    kNoPath,         // the path is empty (a name the data folders refused resolves to none)
    kMissing,        // nothing there
    kCannotOpen,     // there, but it cannot be opened or examined
    kDirectory,      // a directory
    kNotRegularFile, // a device, FIFO or socket
    kTooLarge,       // more than kMaxDataFileBytes
    kLeadsOut,       // named inside a data folder, but a link leads out of them
    kCutShort,       // fewer bytes came than the file held when opened
};

// Opens a file at an already resolved path to be read whole, without blocking. Only a regular
// file (a link to one is followed) of at most kMaxDataFileBytes is opened, and a path named below
// the root or the documents folder must stay inside them once its links are followed; a
// directory, device, FIFO, larger file or link out is refused with a warning. The descriptor and
// the size, or -1 with the cause in why (left empty for a missing file, which is silent) and in
// refusal.
int openDataFile(const std::string& fullPath, size_t* size, std::string* why = nullptr,
                 DataFileRefusal* refusal = nullptr);
// Reads size bytes of a descriptor from openDataFile into a buffer and closes it; false (with a
// warning and the cause in why) when fewer came.
bool readOpenedFile(int fd, char* into, size_t size, const std::string& fullPath, std::string* why = nullptr);
// Reads the whole file at an already resolved path under the rules of openDataFile: kNone when it
// was read, else the refusal, with the cause in why (empty for a missing file) and bytes empty.
DataFileRefusal readDataFile(const std::string& fullPath, std::string& bytes, std::string* why = nullptr);
// readDataFile, true when the file was read.
bool readWhole(const std::string& fullPath, std::string& bytes, std::string* why = nullptr);
// Writes bytes to an already resolved path, replacing the file; false on failure.
bool writeWhole(const std::string& fullPath, const std::string& bytes);

} // namespace Kesto::ReflectionFiles
