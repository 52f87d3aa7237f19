#include "engine/input/RawTextField.h"

namespace Kesto {

namespace {

// Length of the well-formed sequence starting at text[i] (1 to 4), or 0 when it is malformed
// or truncated; the decoded code point goes to codePoint.
size_t utf8Sequence(const unsigned char* text, size_t length, size_t i, uint32_t& codePoint) {
    const unsigned char lead = text[i];
    size_t size = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xe0) == 0xc0) {
        size = 2;
        codePoint = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        size = 3;
        codePoint = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        size = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (length - i < size) return 0;
    for (size_t k = 1; k < size; ++k) {
        const unsigned char c = text[i + k];
        if ((c & 0xc0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (c & 0x3f);
    }
    return size;
}

size_t utf8Size(uint32_t codePoint) {
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    if (codePoint < 0x10000) return 3;
    if (codePoint < 0x110000) return 4;
    return 0;
}

} // namespace

size_t utf8DecodeBounded(const char* text, size_t length, uint32_t* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t count = 0;
    for (size_t i = 0; text && i < length && bytes[i] != 0 && count + 1 < capacity;) {
        uint32_t codePoint = 0;
        const size_t size = utf8Sequence(bytes, length, i, codePoint);
        if (size == 0) {
            ++i; // skip a malformed byte
            continue;
        }
        out[count++] = codePoint;
        i += size;
    }
    out[count] = 0;
    return count;
}

size_t utf8EncodeBounded(const uint32_t* codePoints, char* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    size_t used = 0;
    for (const uint32_t* p = codePoints; p && *p; ++p) {
        const uint32_t c = *p;
        const size_t size = utf8Size(c);
        if (size == 0) continue;
        if (used + size + 1 > capacity) break;
        if (size == 1) {
            out[used++] = static_cast<char>(c);
            continue;
        }
        static const unsigned char kLeadMarks[5] = {0, 0, 0xc0, 0xe0, 0xf0};
        out[used] = static_cast<char>(kLeadMarks[size] | (c >> (6 * (size - 1))));
        for (size_t k = 1; k < size; ++k) out[used + k] = static_cast<char>(0x80 | ((c >> (6 * (size - 1 - k))) & 0x3f));
        used += size;
    }
    out[used] = 0;
    return used;
}

size_t utf8CutLength(const char* text, size_t length, size_t maxBytes) {
    if (length <= maxBytes) return length;
    size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    return cut;
}

} // namespace Kesto
