/*
 * Binds the bone's stored keys to its fields; the parent passes through only as a number, while
 * owner, parentBone and index are left as they were.
 */
#include "engine/sprites/PatchSIBone.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Sprites::PatchSIBone, "Kesto::Sprites::PatchSIBone", nullptr)

namespace Sprites {

void PatchSIBone::reflect(ReflectiveFunctor& f) {
    reflectField(f, startX, "startX");
    reflectField(f, startY, "startY");
    reflectField(f, endX, "endX");
    reflectField(f, endY, "endY");
    reflectField(f, parentBoneNum, "parentBone____num____");
    reflectField(f, isExtern, "extern");
    reflectField(f, name, "name");
}

} // namespace Sprites
} // namespace Kesto
