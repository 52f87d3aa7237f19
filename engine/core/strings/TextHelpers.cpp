/*
 * Formats, compares, converts and cuts text in free functions that share no state of their own.
 * The UTF-8 part rests on utf8DecodeAt, which decides what a whole character is; utf8DecodeAll and
 * utf8IsValid step through a text with it. The printf-style functions that size their output first
 * measure it with one vsnprintf pass and then print it with a second. The CharVector appends go
 * through charVectorGrow, which keeps the closing zero in place, and the wide and multibyte
 * conversions depend on the current C locale.
 */
#include "engine/core/strings/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <strings.h>

namespace Kesto {

int32_t safeVsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    // Without a buffer this only measures: the length comes back and nothing is written.
    if (!buffer || size == 0) return std::vsnprintf(nullptr, 0, format, args);
    // The result can exceed what was stored: "hello" into 3 bytes leaves "he" and returns 5.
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

char* safeStrncpy(char* destination, const char* source, size_t size) {
    if (!destination || size == 0) return destination;
    // strncpy writes no terminator when source has size or more characters, so the last byte is
    // set below in either case.
    if (source) std::strncpy(destination, source, size);
    else std::memset(destination, 0, size);
    destination[size - 1] = 0;
    return destination;
}

int32_t formatString(std::string& text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A formatting pass uses up its va_list, so the measuring pass gets a copy and args stays
    // fresh for the printing one.
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) {
        va_end(args);
        text.clear();
        return n;
    }
    // Any earlier content is overwritten, so text must not be one of the arguments' own buffers.
    text.resize(static_cast<size_t>(n));
    // The string's own terminator takes the formatter's zero.
    const int printed = std::vsnprintf(text.data(), static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    return printed;
}

int32_t printFormatted(const char* format, va_list args) { return std::vprintf(format, args); }

int stringCompareNoCase(const char* a, const char* b) { return strcasecmp(a, b); }

int stringCompareNoCaseN(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }

int stringStartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)); }

void stringToLower(char* text) {
    if (!text) return;
    // Bytes outside A-Z stay as they are, so multi-byte UTF-8 characters are not disturbed.
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

// ---- UTF-8 ----

uint32_t utf8DecodeAt(const char* text, size_t& index, size_t length, bool* wellFormed) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Set first so that every early return below reports a failure; only the last step turns it to
    // true.
    if (wellFormed) *wellFormed = false;
    if (!text || index >= length || bytes[index] == 0) return 0;
    const unsigned char lead = bytes[index];
    uint32_t codePoint;
    size_t size;
    if (lead < 0x80) {
        codePoint = lead;
        size = 1;
    } else if ((lead & 0xE0) == 0xC0) {
        codePoint = lead & 0x1F;
        size = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        codePoint = lead & 0x0F;
        size = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        codePoint = lead & 0x07;
        size = 4;
    } else {
        ++index; // starts no character
        return kUtf8Replacement;
    }
    for (size_t k = 1; k < size; ++k) {
        // The terminator is no continuation byte, so a cut sequence stops at it.
        if (index + k >= length || (bytes[index + k] & 0xC0) != 0x80) {
            // Only the lead byte is given up, so the byte that broke the sequence is read again:
            // E2 41 gives U+FFFD and then 'A'.
            ++index;
            return kUtf8Replacement;
        }
        // For E2 82 AC the lead leaves 2, the next byte makes it 0x82 and the last one 0x20AC.
        codePoint = (codePoint << 6) | (bytes[index + k] & 0x3F);
    }
    // An overlong form (C0 80 would hide a terminator, E0 80 AF a '/'), a surrogate or a value past
    // U+10FFFF is no character either.
    const uint32_t smallest = size == 2 ? 0x80 : size == 3 ? 0x800
                                             : size == 4   ? 0x10000
                                                           : 0;
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++index;
        return kUtf8Replacement;
    }
    index += size;
    if (wellFormed) *wellFormed = true;
    return codePoint;
}

uint32_t utf8DecodeAll(const char* text, uint32_t* out) {
    uint32_t count = 0;
    // No length is passed, so the terminator alone ends the decoding. Each step uses at least one
    // byte and yields one entry, hence strlen(text) + 1 entries are enough even for malformed
    // text.
    size_t index = 0;
    while (text && text[index]) out[count++] = utf8DecodeAt(text, index);
    out[count] = 0;
    return count;
}

uint32_t utf8EncodeOne(uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        // 0xE9 gives C3 A9: the upper bits (3) go into the lead byte, the low six (0x29) into the
        // continuation byte.
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp < 0x110000) {
        out[0] = static_cast<char>(0xF0 | (cp >> 18));
        out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (cp & 0x3F));
        return 4;
    }
    // Nothing is written, and the 0 makes utf8Encode leave the code point out without a gap.
    return 0;
}

