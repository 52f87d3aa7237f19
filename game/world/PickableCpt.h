#pragma once
// What a character can pick up (the gulp-dots, the places to reach): a marker without run-time
// values. Its definition keeps "magnetisable", which no rule of the game reads yet.

#include "game/world/GameComponent.h"

class PickableCpt : public GameComponent<PickableCpt> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "PickableCpt"; }
};

class PickableCptGD : public Kesto::ComponentGD<PickableCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "magnetisable" (false by default).
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    bool magnetisable = false;
};
