#pragma once
// A missile: an actor that explodes when it hits something or a wall. Its explosion is announced
// with a MissileExplosionEvent that carries the missile's one value unchanged.

#include "engine/core/math/Vector2.h"
#include "engine/reflection/Reflective.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
}

struct MissileState {
    // Carried unchanged into the explosion event; the game data that makes the missile decides
    // what it means.
    int32_t value = 0;
};

class MissileCpt : public GameComponent<MissileCpt, MissileState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "MissileCpt"; }
};

// "explosionRadius" (tiles) and "explosionDuration" (ms); no rule reads them and the component
// does not copy them.
class MissileCptGD : public Kesto::ComponentGD<MissileCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    float explosionRadius = 3.5f;
    int32_t explosionDuration = 1000;
};

// While the game runs (started, not ended): posts a MissileExplosionEvent of 56 bytes for the
// missile at the position with the cause (0 a wall, 1 another entity): the missile's value and
// network id, four network ids reserved from the actor factory, the position and the cause.
// Nothing for a null missile. True when posted.
bool postMissileExplosion(Kesto::Entity* missile, const Kesto::Vector2& position, int32_t cause);
