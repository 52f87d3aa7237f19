#pragma once
// The fleeing power-up pellet's controller: whether it stands still, flees or panics, the threat
// that set its panic off, and its turn-back cool-down. PowerUpPelletAIControllerSystem steers it.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
}

enum PelletAIState : int32_t {
    kPelletIdle = 0,
    kPelletFleeing = 1,
    kPelletPanic = 2,
};

struct PowerUpPelletAIControllerState {
    int32_t state = kPelletFleeing;
    // The entity whose threat started the panic; null outside a panic.
    Kesto::Entity* nemesis = nullptr;
    // Ms; while 1 or more the pellet may not turn back when a panic starts.
    int64_t uTurnCooldown = 0;
    // A copy has no nemesis of its own.
    void dropEntityLinks() { nemesis = nullptr; }
};

class PowerUpPelletAIControllerCpt : public GameComponent<PowerUpPelletAIControllerCpt, PowerUpPelletAIControllerState> {
public:
    PowerUpPelletAIControllerCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "PowerUpPelletAIControllerCpt"; }
    // "state" names the pellet's AI state here, not the state record.
    using PowerUpPelletAIControllerState::state;

    // Fleeing, cool-down 0 (the nemesis is kept).
    void reset() override {
        state = kPelletFleeing;
        uTurnCooldown = 0;
    }
};
GULPER_COMPONENT_GD(PowerUpPelletAIControllerCpt, ::Kesto::ComponentGD<PowerUpPelletAIControllerCpt>)
