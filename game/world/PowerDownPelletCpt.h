#pragma once
// The power-down pellet: the pick-up whose eater suffers a power-down (0 inverted controls,
// 1 slow-down, 2 bait, 3 muzzle). Only a title character that is not invincible takes it.

#include "engine/reflection/Reflective.h"
#include "game/world/PowerPelletCpt.h"

#include <cstdint>

struct PowerDownPelletState {
    // Set once the pellet was eaten: a second eating does nothing.
    bool taken = false;
};

class PowerDownPelletCpt : public PowerPelletCpt<PowerDownPelletCpt, PowerDownPelletState> {
public:
    PowerDownPelletCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : PowerPelletCpt(entity, gd) {}
    static const char* GetName() { return "PowerDownPelletCpt"; }

    void reset() override { state() = PowerDownPelletState(); }
    // The definition's "powerDown" (0 without a definition).
    int32_t getPowerType() const;
};

class PowerDownPelletCptGD : public Kesto::ComponentGD<PowerDownPelletCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "powerDown": the power-down type the pellet gives.
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    int32_t powerDown = 0;
};
