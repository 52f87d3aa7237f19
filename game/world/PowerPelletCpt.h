#pragma once
// Base of the two pellet components: a game component whose state says whether the pellet was
// taken already.

#include "game/world/GameComponent.h"

// Whether the entity has a DeadCpt.
bool isEntityDead(const Kesto::Entity* entity);

template <class T, class S>
class PowerPelletCpt : public GameComponent<T, S> {
public:
    PowerPelletCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent<T, S>(entity, gd) {}
    // False once taken; otherwise true unless the entity is dead.
    virtual bool isAvailable() const { return !S::taken && !isEntityDead(this->getEntity()); }
};
