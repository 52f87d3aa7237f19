#pragma once
// A bone of a patch image: a segment in texture pixels whose current 2D transform moves the
// control points bound to it.

#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <string>

namespace Kesto {

class PatchSI;

namespace Sprites {

class PatchSIBone : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Keys "startX", "startY", "endX", "endY", "parentBone____num____", "extern", "name".
    void reflect(ReflectiveFunctor& functor);

    // A bone whose start is its end has no direction: its rest frame cannot be inverted.
    bool isSingular() const { return startX == endX && startY == endY; }

    float startX = 0.0f;
    float startY = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;
    // 1-based index of the parent bone, 0 for none, and the bone it resolves to.
    int32_t parentBoneNum = 0;
    bool isExtern = false;
    std::string name;

    PatchSI* owner = nullptr;
    PatchSIBone* parentBone = nullptr;
    // Position in the image's bone list.
    int32_t index = -1;
};

} // namespace Sprites
} // namespace Kesto
