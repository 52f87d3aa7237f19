#pragma once
// The inverted-controls power-down: while active (phase 1) its holder's wished direction is the
// opposite of the one asked (the character rules read its power-down type and phase).

#include "engine/reflection/Reflective.h"
#include "game/rules/powers/PowerCpt.h"

GULPER_POWER_COMPONENT(OppositeControlsCpt, 0, PowerDownCpt, NoCptState)
class OppositeControlsCptGD : public PowerDownCptGD<OppositeControlsCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(::Kesto::ReflectiveFunctor& functor) override { reflectPowerTiming(functor); }
};

// Whether a holder in this power phase has its controls inverted: only while the power is active.
inline bool areControlsInverted(int32_t powerDownType, int32_t phase) {
    return powerDownType == OppositeControlsCpt::kPowerType && phase == 1;
}
