/*
 * Binds a bone's name and rest position; the scale is not bound.
 */
#include "engine/sprites/PolygonBone.h"

#include "engine/core/hash/HashedName.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(PolygonBone, "Kesto::PolygonBone", nullptr)

void PolygonBone::reflect(ReflectiveFunctor& f) {
    reflectField(f, name, "name");
    reflectField(f, x, "x");
    reflectField(f, y, "y");
    // The hash is taken after the name has been read, so it matches the new text.
    if (f.isReading()) {
        nameHash = djb2Hash(name.c_str());
        registerHashedName(nameHash, name.c_str());
    }
}

} // namespace Kesto
