#pragma once
// A point of a polygon image's outline, in texels, optionally following a bone of the image.

#include "engine/core/math/Vector2.h"
#include "engine/reflection/Reflective.h"

#include <cstdint>

namespace Kesto {

class PolygonBone;
class PolygonSubImage;

class PolygonPoint : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Keys "bone", "x", "y". Reading "bone" keeps the hashed name of the bone's name (0 for an
    // empty one) until the image resolves it; writing writes the bone's name, empty without one.
    void reflect(ReflectiveFunctor& functor);

    // The position moved and scaled by the bone: (b.x + (x - b.x) * b.scaleX, ...); the raw
    // position without a bone.
    Vector2 deformed() const;
    Vector2 raw() const { return {x, y}; }

    PolygonSubImage* owner = nullptr;
    // The hashed name of the bone read from the data, and the bone it names once resolved (none
    // when no bone of the image has that name).
    uint32_t boneHash = 0;
    PolygonBone* bone = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    // Position in the image's point list.
    int32_t index = -1;
};

} // namespace Kesto