uint32_t utf8Encode(const uint32_t* codePoints, char* out) {
    uint32_t n = 0;
    for (const uint32_t* c = codePoints; c && *c; ++c) n += utf8EncodeOne(*c, out + n);
    out[n++] = 0;
    return n;
}

bool utf8IsValid(const char* text, size_t length) {
    size_t index = 0;
    // utf8DecodeAt takes a zero byte for the end and does not move index, so zeros have to be
    // stepped over here before it is called.
    while (index < length) {
        if (text[index] == 0) { // a zero byte is a whole character of its own
            ++index;
            continue;
        }
        bool whole = false;
        utf8DecodeAt(text, index, length, &whole);
        if (!whole) return false;
    }
    return true;
}

size_t utf8CutLength(const char* text, size_t length, size_t maxBytes) {
    if (length <= maxBytes) return length;
    // text[cut] is the first byte left out, and it exists because length is greater than maxBytes.
    // For 61 C3 A9 cut to 2 bytes, A9 is a continuation byte, so cut drops to 1 and the two-byte
    // character goes as a whole.
    size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// ---- placeholders ----

std::string replacePlaceholder(std::string& text, int32_t n, const char* value) {
    char token[16];
    std::snprintf(token, sizeof token, "$%d", n);
    const size_t at = text.rfind(token);
    // A null value removes the placeholder. The caller's text is changed in place as well as
    // returned as a copy.
    if (at != std::string::npos) text.replace(at, std::strlen(token), value ? value : "");
    return text;
}

std::string replacePlaceholderInt(std::string& text, int32_t n, int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return replacePlaceholder(text, n, digits);
}

// ---- line lists ----

void makeLineList(LineList& list) { list.assign(1, std::string()); }

void resetLineList(LineList& list) { makeLineList(list); }

void splitLineListAt(LineList& list, size_t n, size_t position) {
    // The list grows before the reference is taken, as a resize may move the strings.
    if (list.size() < n + 2) list.resize(n + 2);
    std::string& line = list[n];
    // The tail has to be copied out before the line is shortened. With "ab\ncd" and position 3,
    // line n + 1 becomes "cd" and line n keeps 2 bytes, "ab". Whatever line n + 1 held before is
    // replaced.
    list[n + 1] = position < line.size() ? line.substr(position) : std::string();
    line.resize(position == 0 ? 0 : std::min(position - 1, line.size()));
}

wchar_t* toWideString(const char* text) {
    if (!text) text = "";
    std::mbstate_t state{};
    const char* src = text;
    // With a null destination the call only counts the wide characters, terminator excluded, and
    // leaves src alone.
    size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
    if (n == static_cast<size_t>(-1)) n = std::strlen(text); // not convertible: byte by byte
    wchar_t* out = new wchar_t[n + 1];
    state = std::mbstate_t{};
    src = text;
    // A text that failed to convert while counting fails again here; the loop then overwrites
    // whatever part was converted, one wide character per byte.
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
    // Same two passes as toWideString; here the fallback keeps only the low byte of each wide
    // character.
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

// Gives a vector without its terminating zero (an empty one, or one whose last byte is text) one.
void charVectorTerminate(CharVector& buffer) {
    if (buffer.empty() || buffer.back() != 0) buffer.push_back(0);
}

// Makes room for extra more bytes (the zero included in the size already) and answers where the
// appended bytes start: the position of the current terminating zero.
size_t charVectorGrow(CharVector& buffer, size_t extra) {
    // From here on the size includes a closing zero, which the position computed below relies on.
    charVectorTerminate(buffer);
    const size_t needed = buffer.size() + extra;
    if (needed > buffer.capacity()) {
        const size_t doubled = buffer.capacity() * 2;
        buffer.reserve(doubled > needed ? doubled : needed);
    }
    // The old zero is the first byte to be overwritten. With "ab" (size 3) and 2 more bytes, at is
    // 2 and the size becomes 5, the last byte being the new zero.
    const size_t at = buffer.size() - 1;
    buffer.resize(needed);
    return at;
}

} // namespace

CharVector makeCharVector(size_t capacity) {
    CharVector buffer;
    // At least one byte is reserved so that the zero below fits without another allocation.
    buffer.reserve(capacity ? capacity : 1);
    buffer.push_back(0);
    return buffer;
}

void charVectorAppend(CharVector& buffer, const char* text, const char* end) {
    if (!text) text = "";
    // An end at or before text appends nothing.
    const size_t n = end ? (end > text ? static_cast<size_t>(end - text) : 0) : std::strlen(text);
    // Growing can move the storage, so text must not point into buffer itself.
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
    // An error and an empty result both add nothing, but the vector still leaves with its closing
    // zero.
    if (n <= 0) {
        charVectorTerminate(buffer);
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
