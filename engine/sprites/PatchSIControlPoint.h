#pragma once
// A control point of a patch image's side curves, at rest in texture pixels, optionally following
// one bone or a weighted blend of two.

#include "engine/reflection/Reflective.h"

#include <cstdint>

namespace Kesto {

class PatchSI;

namespace Sprites {

class PatchSIBone;

class PatchSIControlPoint : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Keys "x", "y", "type____num____", "parent____num____", "boneWeight", "bone1____num____",
    // "bone2____num____".
    void reflect(ReflectiveFunctor& functor);

    float x = 0.0f;
    float y = 0.0f;
    int32_t type = 0;
    // 1-based indices, 0 for none, and what they resolve to.
    int32_t parentNum = 0;
    // Weight of bone 1; bone 2 takes the rest.
    float boneWeight = 1.0f;
    int32_t bone1Num = 0;
    int32_t bone2Num = 0;

    PatchSI* owner = nullptr;
    PatchSIControlPoint* parent = nullptr;
    PatchSIBone* bone1 = nullptr;
    PatchSIBone* bone2 = nullptr;
    // Position in the image's control-point list.
    int32_t index = -1;
};

} // namespace Sprites
} // namespace Kesto
