/*
 * Masks the C generator's result to 31 bits, so it is never negative.
 */
#include "engine/core/math/Random.h"

#include <cstdlib>

namespace Kesto {

int32_t randomInt() { return static_cast<int32_t>(static_cast<uint32_t>(std::rand()) & 0x7fffffffu); }

} // namespace Kesto
