#pragma once
// A mark on the ground under a moving character (its parent, ParentTransformCpt): an arrow
// pointing where the character is heading, or, for a death decal, a mark shown while the
// character is dead. The ground decal system keeps it under the character and picks its picture.

#include "game/world/GameComponent.h"

#include <cstdint>

struct GroundDecalState {
    // Game clock ms since the arrow last changed direction.
    int64_t timer = 0;
    // The arrow's direction at the last update, degrees.
    float lastAngle = 0.0f;
};

class GroundDecalCpt : public GameComponent<GroundDecalCpt, GroundDecalState> {
public:
    GroundDecalCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "GroundDecalCpt"; }

    void reset() override { state() = GroundDecalState(); }
};

// "m_isDeathDecal": the decal shows the character's death instead of its direction.
class GroundDecalCptGD : public Kesto::ComponentGD<GroundDecalCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    bool isDeathDecal = false;
};
