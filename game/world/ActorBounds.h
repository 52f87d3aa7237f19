#pragma once
// Box tests of actors that the tiled world, the actor activation passes and the area queries
// share: the culling box in world space and the overlap of a world bounding box with a rectangle.

#include "engine/core/math/AARectangle.h"

namespace Kesto {
class Entity;
}

// Overlap of two rectangles; touching edges count only when inclusive.
inline bool rectanglesOverlap(const Kesto::AARectangle& a, const Kesto::AARectangle& b, bool inclusive) {
    if (inclusive) return !(a.minX > b.maxX || a.maxX < b.minX || a.minY > b.maxY || a.maxY < b.minY);
    return a.minX < b.maxX && a.maxX > b.minX && a.minY < b.maxY && a.maxY > b.minY;
}

// The CullingCpt box moved to the TransformCpt position (the origin without a transform); the
// position as a point when the entity has no culling box.
Kesto::AARectangle getCullingBounds(const Kesto::Entity* entity);
// The BoundingBoxCpt box moved to the TransformCpt position overlaps the rectangle; false for an
// entity without either component or whose box is not computed yet.
bool isEntityInRect(const Kesto::Entity* entity, const Kesto::AARectangle& rect, bool inclusive);
