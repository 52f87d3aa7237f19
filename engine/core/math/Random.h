#pragma once
// The program's random source for content: the C library generator, seeded once at start-up.
// Sprite data draws its random frame lengths, speeds, delays and choices from it; the game rules
// keep their own seeded state instead.

#include <cstdint>

namespace Kesto {

// The next value of the program's random source, from 0 to 2^31 - 1.
int32_t randomInt();

} // namespace Kesto
