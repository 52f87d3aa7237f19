#pragma once
// A quad of a patch image: the Coons patch between four sides (v = 0, u = 1, v = 1, u = 0), cut into
// side 0's divisions along u and side 3's along v.

#include "engine/reflection/Reflective.h"
#include "engine/sprites/CoonsPatch.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Kesto {

class PatchSI;

namespace Sprites {

class PatchSISide;

class PatchSIQuad : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Key "sides".
    void reflect(ReflectiveFunctor& functor);

    // Divisions along u (side 0's) and along v (side 3's); 0 without the side.
    int32_t getDivisionsU() const;
    int32_t getDivisionsV() const;

    // 1-based side indices, in side order.
    std::vector<int32_t> sideNums;

    PatchSI* owner = nullptr;
    std::array<PatchSISide*, 4> sides{};
    CoonsPatch patch;
    // Position in the image's quad list.
    int32_t index = -1;
};

} // namespace Sprites
} // namespace Kesto
