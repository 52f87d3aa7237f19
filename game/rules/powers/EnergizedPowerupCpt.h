#pragma once
// The Energizer power-up: its holder eats what it touches (the character rules read its
// power-up type); the power itself is its actor on the holder.

#include "engine/reflection/Reflective.h"
#include "game/rules/powers/PowerCpt.h"

GULPER_POWER_COMPONENT(EnergizedPowerupCpt, 0, PowerUpCpt, NoCptState)
class EnergizedPowerupCptGD : public PowerUpCptGD<EnergizedPowerupCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(::Kesto::ReflectiveFunctor& functor) override { reflectPowerUpKeys(functor); }
};
