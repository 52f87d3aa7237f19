#pragma once
// Applies and ends the bait: the "Bait" actor and the "targetbait" marker on the holder.

#include "game/rules/powers/BaitCpt.h"
#include "game/rules/powers/PowerSystem.h"

class BaitSystem : public PowerDownSystem<BaitCpt, BaitSystem> {
public:
    explicit BaitSystem(Kesto::World* world) : PowerDownSystem(world, "Bait PowerDown System") {}

    // The bait on the holder, its marker attached to the holder; null while the game does not run.
    BaitCpt* apply(Kesto::Entity* holder);
    // The marker, then the bait's actor.
    void destroyPowerEntities(BaitCpt& power) override;
};
