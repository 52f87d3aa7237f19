/*
 * Turns cell values into fixed-width text and back. append and decode undo each other only when
 * both use the same width. digitChar and charDigit are two halves of one table, so a range changed
 * in one must change in the other, or level rows read back as different values.
 */
#include "game/level/CellCode.h"

#include <cstdio>

namespace CellCode {

uint32_t width(uint64_t entityCount) {
    uint32_t digits = 0;
    while (entityCount > 0) {
        ++digits;
        entityCount /= kBase;
    }
    return digits;
}

// The digits do not follow ASCII order: 10 is '9', 11 is 'a' and 37 is 'A'.
char digitChar(uint32_t d) {
    if (d == 0) return ' ';
    if (d <= 10) return static_cast<char>('0' + (d - 1));
    if (d <= 36) return static_cast<char>('a' + (d - 11));
    if (d <= 62) return static_cast<char>('A' + (d - 37));
    if (d <= 68) return static_cast<char>('[' + (d - 63));
    if (d <= 83) return static_cast<char>('!' + (d - 69));
    if (d <= 90) return static_cast<char>(':' + (d - 84));
    if (d <= 94) return static_cast<char>('{' + (d - 91));
    return ' ';
}

uint32_t charDigit(unsigned char c) {
    if (c == ' ') return 0;
    if (c >= '!' && c <= '/') return 69u + (c - '!');
    if (c >= '0' && c <= '9') return 1u + (c - '0');
    if (c >= ':' && c <= '@') return 84u + (c - ':');
    if (c >= 'A' && c <= 'Z') return 37u + (c - 'A');
    if (c >= '[' && c <= '`') return 63u + (c - '[');
    if (c >= 'a' && c <= 'z') return 11u + (c - 'a');
    if (c >= '{' && c <= '~') return 91u + (c - '{');
    return 0;
}

void append(std::string& row, uint64_t value, uint32_t w) {
    const size_t start = row.size();
    row.append(w, ' ');
    // Fills from the right: 100 in width 2 puts 5 ('4') last and 1 ('0') before it, giving "04".
    for (uint32_t i = 0; i < w; ++i) {
        row[start + w - 1 - i] = digitChar(static_cast<uint32_t>(value % kBase));
        value /= kBase;
    }
}

uint64_t decode(const char* text, uint32_t w) {
    uint64_t value = 0;
    // Does not look for the text's end, so the caller must supply w characters.
    for (uint32_t i = 0; i < w; ++i) value = value * kBase + charDigit(static_cast<unsigned char>(text[i]));
    return value;
}

std::string rowKey(int32_t row) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "line%03d", row);
    return buffer;
}

} // namespace CellCode
