#pragma once
// Small text helpers shared by the engine.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

// printf-style into buffer[size]; the last byte of the buffer is always 0. Returns the length the
// full text would have had, or size - 1 when the formatter reports an error.
int32_t safeSnprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int32_t safeVsnprintf(char* buffer, size_t size, const char* format, va_list args);
// Copies at most size - 1 characters and zero-fills the rest of the buffer; the byte at size - 1
// is always 0. Returns destination.
char* safeStrncpy(char* destination, const char* source, size_t size);
// formatString: printf-style into a string resized to the output; returns the count printed.
int32_t formatString(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vprintf to standard output (debug messages).
int32_t printFormatted(const char* format, va_list args);
// Case-insensitive (ASCII) comparisons in strcasecmp order; 0 when they match.
int stringCompareNoCase(const char* a, const char* b);
int stringCompareNoCaseN(const char* a, const char* b, size_t n);
// 0 when text begins with prefix (strncmp of the prefix's length otherwise).
int stringStartsWith(const char* text, const char* prefix);
// Lower-cases A-Z in place.
void stringToLower(char* text);

// ---- UTF-8 ----
// The replacement character given for bytes that start no character.
constexpr uint32_t kUtf8Replacement = 0xFFFD;
// The code point of the character starting at text[index]; index moves past it. A lead byte of
// one to four bytes takes that many bytes, the continuation bytes giving their low six bits. A
// byte that starts no character (a continuation byte, 0xF8-0xFF), a sequence cut short (by a byte
// that is no continuation byte, the terminator or the end at length), an overlong form, a
// surrogate or a value past U+10FFFF gives U+FFFD and moves index by one byte only, so no loop
// stalls, nothing past a terminator is read and decoding goes on with the next byte. The answer
// is therefore 0 only at the terminator, where index does not move (also at length). wellFormed,
// when given, says whether a whole character was read.
uint32_t utf8DecodeAt(const char* text, size_t& index, size_t length = SIZE_MAX, bool* wellFormed = nullptr);
// Decodes every character up to the terminator into out followed by 0; returns the count. out
// needs strlen(text) + 1 entries.
uint32_t utf8DecodeAll(const char* text, uint32_t* out);
// The bytes of one code point (0 to 4, none at or above 0x110000) written to out.
uint32_t utf8EncodeOne(uint32_t codePoint, char* out);
// UTF-8 encoding of a 0-terminated array of code points (terminator written); bytes written
// including the terminator. Code points of 0x110000 and above are skipped.
uint32_t utf8Encode(const uint32_t* codePoints, char* out);
// Whether length bytes are strict UTF-8 (zero bytes allowed): every character one that
// utf8DecodeAt reads whole, so no overlong form, no surrogate, no code point above U+10FFFF.
bool utf8IsValid(const char* text, size_t length);
// The length of the longest prefix of a UTF-8 text no longer than maxBytes bytes that ends at a
// character boundary.
size_t utf8CutLength(const char* text, size_t length, size_t maxBytes);
// New wide / multibyte copies (operator new[]; the caller frees with delete[]).
wchar_t* toWideString(const char* text);
char* toMultiByteString(const wchar_t* text);

// ---- placeholders of localized texts ----
// Replaces the last "$n" of text by value; returns the changed text (unchanged without "$n").
std::string replacePlaceholder(std::string& text, int32_t n, const char* value);
// The same with value printed in decimal.
std::string replacePlaceholderInt(std::string& text, int32_t n, int32_t value);

// ---- line lists: the lines or pages of a laid-out text, never empty ----
using LineList = std::vector<std::string>;
// One empty line.
void makeLineList(LineList& list);
void resetLineList(LineList& list);
// Line n + 1 (added, with any lines before it, when missing) becomes line n from position on;
// line n keeps its first position - 1 bytes (the byte before position, a line break, is dropped).
void splitLineListAt(LineList& list, size_t n, size_t position);

// A growable text that always ends with a zero byte; its size counts that zero, so an empty text
// has size 1. The appends below keep the zero last and grow the storage to the larger of twice the
// capacity and the size needed.
using CharVector = std::vector<char>;
// An empty text (size 1) with room for capacity bytes.
CharVector makeCharVector(size_t capacity = 4);
// Appends text up to end (to its terminating zero when end is null). Every append first gives a
// vector that lacks its terminating zero (an empty one) one.
void charVectorAppend(CharVector& buffer, const char* text, const char* end = nullptr);
void charVectorAppendChar(CharVector& buffer, char c);
void charVectorAppendFormat(CharVector& buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void charVectorAppendFormatV(CharVector& buffer, const char* format, va_list args);

} // namespace Kesto
