/*
 * Moves a target along a fixed direction with constant acceleration. Start draws the random parts
 * of the motion once, and each frame computes the whole distance from the target's clock instead
 * of adding steps, so the result does not depend on the frame rate.
 */
#include "engine/sprites/Accelerator.h"

#include <algorithm>
#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Accelerator, "Kesto::Accelerator", &Transformer::classDesc())

void Accelerator::reflect(ReflectiveFunctor& f) {
    Transformer::reflect(f);
    reflectField(f, angle, "angle");
    reflectField(f, acceleration, "acceleration");
    reflectField(f, speed, "speed");
    reflectField(f, randomSpeed, "randomSpeed");
    reflectField(f, startDist, "startDist");
    reflectField(f, randomDist, "randomDist");
    reflectField(f, randomAcc, "randomAcc");
    reflectField(f, cancelRotations, "cancelRotations");
    reflectField(f, speedLimits, "speedLimits");
    reflectField(f, speedMin, "speedMin");
    reflectField(f, speedMax, "speedMax");
}

std::unique_ptr<GameElement> Accelerator::createExecuter(TransformerTarget* target) const {
    return std::make_unique<Executer>(target, this);
}

float Accelerator::distanceAt(float seconds, float a, float v, float d0) const {
    const float free = d0 + (v * seconds + seconds * (a * seconds));
    if (!speedLimits) return free;
    // The speed v + 2 a T reaches the limit at TL. Without acceleration the speed never changes:
    // a speed above speedMin drops to it at once, a lower one never reaches it.
    const float limit = a > 0.0f ? speedMax : speedMin;
    float limitTime = 0.0f;
    if (a != 0.0f) {
        // Example: a = 50, v = 0 and speedMax = 100 reach the limit at 1 s. A speed already past
        // the limit would give a negative time, which is raised to 0 so the motion runs at the
        // limit from the start.
        limitTime = std::max(0.0f, (limit - v) / (2.0f * a));
    } else if (v < limit) {
        return free;
    }
    if (!(seconds > limitTime)) return free;
    const double reached = static_cast<double>(d0 + v * limitTime + limitTime * (a * limitTime));
    // Goes on in a straight line from the distance reached at the limit. In the example above with
    // d0 = 0, 3 s gives 100 * 2 + 50 = 250, where the free curve would give 450.
    return static_cast<float>(static_cast<double>(limit) * (static_cast<double>(seconds) - limitTime) + reached);
}

void Accelerator::Executer::start() {
    const Accelerator& t = *m_transformer;
    m_acceleration = t.acceleration + t.randomAcc * drawStepped();
    m_speed = t.speed + t.randomSpeed * drawStepped();
    m_startDistance = t.startDist + t.randomDist * drawStepped();
    m_lastX = m_lastY = 0.0f;
}

int32_t Accelerator::Executer::execute(int64_t) {
    const Accelerator& t = *m_transformer;
    const float seconds = static_cast<float>(m_target->getTime()) / 1000.0f;
    const float d = t.distanceAt(seconds, m_acceleration, m_speed, m_startDistance);
    const float radians = t.angle * 0.017453292f;
    const float x = std::cos(radians) * d;
    const float y = std::sin(radians) * d;
    // Both parts are replaced together or not at all, so the offset used is one that really
    // occurred.
    if (std::isfinite(x) && std::isfinite(y)) m_lastX = x, m_lastY = y;
    if (t.cancelRotations) {
        const float angle = m_target->getAngleZ();
        // The angle is set to zero only for the translation and then put back, so the offset is
        // not turned by the rotation gathered so far.
        m_target->setAngleZ(0.0f);
        m_target->translate(m_lastX, m_lastY, 0.0f);
        m_target->setAngleZ(angle);
    } else {
        m_target->translate(m_lastX, m_lastY, 0.0f);
    }
    return -1;
}

} // namespace Kesto
