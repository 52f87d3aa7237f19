#pragma once
// What every power shares: the timing record of its definition and the leading part of its
// component, which knows the title character holding the power. The title character steps the
// power's phases (in, active, out) from the timing record; the power's own system decides when it
// is over.

#include "engine/reflection/Reflective.h"

#include <cstdint>

namespace Kesto {
class Entity;
}

// The timing record of a power's definition ("animInDuration" ... "speedAdditiveMultiplierAtEnd").
class PowerCptGDBase {
public:
    virtual ~PowerCptGDBase() = default;
    // The six keys, in this order; a power's definition visits them last.
    void reflectPowerTiming(Kesto::ReflectiveFunctor& functor);

    int32_t animInDuration = 0;
    int32_t animOutDuration = 0;
    int32_t powerBaseDuration = 8000;
    int32_t endingFeedbackPeriod = 750;
    float speedAdditiveMultiplierAtStart = 0.0f;
    float speedAdditiveMultiplierAtEnd = 0.0f;
};

class PowerUpGD : public PowerCptGDBase {
public:
    // "ghostKillTimeBonus" and "gulperKillTimeBonus", then the timing record.
    void reflectPowerUpKeys(Kesto::ReflectiveFunctor& functor);

    int32_t ghostKillTimeBonus = 0;
    int32_t gulperKillTimeBonus = 0;
};

class PowerDownGD : public PowerCptGDBase {};

class PowerCptBase {
public:
    virtual ~PowerCptBase() = default;

    // The timing record of the power's definition; null without a definition.
    virtual const PowerCptGDBase* getPowerGD() const = 0;
    // Phase 0: AtStart; phase 1: AtStart + (AtEnd - AtStart) x progress; phase 2: AtEnd; else 0
    // (0 too without a timing record).
    virtual float getSpeedMultiplier(int32_t phase, float progress) const;
    // Called once after the power was applied / when it enters phase 1 / when it enters phase 2.
    virtual void onApplied() {}
    virtual void onActivePhase() {}
    virtual void onOutPhase() {}
    // The power's type number (power-ups 0..3, power-downs 0..3); -1 when unknown.
    virtual int32_t getPowerType() const { return -1; }

    // The title character that holds the power; null after a reset.
    Kesto::Entity* holder = nullptr;
};
