/*
 * Shifts an entity's local boxes by its position so that callers can compare them in world
 * coordinates.
 */
#include "game/world/ActorBounds.h"

#include "engine/ecs/Entity.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

AARectangle getCullingBounds(const Entity* entity) {
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    const Vector2 position = transform ? transform->position : Vector2();
    const CullingCpt* culling = entity->getComponent<CullingCpt>();
    if (!culling) return AARectangle(position.x, position.y, position.x, position.y);
    const AARectangle& box = culling->box;
    return AARectangle(box.minX + position.x, box.minY + position.y, box.maxX + position.x, box.maxY + position.y);
}

bool isEntityInRect(const Entity* entity, const AARectangle& rect, bool inclusive) {
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    const BoundingBoxCpt* bounds = entity->getComponent<BoundingBoxCpt>();
    // The unset corners are huge placeholder floats; shifted by a position they would still be no
    // real extent.
    if (!transform || !bounds || bounds->isUnset()) return false;
    const AARectangle& box = bounds->box;
    const Vector2& p = transform->position;
    // A box from -0.5 to 0.5 at x = 3 spans 2.5 to 3.5, so a rectangle starting at 3.5 overlaps it
    // only when inclusive.
    return rectanglesOverlap(AARectangle(box.minX + p.x, box.minY + p.y, box.maxX + p.x, box.maxY + p.y), rect, inclusive);
}
