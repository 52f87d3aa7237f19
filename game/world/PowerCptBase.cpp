/*
 * Reflects the timing settings that powers share and works out the speed bonus for a power's
 * current phase. The bonus comes from the definition that the concrete power hands over through
 * getPowerGD.
 */
#include "game/world/PowerCptBase.h"

void PowerCptGDBase::reflectPowerTiming(Kesto::ReflectiveFunctor& functor) {
    Kesto::reflectField(functor, animInDuration, "animInDuration");
    Kesto::reflectField(functor, animOutDuration, "animOutDuration");
    Kesto::reflectField(functor, powerBaseDuration, "powerBaseDuration");
    Kesto::reflectField(functor, endingFeedbackPeriod, "endingFeedbackPeriod");
    Kesto::reflectField(functor, speedAdditiveMultiplierAtStart, "speedAdditiveMultiplierAtStart");
    Kesto::reflectField(functor, speedAdditiveMultiplierAtEnd, "speedAdditiveMultiplierAtEnd");
}

void PowerUpGD::reflectPowerUpKeys(Kesto::ReflectiveFunctor& functor) {
    Kesto::reflectField(functor, ghostKillTimeBonus, "ghostKillTimeBonus");
    Kesto::reflectField(functor, gulperKillTimeBonus, "gulperKillTimeBonus");
    reflectPowerTiming(functor);
}

// Phase 1 blends linearly between the two ends: from 0.2 to 0.6 at progress 0.5 it gives 0.4.
// Progress is not clamped, so 1.5 would give 0.8; the caller keeps it within 0 to 1.
float PowerCptBase::getSpeedMultiplier(int32_t phase, float progress) const {
    const PowerCptGDBase* gd = getPowerGD();
    if (!gd) return 0.0f;
    switch (phase) {
    case 0: return gd->speedAdditiveMultiplierAtStart;
    case 1: return gd->speedAdditiveMultiplierAtStart + (gd->speedAdditiveMultiplierAtEnd - gd->speedAdditiveMultiplierAtStart) * progress;
    case 2: return gd->speedAdditiveMultiplierAtEnd;
    default: return 0.0f;
    }
}
