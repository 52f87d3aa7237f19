#pragma once
// Reading JSON text into a rapidjson document, the one way every JSON file of the engine and the
// game is read: the parser keeps its state on the heap (no depth of text consumes the machine
// stack), and a document nested deeper than any data file is refused, so that code walking a
// document recursively never goes deep either.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>

namespace Kesto {

// The deepest nesting of arrays and objects a JSON text may have (the data files nest a few
// levels); a text that opens one more is refused.
constexpr uint32_t kJsonMaxDepth = 128;

// Why a JSON text was refused.
struct JsonTextError {
    const char* reason = nullptr; // null when the text parsed
    size_t offset = 0;            // byte offset in the text given
};

// Parses length bytes of text into document, whose allocator then holds the values. A leading
// UTF-8 byte-order mark is skipped when all three of its bytes are there. A text is refused when it
// is not one JSON value, when it starts with a part of a byte-order mark, when it nests arrays and
// objects deeper than kJsonMaxDepth, or when anything but white space (a zero byte included)
// follows the value; the document is then null. Answers whether the text parsed; error, when given,
// says why not. Nothing is logged: the caller names the file in its own message.
bool parseJsonText(rapidjson::Document& document, const char* text, size_t length, JsonTextError* error = nullptr);

} // namespace Kesto
