#include "engine/core/strings/TextHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <strings.h>

namespace Kesto {

int32_t safeVsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    if (!buffer || size == 0) return std::vsnprintf(nullptr, 0, format, args);
    int result = std::vsnprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    if (result < 0) result = static_cast<int>(size) - 1;
    return result;
}

int32_t safeSnprintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = safeVsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

void safeStrncpy(char* destination, const char* source, size_t size) {
    if (!destination || size == 0) return;
    size_t i = 0;
    if (source)
        for (; i + 1 < size && source[i]; ++i) destination[i] = source[i];
    destination[i] = 0;
    destination[size - 1] = 0;
}

int stringCompareNoCaseN(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }

void stringToLower(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

uint32_t utf8Encode(const uint32_t* codePoints, char* out) {
    uint32_t n = 0;
    for (const uint32_t* c = codePoints; *c; ++c) {
        const uint32_t cp = *c;
        if (cp < 0x80) {
            out[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            out[n++] = static_cast<char>(0xC0 | (cp >> 6));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out[n++] = static_cast<char>(0xE0 | (cp >> 12));
            out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x110000) {
            out[n++] = static_cast<char>(0xF0 | (cp >> 18));
            out[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out[n++] = 0;
    return n;
}

uint32_t utf8DecodeAll(const char* text, uint32_t* out) {
    uint32_t count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t cp;
        int extra;
        if (*p < 0x80) { cp = *p; extra = 0; }
        else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
        else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
        else { cp = *p & 0x07; extra = 3; }
        ++p;
        for (int i = 0; i < extra && *p; ++i, ++p) cp = (cp << 6) | (*p & 0x3F);
        out[count++] = cp;
    }
    out[count] = 0;
    return count;
}

wchar_t* toWideString(const char* text) {
    if (!text) text = "";
    std::mbstate_t state{};
    const char* src = text;
    size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
    if (n == static_cast<size_t>(-1)) n = std::strlen(text); // not convertible: byte by byte
    wchar_t* out = new wchar_t[n + 1];
    state = std::mbstate_t{};
    src = text;
    if (std::mbsrtowcs(out, &src, n + 1, &state) == static_cast<size_t>(-1)) {
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(text[i]);
    }
    out[n] = 0;
    return out;
}

char* toMultiByteString(const wchar_t* text) {
    if (!text) text = L"";
    std::mbstate_t state{};
    const wchar_t* src = text;
    size_t n = std::wcsrtombs(nullptr, &src, 0, &state);
    if (n == static_cast<size_t>(-1)) n = std::wcslen(text);
    char* out = new char[n + 1];
    state = std::mbstate_t{};
    src = text;
    if (std::wcsrtombs(out, &src, n + 1, &state) == static_cast<size_t>(-1)) {
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i]);
    }
    out[n] = 0;
    return out;
}

// ---- character vectors ----

namespace {

// Makes room for extra more bytes (the zero included in the size already) and answers where the
// appended bytes start: the position of the current terminating zero.
size_t charVectorGrow(CharVector& buffer, size_t extra) {
    if (buffer.empty()) buffer.push_back(0);
    const size_t needed = buffer.size() + extra;
    if (needed > buffer.capacity()) {
        const size_t doubled = buffer.capacity() * 2;
        buffer.reserve(doubled > needed ? doubled : needed);
    }
    const size_t at = buffer.size() - 1;
    buffer.resize(needed);
    return at;
}

} // namespace

CharVector makeCharVector(size_t capacity) {
    CharVector buffer;
    buffer.reserve(capacity ? capacity : 1);
    buffer.push_back(0);
    return buffer;
}

void charVectorAppend(CharVector& buffer, const char* text, const char* end) {
    if (!text) text = "";
    const size_t n = end ? (end > text ? static_cast<size_t>(end - text) : 0) : std::strlen(text);
    const size_t at = charVectorGrow(buffer, n);
    if (n) std::memcpy(buffer.data() + at, text, n);
    buffer.back() = 0;
}

void charVectorAppendChar(CharVector& buffer, char c) {
    const size_t at = charVectorGrow(buffer, 1);
    buffer[at] = c;
    buffer.back() = 0;
}

void charVectorAppendFormatV(CharVector& buffer, const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n <= 0) {
        if (buffer.empty()) buffer.push_back(0);
        return;
    }
    const size_t at = charVectorGrow(buffer, static_cast<size_t>(n));
    // The formatter writes its own zero over the old terminator's successor, which is the last byte.
    std::vsnprintf(buffer.data() + at, static_cast<size_t>(n) + 1, format, args);
    buffer.back() = 0;
}

void charVectorAppendFormat(CharVector& buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    charVectorAppendFormatV(buffer, format, args);
    va_end(args);
}

} // namespace Kesto
