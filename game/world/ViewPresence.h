#pragma once
// Whether an entity carries the presentation's view components, for the code below the
// presentation. The components are the presentation's own; the answer needs only their names.

namespace Kesto {
class Entity;
}

// The entity has a 2D view of a drawable (a DrawableCpt).
bool hasDrawable(const Kesto::Entity* entity);
// The entity is drawn on a view layer (a ViewLayerCpt).
bool hasViewLayer(const Kesto::Entity* entity);
