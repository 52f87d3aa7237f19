#pragma once
// File access of the reflection readers and writers: whole files under the resource root.
// Every read and write goes through these functions so that they can move to the file
// resource manager in one place.

#include <string>

namespace Kesto::ReflectionFiles {

// The file manager's resource root, with a trailing '/'.
const std::string& root();
void setRoot(const std::string& root);

// Whether path is relative and stays below its directory: not empty, no leading '/' or '\\',
// no ".." segment, no zero byte.
bool isContainedPath(const std::string& path);

// directory (the root when null) joined to path; empty when path is not contained.
std::string rootedPath(const std::string& path, const char* directory = nullptr);

// Reads the whole file at an already resolved path; false when it cannot be read.
bool readWhole(const std::string& fullPath, std::string& bytes);
// Writes bytes to an already resolved path, replacing the file; false on failure.
bool writeWhole(const std::string& fullPath, const std::string& bytes);

} // namespace Kesto::ReflectionFiles
