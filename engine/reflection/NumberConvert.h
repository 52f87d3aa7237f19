#pragma once
// Number conversions shared by the reflection readers: never undefined, whatever the data holds.

#include <cstdint>

namespace Kesto::NumberConvert {

// Truncated toward zero and saturated to the 64-bit range; false for NaN.
bool toInt64(double value, int64_t& out);
// Truncated toward zero, then reduced modulo 2^32 (-1 gives 2^32 - 1); false for NaN and infinities.
bool toUint32Modulo(double value, uint32_t& out);
// Nearest float; values beyond the float range become infinities.
float toFloat(double value);

// Decimal integer text (leading blanks, sign, digits; trailing text ignored) kept to its low 32 bits.
bool parseInt32(const char* text, int32_t& out);
// Decimal or exponent number text (trailing text ignored).
bool parseFloat(const char* text, float& out);
// "true", "yes", "1" and "false", "no", "0" in any letter case.
bool parseBool(const char* text, bool& out);

} // namespace Kesto::NumberConvert
