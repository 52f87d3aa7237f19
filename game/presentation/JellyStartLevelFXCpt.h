#pragma once
// The jelly wave of a level's start: it rolls out from the centre of the maze, bounces every cube
// once and gives each the skin's colour of the cube to rest at.

#include "game/presentation/JellyWave.h"
#include "game/world/GameComponent.h"

struct JellyStartLevelFXState : JellyWaveState {
    // The radius at which the wave ends.
    float endRadius = 0.0f;
};

class JellyStartLevelFXCpt : public GameComponent<JellyStartLevelFXCpt, JellyStartLevelFXState> {
public:
    JellyStartLevelFXCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "JellyStartLevelFXCpt"; }
    void reset() override {
        elapsed = 0;
        radius = 0.0f;
    }
};

class JellyStartLevelFXCptGD : public Kesto::ComponentGD<JellyStartLevelFXCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    JellyWaveHead head;
};
