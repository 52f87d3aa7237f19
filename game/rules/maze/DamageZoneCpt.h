#pragma once
// Damage zones and damage droppers: registered component types whose system keeps their filters;
// no rule of the game acts on them.

#include "engine/reflection/Reflective.h"
#include "game/world/GameComponent.h"

#include <cstdint>

GULPER_COMPONENT_CLASS(DamageZoneCpt, GameComponent<DamageZoneCpt>)
class DamageZoneCptGD : public ::Kesto::ComponentGD<DamageZoneCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "activationDelay" (ms).
    void reflect(::Kesto::ReflectiveFunctor& functor) override;

    int32_t activationDelay = 0;
};

GULPER_COMPONENT(DamageDropperCpt)
