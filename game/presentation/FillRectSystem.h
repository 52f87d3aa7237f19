#pragma once
// The system of the flat coloured rectangles: no filter and no step; the entity painter paints
// each FillRectViewCpt.

#include "game/presentation/FillRectViewCpt.h"
#include "game/world/GameComponent.h"

class FillRectSystem : public GameSystem<FillRectSystem> {
public:
    explicit FillRectSystem(Kesto::World* world) : GameSystem<FillRectSystem>(world, "FillRectSystem") {}
};
