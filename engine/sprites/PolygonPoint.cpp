/*
 * Binds a point to its bone by name and computes where the bone's current position and scale put
 * it.
 */
#include "engine/sprites/PolygonPoint.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/PolygonBone.h"

#include <string>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(PolygonPoint, "Kesto::PolygonPoint", nullptr)

void PolygonPoint::reflect(ReflectiveFunctor& f) {
    std::string boneName = bone ? bone->name : std::string();
    reflectField(f, boneName, "bone");
    if (f.isReading()) {
        boneHash = djb2Hash(boneName.c_str());
        registerHashedName(boneHash, boneName.c_str());
        // The old pointer may not match the name just read; until it is set again, deformed
        // returns the plain position.
        bone = nullptr;
    }
    reflectField(f, x, "x");
    reflectField(f, y, "y");
}

Vector2 PolygonPoint::deformed() const {
    if (!bone) return {x, y};
    // With the bone at 10, x = 14 and a scale of 2, the result is 10 + 4 * 2 = 18.
    return {bone->x + (x - bone->x) * bone->scaleX, bone->y + (y - bone->y) * bone->scaleY};
}

} // namespace Kesto
