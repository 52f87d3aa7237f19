#pragma once
// The slow-down power-down: the definition's speed terms slow its holder, which drags two iron
// balls behind it.

#include "engine/reflection/Reflective.h"
#include "game/rules/powers/PowerCpt.h"

class FollowerCpt;

struct SlowDownState {
    // The iron balls' followers; null when none.
    FollowerCpt* smallBall = nullptr;
    FollowerCpt* largeBall = nullptr;
    // A copy drags no iron ball.
    void dropEntityLinks() { smallBall = largeBall = nullptr; }
};

GULPER_POWER_COMPONENT(SlowDownCpt, 1, PowerDownCpt, SlowDownState)
class SlowDownCptGD : public PowerDownCptGD<SlowDownCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "smallBallDistance", "largeBallDistance", then the timing record.
    void reflect(::Kesto::ReflectiveFunctor& functor) override;

    // How far each iron ball trails behind the holder, in tiles.
    float smallBallDistance = 1.0f;
    float largeBallDistance = 1.8f;
};
