#pragma once

#include <cstdint>
#include <utility>

// A league ranking: (material, rank); (0, 0) when none.
using PlayerRanking = std::pair<int32_t, int32_t>;
