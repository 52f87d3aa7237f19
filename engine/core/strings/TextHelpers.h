#pragma once
// Small text helpers shared by the engine.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesto {

// printf-style into buffer[size]; the last byte of the buffer is always 0. Returns the length the
// full text would have had, or size - 1 when the formatter reports an error.
int32_t safeSnprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int32_t safeVsnprintf(char* buffer, size_t size, const char* format, va_list args);
// Copies at most size - 1 characters; always terminates at size - 1 (or earlier).
void safeStrncpy(char* destination, const char* source, size_t size);
// Case-insensitive (ASCII) comparison of at most n characters; 0 when they match.
int stringCompareNoCaseN(const char* a, const char* b, size_t n);
// Lower-cases A-Z in place.
void stringToLower(char* text);
// UTF-8 encoding of a 0-terminated array of code points (terminator written); bytes written
// including the terminator. Code points of 0x110000 and above are skipped.
uint32_t utf8Encode(const uint32_t* codePoints, char* out);
// Decodes well-formed UTF-8 into code points followed by 0; returns the count.
uint32_t utf8DecodeAll(const char* text, uint32_t* out);
// New wide / multibyte copies (operator new[]; the caller frees with delete[]).
wchar_t* toWideString(const char* text);
char* toMultiByteString(const wchar_t* text);

// A growable text that always ends with a zero byte; its size counts that zero, so an empty text
// has size 1. The appends below keep the zero last and grow the storage to the larger of twice the
// capacity and the size needed.
using CharVector = std::vector<char>;
// An empty text (size 1) with room for capacity bytes.
CharVector makeCharVector(size_t capacity = 4);
// Appends text up to end (to its terminating zero when end is null).
void charVectorAppend(CharVector& buffer, const char* text, const char* end = nullptr);
void charVectorAppendChar(CharVector& buffer, char c);
void charVectorAppendFormat(CharVector& buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void charVectorAppendFormatV(CharVector& buffer, const char* format, va_list args);

} // namespace Kesto
