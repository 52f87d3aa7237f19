#pragma once
// The cell codes of the level file's rows: a cell's value (its entity-table index + 1, 0 = empty)
// written as a fixed number of base-95 digits over printable ASCII, most significant first.

#include <cstddef>
#include <cstdint>
#include <string>

namespace CellCode {

constexpr uint32_t kBase = 95;

// Digits needed for the values 0..entityCount: 0 for no entity, 1 for 1-94, 2 for 95-9024, ...
uint32_t width(uint64_t entityCount);
// The character of a digit value 0-94.
char digitChar(uint32_t digit);
// The digit value of a character; characters outside the table give 0.
uint32_t charDigit(unsigned char c);
// Appends value as exactly width digits (higher digits of a value that does not fit are lost).
void append(std::string& row, uint64_t value, uint32_t width);
// The value of width digits starting at text.
uint64_t decode(const char* text, uint32_t width);
// "line%03d": line000, line099, line100, line1000.
std::string rowKey(int32_t row);

} // namespace CellCode
