/*
 * Binds the control point's stored keys to its fields: the parent and both bones pass through as
 * numbers, and the pointers they stand for are left untouched here.
 */
#include "engine/sprites/PatchSIControlPoint.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Sprites::PatchSIControlPoint, "Kesto::Sprites::PatchSIControlPoint", nullptr)

namespace Sprites {

void PatchSIControlPoint::reflect(ReflectiveFunctor& f) {
    reflectField(f, x, "x");
    reflectField(f, y, "y");
    reflectField(f, type, "type____num____");
    reflectField(f, parentNum, "parent____num____");
    reflectField(f, boneWeight, "boneWeight");
    reflectField(f, bone1Num, "bone1____num____");
    reflectField(f, bone2Num, "bone2____num____");
}

} // namespace Sprites
} // namespace Kesto
