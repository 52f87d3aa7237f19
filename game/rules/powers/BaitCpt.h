#pragma once
// The bait power-down: the ghosts hunt its holder, which carries a marker while it lasts.

#include "engine/reflection/Reflective.h"
#include "game/rules/powers/PowerCpt.h"

struct BaitState {
    // The marker attached to the holder; null when none.
    Kesto::Entity* targetBait = nullptr;
    // A copy carries no marker.
    void dropEntityLinks() { targetBait = nullptr; }
};

GULPER_POWER_COMPONENT(BaitCpt, 2, PowerDownCpt, BaitState)
class BaitCptGD : public PowerDownCptGD<BaitCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(::Kesto::ReflectiveFunctor& functor) override { reflectPowerTiming(functor); }
};
