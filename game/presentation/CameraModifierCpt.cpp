/*
 * Holds the camera's zone and transition settings and a shake level between 0 and 1. addShake
 * raises the level, decreaseShake wears it down at the definition's rate, and getShakeOffset turns
 * it into a randomly directed offset without changing it.
 */
#include "game/presentation/CameraModifierCpt.h"

#include "engine/reflection/JReflect.h"
#include "engine/reflection/Reflective.h"
#include "game/presentation/PresentationEngine.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

void CameraModifierCpt::reset() {
    camera = nullptr;
    positionTransitionDuration = kDefaultTransitionDuration;
    scaleTransitionDuration = kDefaultTransitionDuration;
    resetZone();
}

void CameraModifierCpt::reflect(JReflect& visitor) {
    CameraZoneJson::reflect(visitor, *this);
    visitor.reflect(&scaleTransitionDuration, "scaleTransitionDuration");
    visitor.reflect(&positionTransitionDuration, "positionTransitionDuration");
}

int32_t CameraModifierCpt::drawDebug(uint32_t options) {
    (void)options;
    if (!DebugUiFieldSink::available()) return 0;
    DebugUiFieldSink sink;
    return drawDebug(sink);
}

int32_t CameraModifierCpt::drawDebug(PanelFieldSink& sink) {
    bool changed = CameraZonePanel::drawBox(sink, "Bounding box IN width", "Bounding box IN height", inBox);
    // The |= form evaluates its right side even after an earlier change, so the remaining fields
    // are still drawn.
    changed |= CameraZonePanel::drawBox(sink, "Bounding box OUT width", "Bounding box OUT height", outBox);
    changed |= CameraZonePanel::drawScale(sink, wantedScale, 2.0f);
    changed |= sink.dragInt("Scale transition duration", &scaleTransitionDuration, "%d");
    changed |= sink.dragInt("Position transition duration", &positionTransitionDuration, "%d");
    return changed ? 1 : 0;
}

void CameraModifierCpt::addShake(float amount) {
    if (!std::isfinite(amount)) return; // a broken amount leaves the shake as it is
    shake = std::clamp(shake + amount, 0.0f, 1.0f);
}

Vector2 CameraModifierCpt::getShakeOffset() {
    // Returning here leaves the random state unstepped, so a still camera does not alter the
    // game's random sequence.
    if (shake == 0.0f) return {0.0f, 0.0f};
    uint32_t r = 0;
    if (PresentationEngine* engine = PresentationEngine::getInstance()) r = PresentationEngine::stepRandom(*engine->getRandomState());
    // Scaling by 2^-31 maps r to a fraction of a full turn: 2^30 gives half a turn. Without an
    // engine r stays 0 and the offset points along positive y.
    const double theta = double(r) * std::ldexp(1.0, -31) * 2.0 * 3.14159265358979323846;
    // Squaring softens weak shakes: a level of 0.5 gives length 0.25, and 1 gives 1.
    const float length = shake * shake;
    return {length * float(std::sin(theta)), length * float(std::cos(theta))};
}

float CameraModifierCpt::getDecreaseSpeed() const {
    // The cast yields null for a missing definition as well as for one of another type.
    const auto* gd = dynamic_cast<const CameraModifierCptGD*>(getGD());
    return gd ? gd->screenShakeDecreaseSpeed : kDefaultDecreaseSpeed;
}

void CameraModifierCpt::decreaseShake(float dtMs) {
    if (shake == 0.0f) return;
    // At 0.6 per second, 500 ms take a level of 1 to 0.7. The clamp ends the decay at exactly 0,
    // which the equality tests on shake rely on.
    shake = std::clamp(shake - dtMs * 0.001f * getDecreaseSpeed(), 0.0f, 1.0f);
}

void CameraModifierCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, screenShakeAmplitudeMin, "screenShakeAmplitudeMin");
    reflectField(functor, screenShakeAmplitudeMax, "screenShakeAmplitudeMax");
    reflectField(functor, screenShakeDecreaseSpeed, "screenShakeDecreaseSpeed");
}
