#pragma once
// A fruit: a marker without run-time values; its definition reflects no key. Fruit cells of a
// level are not instantiated: the fruit rule announces them one at a time.

#include "game/world/GameComponent.h"

class FruitCpt : public GameComponent<FruitCpt> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "FruitCpt"; }
};
GULPER_COMPONENT_GD(FruitCpt, ::Kesto::ComponentGD<FruitCpt>)

// The name of the one fruit the game knows.
constexpr const char* kFruitName = "cherry";
