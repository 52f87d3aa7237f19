#pragma once
// The per-language table of localized texts: a JSON object whose members map a text key to its
// UTF-8 text, one file per language code.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kesto {

using TextTable = std::unordered_map<std::string, std::string>;

// Reads the bytes of a table file into table. A member whose value is not a string, or whose key
// or value is not valid UTF-8 or holds a zero byte, is skipped; each problem adds one message to
// problems naming the file and the key. Answers false, with an empty table and one message, when
// the bytes are not a JSON object at all.
bool readTextTable(const char* bytes, size_t size, const char* fileName, TextTable& table,
                   std::vector<std::string>& problems);

// Text from a file as a message shows it: printable ASCII as it stands, every other byte (and the
// quote and backslash) as \xNN, at most 80 characters.
std::string printableText(const char* text, size_t length);

} // namespace Kesto
