#pragma once
// The jelly wave of an eaten power-up: from the eater up to the definition's radius, it drives the
// sonar wave of the cube skins' shaders (its power eased from "maxPower" at radius 0 to "minPower"
// at the final radius) and stops the characters it passes.

#include "game/presentation/JellyWave.h"
#include "game/world/GameComponent.h"

class EatPowerUpFXCpt : public GameComponent<EatPowerUpFXCpt, JellyWaveState> {
public:
    EatPowerUpFXCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "EatPowerUpFXCpt"; }
    void reset() override {
        elapsed = 0;
        radius = 0.0f;
    }
};

class EatPowerUpFXCptGD : public Kesto::ComponentGD<EatPowerUpFXCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    JellyWaveHead head;
    // Final radius (world units).
    float radius = 0.0f;
    // Sonar power at radius 0 and at the final radius.
    float maxPower = 0.0f;
    float minPower = 0.0f;
};
