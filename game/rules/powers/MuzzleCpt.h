#pragma once
// The muzzle power-down: its holder cannot eat (the character rules read its power-down type).

#include "engine/reflection/Reflective.h"
#include "game/rules/powers/PowerCpt.h"

GULPER_POWER_COMPONENT(MuzzleCpt, 3, PowerDownCpt, NoCptState)
class MuzzleCptGD : public PowerDownCptGD<MuzzleCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(::Kesto::ReflectiveFunctor& functor) override { reflectPowerTiming(functor); }
};
