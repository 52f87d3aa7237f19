/*
 * Converts text between UTF-8 and 0-terminated code points in fixed-size buffers, and terminates
 * the output whenever it has any room.
 */
#include "engine/input/RawTextField.h"

namespace Kesto {

size_t utf8DecodeBounded(const char* text, size_t length, uint32_t* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t count = 0;
    // One slot stays free for the terminator: capacity 4 takes at most three code points.
    for (size_t i = 0; text && i < length && bytes[i] != 0 && count + 1 < capacity;) {
        bool whole = false;
        const uint32_t codePoint = utf8DecodeAt(text, i, length, &whole);
        if (whole) out[count++] = codePoint; // a malformed byte is skipped
    }
    out[count] = 0;
    return count;
}

size_t utf8EncodeBounded(const uint32_t* codePoints, char* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    size_t used = 0;
    for (const uint32_t* p = codePoints; p && *p; ++p) {
        char bytes[4];
        const size_t size = utf8EncodeOne(*p, bytes);
        if (size == 0) continue;
        // With 5 bytes used and capacity 8, a 3-byte character would need 9, so the text ends
        // here.
        if (used + size + 1 > capacity) break;
        for (size_t k = 0; k < size; ++k) out[used + k] = bytes[k];
        used += size;
    }
    out[used] = 0;
    return used;
}

} // namespace Kesto
