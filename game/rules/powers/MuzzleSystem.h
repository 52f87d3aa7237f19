#pragma once
// Applies and ends the muzzle: one "Muzzle" actor.

#include "game/rules/powers/MuzzleCpt.h"
#include "game/rules/powers/PowerSystem.h"

class MuzzleSystem : public PowerDownSystem<MuzzleCpt, MuzzleSystem> {
public:
    explicit MuzzleSystem(Kesto::World* world) : PowerDownSystem(world, "Muzzle Powerdown System") {}

    // Null while the game does not run.
    MuzzleCpt* apply(Kesto::Entity* holder) { return spawnPower(holder, "Muzzle"); }
};
