#pragma once
// Paths of sprite data: names in drawable files are relative to the file's directory and must
// stay below the resource root.

#include <string>

namespace Kesto::SpritePaths {

// base joined to relative with "." and ".." segments folded and '\\' read as '/'; false when the
// result would leave the root (a leading '/', a ".." above the root, a zero byte) or is empty.
bool joinContained(const std::string& base, const std::string& relative, std::string& out);

// Reads a data file named relative to the resource root, as the file manager finds it.
bool readResource(const std::string& path, std::string& bytes);

} // namespace Kesto::SpritePaths
