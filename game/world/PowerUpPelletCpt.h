#pragma once
// The power-up pellet: the pick-up whose eater receives a power-up (0 Energizer, 1 electric
// field, 2 laser, 3 air strike). It flees from the characters and can panic.

#include "engine/reflection/Reflective.h"
#include "game/world/PowerPelletCpt.h"

#include <cstdint>

struct PowerUpPelletState {
    // Set once the pellet was eaten: a second eating does nothing.
    bool taken = false;
    bool spawned = false;
    // Set while the pellet panics (it runs faster).
    bool isInPanic = false;
};

class PowerUpPelletCpt : public PowerPelletCpt<PowerUpPelletCpt, PowerUpPelletState> {
public:
    PowerUpPelletCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : PowerPelletCpt(entity, gd) {}
    static const char* GetName() { return "PowerUpPelletCpt"; }

    void reset() override { state() = PowerUpPelletState(); }
    // The definition's "powerUp" (0 without a definition).
    int32_t getPowerType() const;
};

class PowerUpPelletCptGD : public Kesto::ComponentGD<PowerUpPelletCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "powerUp": the power-up type the pellet gives.
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    int32_t powerUp = 0;
};
