#pragma once
// A component type kept for the layouts that name it; nothing reads it.

#include "game/world/GameComponent.h"

#include <array>
#include <cstdint>

struct HeroInteractionState {
    uint32_t flags = 0;
    std::array<uint32_t, 3> words{};
};

class HeroInteractionCpt : public GameComponent<HeroInteractionCpt, HeroInteractionState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "HeroInteractionCpt"; }
    void reset() override { flags = 0; }
};
GULPER_COMPONENT_GD(HeroInteractionCpt, ::Kesto::ComponentGD<HeroInteractionCpt>)
