#pragma once
// The eat-power-up jelly wave, each frame: the wave grows, the cube skins' sonar wave follows it, and
// every cube and character its front passes bounces or stops.
// A wave whose radius reaches its end loses its component, and its actor is destroyed.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}
class EatPowerUpFXCptGD;

class EatPowerUpFXSystem : public GameSystem<EatPowerUpFXSystem> {
public:
    explicit EatPowerUpFXSystem(Kesto::World* world) : GameSystem<EatPowerUpFXSystem>(world, "EatPowerUpFXSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    // One frame of dt ms.
    void update(int64_t dt);

    Kesto::EntityFilter* getFilter() const { return m_filter; }
    // The sonar power at the radius: "maxPower" at 0 eased linearly to "minPower" at the final
    // radius, never below 0 (the final power for a wave of final radius 0).
    static float sonarPower(const EatPowerUpFXCptGD& gd, float radius);

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
