// The per-language text table reader and the UTF-8 decoder over any bytes.
#include "engine/core/strings/TextHelpers.h"
#include "engine/text/TextTable.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    Kesto::TextTable table;
    std::vector<std::string> problems;
    const bool object = Kesto::readTextTable(bytes, size, "fuzz.json", table, problems);
    if (!object && (!table.empty() || problems.size() != 1)) std::abort();
    for (const std::string& problem : problems)
        if (problem.rfind("fuzz.json: ", 0) != 0) std::abort();
    for (const auto& [key, text] : table) {
        // Only whole UTF-8 text without zero bytes is kept.
        if (key.find('\0') != std::string::npos || text.find('\0') != std::string::npos) std::abort();
        if (!Kesto::utf8IsValid(key.data(), key.size()) || !Kesto::utf8IsValid(text.data(), text.size())) std::abort();
    }
    // Decoding any bytes ends, one code point at most per byte; a cut ends on a character boundary.
    const std::string text(bytes, size);
    std::vector<uint32_t> points(std::strlen(text.c_str()) + 1);
    if (Kesto::utf8DecodeAll(text.c_str(), points.data()) > std::strlen(text.c_str())) std::abort();
    const size_t cut = Kesto::utf8CutLength(text.data(), text.size(), size / 2);
    if (cut > size / 2 || (cut < size && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)) std::abort();
    return 0;
}
