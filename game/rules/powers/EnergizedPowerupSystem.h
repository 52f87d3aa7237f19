#pragma once
// Applies and ends the Energizer: one "Energizer" actor on the holder.

#include "game/rules/powers/EnergizedPowerupCpt.h"
#include "game/rules/powers/PowerSystem.h"

class EnergizedPowerupSystem : public PowerUpSystem<EnergizedPowerupCpt, EnergizedPowerupSystem> {
public:
    explicit EnergizedPowerupSystem(Kesto::World* world) : PowerUpSystem(world, "EnergizedPowerup System") {}

    // Null while the game does not run.
    EnergizedPowerupCpt* apply(Kesto::Entity* holder) { return spawnPower(holder, "Energizer"); }
};
