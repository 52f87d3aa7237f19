#pragma once
// Applies, steps and ends the electric field, and answers whether a place or an entity lies in an
// active field.

#include "engine/core/math/Vector2.h"
#include "game/rules/powers/ElectricFieldCpt.h"
#include "game/rules/powers/PowerSystem.h"

class ElectricFieldSystem : public PowerUpSystem<ElectricFieldCpt, ElectricFieldSystem> {
public:
    explicit ElectricFieldSystem(Kesto::World* world) : PowerUpSystem(world, "ElectricField System") {}

    // The "ElectricField" and "ElectricPlane" actors on the holder; null while the game does not
    // run or when the field's layout makes no field (a missing plane only leaves the plane out).
    ElectricFieldCpt* apply(Kesto::Entity* holder);
    // Radius, suspension after a wormhole, looks, and the kills of an active field on the device
    // that simulates its holder.
    void tick(ElectricFieldCpt& field, int64_t ms) override;
    // The field actor, then the plane's; the sound loop stops.
    void destroyPowerEntities(ElectricFieldCpt& field) override;

    // The position lies strictly within radius + marginA + marginB of an active field's centre.
    bool isInAnyField(const Kesto::Vector2& position, float marginA, float marginB) const;
    // The entity is inside an active field (title characters and ghosts count their body radius).
    bool isEntityInAnyField(const Kesto::Entity* entity, float margin) const;
    // The first field's radius; 0 without a field.
    float getFieldRadius() const;
    // The first field's shown phase and progress; 0 without a field.
    int32_t getPhase() const override;
    float getPhaseProgress() const override;

    // Inside test of an entity against a field centred at centre.
    static bool isInside(const ElectricFieldCpt& field, const Kesto::Vector2& centre, const Kesto::Entity* entity, float margin);

private:
    const ElectricFieldCpt* firstField() const;
};
