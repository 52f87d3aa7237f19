#pragma once
// The jelly wave of a music beat: a circle from the given centre up to the definition's radius.

#include "game/presentation/JellyWave.h"
#include "game/world/GameComponent.h"

class HeartBeatFXCpt : public GameComponent<HeartBeatFXCpt, JellyWaveState> {
public:
    HeartBeatFXCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "HeartBeatFXCpt"; }
    void reset() override {
        elapsed = 0;
        radius = 0.0f;
    }
};

class HeartBeatFXCptGD : public Kesto::ComponentGD<HeartBeatFXCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    JellyWaveHead head;
    // Final radius (world units).
    float radius = 0.0f;
};
