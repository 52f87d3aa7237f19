#pragma once
// A named reference point of a polygon image: the points attached to it move with it and scale
// around it.

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <string>

namespace Kesto {

class PolygonBone : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Keys "name", "x", "y"; reading the name hashes it (registered with the name database).
    void reflect(ReflectiveFunctor& functor);

    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    // The scale applied to the attached points, around (x, y).
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Position in the image's bone list.
    int32_t index = -1;
    uint32_t nameHash = 0;
};

} // namespace Kesto
