#pragma once
// File steps shared by the downloadable-content classes: whole files are written under a
// temporary name in their folder and renamed into place, so that a reader never sees half a file.

#include <cstddef>
#include <string>

namespace Kesto::ContentFiles {

// Writes size bytes to path through a temporary file in the same folder and a rename; false (and
// no file under either name) on failure.
bool writeAtomically(const std::string& path, const char* data, size_t size);
// Creates the directory with its parents; true when it exists afterwards.
bool makeDirectories(const std::string& path);
// The size of a regular file, or -1 when there is none.
long long fileSize(const std::string& path);

} // namespace Kesto::ContentFiles
