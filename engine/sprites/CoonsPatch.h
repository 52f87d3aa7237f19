#pragma once
// The bilinearly blended surface between four boundary curves: side 0 along v = 0, side 1 along
// u = 1, side 2 along v = 1 and side 3 along u = 0, sides 0 and 2 run in u, sides 1 and 3 in v.

#include "engine/sprites/Function1To2.h"

#include <array>
#include <cstdint>

namespace Kesto {

class CoonsPatch {
public:
    // All four sides none.
    void clear() { m_sides = {}; }
    // Side i (0 to 3) evaluates through curve; other indices are ignored. The curve is not owned.
    void setSide(int32_t i, const Function1To2* curve);
    const Function1To2* getSide(int32_t i) const { return m_sides[static_cast<size_t>(i & 3)]; }
    // The point at (u, v); (0, 0) while a side is missing. The corners come from sides 0 and 2.
    Vector2 evaluate(float u, float v) const;

private:
    std::array<const Function1To2*, 4> m_sides{};
};

} // namespace Kesto
