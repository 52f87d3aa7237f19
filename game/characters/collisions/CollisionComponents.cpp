/*
 * Exposes a collision template's fields to reflection by name and stamps its four side types onto
 * a new component. The remaining properties are not copied; code reaches them through the shared
 * definition that the lookup at the end returns.
 */
#include "game/characters/collisions/CollisionComponents.h"

#include "engine/reflection/Reflective.h"

using namespace Kesto;

void CollisionCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, bottomType, "bottomType");
    reflectField(functor, topType, "topType");
    reflectField(functor, leftType, "leftType");
    reflectField(functor, rightType, "rightType");
    reflectField(functor, staticColl, "staticColl");
    reflectField(functor, collideWithTiles, "collideWithTiles");
    reflectField(functor, tile, "tile");
    reflectField(functor, huggable, "huggable");
    reflectField(functor, climbable, "climbable");
    reflectField(functor, diesAtContactWithTiles, "diesAtContactWithTiles");
}

void CollisionCptGD::initComponent(ComponentBase* component) const {
    auto* collision = dynamic_cast<CollisionCpt*>(component);
    if (!collision) return;
    // Left, right, top, bottom: the index order that the component's type accessors rely on.
    collision->sideTypes = {leftType, rightType, topType, bottomType};
}

const CollisionCptGD* getCollisionGD(const CollisionCpt* collision) {
    return collision ? dynamic_cast<const CollisionCptGD*>(collision->getGD()) : nullptr;
}
