#pragma once
// Applies and ends the inverted controls: one "OppositeControls" actor.

#include "game/rules/powers/OppositeControlsCpt.h"
#include "game/rules/powers/PowerSystem.h"

class OppositeControlsSystem : public PowerDownSystem<OppositeControlsCpt, OppositeControlsSystem> {
public:
    explicit OppositeControlsSystem(Kesto::World* world) : PowerDownSystem(world, "Opposite Controls System") {}

    // Null while the game does not run.
    OppositeControlsCpt* apply(Kesto::Entity* holder) { return spawnPower(holder, "OppositeControls"); }
};
