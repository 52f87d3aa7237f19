#pragma once
// The electric field power-up: a disc centred on its holder whose radius shrinks over the active
// phase and which kills the other characters inside it while active; it replays its appearing
// after each wormhole passage of its holder, harmless meanwhile.

#include "engine/reflection/Reflective.h"
#include "game/rules/powers/PowerCpt.h"

#include <cstdint>

class Skinned3DObjectCpt;

struct ElectricFieldState {
    // Ms counted since the holder's last wormhole passage; 0 when the field is not suspended.
    int64_t suspensionTime = 0;
    // The field can kill: the power is active and not suspended.
    bool active = false;
    // The phase the field shows and the progress in it.
    int32_t shownPhase = 0;
    float shownProgress = 0.0f;
    // Tiles: the current radius and its floor in the active phase.
    float radius = 0.0f;
    float minRadius = 0.0f;
    // The "ElectricPlane" actor's model; null when none.
    Skinned3DObjectCpt* planeModel = nullptr;
    // A copy shows no plane.
    void dropEntityLinks() { planeModel = nullptr; }
};

class ElectricFieldCpt;
class ElectricFieldCptGD : public PowerUpCptGD<ElectricFieldCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "radiusAtStart", "radiusAtEnd", then the kill bonuses and the timing record.
    void reflect(::Kesto::ReflectiveFunctor& functor) override;

    float radiusAtStart = 10.0f;
    float radiusAtEnd = 2.5f;
};

class ElectricFieldCpt : public PowerUpCpt<ElectricFieldCpt, ElectricFieldState> {
public:
    static constexpr int32_t kPowerType = 1;
    using PowerUpCpt::PowerUpCpt;
    static const char* GetName() { return "ElectricFieldCpt"; }

    // No holder, not active, the radius at its start value and its floor at the end value.
    void reset() override;
    // The field's definition, or the defaults without one.
    const ElectricFieldCptGD& fieldGD() const;
    // The sound loop plays while the field is active.
    void onActivePhase() override;
    void onOutPhase() override;
};
