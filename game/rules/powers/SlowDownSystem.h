#pragma once
// Applies and ends the slow-down: the "SlowDown" actor and its two iron balls trailing the holder.

#include "game/rules/powers/PowerSystem.h"
#include "game/rules/powers/SlowDownCpt.h"

class SlowDownSystem : public PowerDownSystem<SlowDownCpt, SlowDownSystem> {
public:
    explicit SlowDownSystem(Kesto::World* world) : PowerDownSystem(world, "Slow Down System") {}

    // The slow-down on the holder with its iron balls at the definition's distances; null while
    // the game does not run.
    SlowDownCpt* apply(Kesto::Entity* holder);
    // Both iron balls, then the slow-down's actor.
    void destroyPowerEntities(SlowDownCpt& power) override;
};
