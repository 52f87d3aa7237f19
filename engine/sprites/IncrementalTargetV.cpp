/*
 * Moves alpha, a scale or the Z angle of a target towards a goal. Each frame the seek functions
 * add dt to the executer's elapsed time, read the property, ask step() for the next value and
 * write it back if it is finite. As the property is read afresh each time, changes made to it by
 * others in between are taken up. The elapsed time must be reset by start() before a new run.
 */
#include "engine/sprites/IncrementalTargetV.h"

#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(IncrementalTargetV, "Kesto::IncrementalTargetV", &Transformer::classDesc())

void IncrementalTargetV::reflect(ReflectiveFunctor& f) {
    Transformer::reflect(f);
    reflectField(f, target, "target");
    reflectField(f, fitDuration, "fitDuration");
    reflectField(f, duration, "duration");
    reflectField(f, speedMax, "speedMax");
}

float IncrementalTargetV::step(float current, float goal, int64_t elapsed, int64_t dt, int64_t lifeTime) const {
    if (fitDuration) {
        // If the life is used and is negative too, remaining falls below 1 and the goal is
        // returned at once.
        const int64_t whole = duration >= 0 ? duration : lifeTime;
        const int64_t remaining = whole - elapsed;
        // Past the end the goal is held; this also keeps the divisor below at 1 or more.
        if (remaining < 1) return goal;
        // In double precision, so that the last frame lands exactly on the goal.
        return static_cast<float>(current + static_cast<double>(goal - current) * static_cast<double>(dt) /
                                                static_cast<double>(remaining));
    }
    // The rate is per millisecond. With current 0, goal 100, dt 5 and speedMax 10, the rate of 20
    // is cut to 10 and gives 50; the next frame needs exactly 10 and lands on 100.
    float rate = (goal - current) / static_cast<float>(dt);
    if (std::fabs(rate) > speedMax) rate = rate > 0.0f ? speedMax : -speedMax;
    return current + rate * static_cast<float>(dt);
}

void IncrementalTargetV::Executer::start() {
    GameElement::start();
    m_elapsed = 0;
}

namespace {
// Alpha and scales are sought in thousandths.
template <float (TransformerTarget::*Get)(), void (TransformerTarget::*Set)(float)>
void seekScaled(TransformerTarget& target, const IncrementalTargetV& t, int64_t& elapsed, int64_t dt) {
    // elapsed is the executer's own counter, passed by reference so that it lasts from frame to
    // frame.
    elapsed += dt;
    const float current = (target.*Get)() * 1000.0f;
    // A dt of 0 would make step() divide by zero, so the current value is written back instead.
    // Here speedMax counts thousandths per millisecond.
    const float value = dt != 0 ? t.step(current, t.target * 1000.0f, elapsed, dt, target.getLifeTime()) : current;
    if (std::isfinite(value)) (target.*Set)(value / 1000.0f);
}

// The current angle is first brought within half a turn of the goal.
void seekAngle(TransformerTarget& target, const IncrementalTargetV& t, int64_t& elapsed, int64_t dt) {
    elapsed += dt;
    const float current = target.getAngleZ();
    const float goal = t.target;
    const float diff = current - goal;
    const float sign = diff > 0.0f ? 1.0f : (diff < 0.0f ? -1.0f : 0.0f);
    // For current 350 and goal 10, 340 + 180 leaves 160 after the modulo, so turn is -20 and near
    // is -10: the target turns 20 degrees forward, not 340 back. The absolute value keeps fmod's
    // result from being negative; sign then restores the side.
    const double turn = std::fmod(std::fabs(static_cast<double>(goal - current)) + 180.0, 360.0) - 180.0;
    const float near = goal + sign * static_cast<float>(turn);
    const float value = dt != 0 ? t.step(near, goal, elapsed, dt, target.getLifeTime()) : near;
    if (!std::isfinite(value)) return;
    target.setAngleZ(value);
    // The turning speed, for an IncrementalRotator later in the list to carry on.
    const float speed = (value - near) / static_cast<float>(dt);
    // The speed is measured from near, so the jump by whole turns does not count as motion. A
    // frame with dt 0 has no speed and leaves the former one in place.
    if (dt >= 1 && std::isfinite(speed)) target.setRotationSpeed(speed);
}
} // namespace

KESTO_DEFINE_FAMILY_TRANSFORMER(IncrementalTargetAlpha, IncrementalTargetV,
                                seekScaled<&TransformerTarget::getAlpha, &TransformerTarget::setAlpha>(
                                    *m_target, *m_transformer, m_elapsed, dt));
KESTO_DEFINE_FAMILY_TRANSFORMER(IncrementalTargetScaleX, IncrementalTargetV,
                                seekScaled<&TransformerTarget::getScaleX, &TransformerTarget::setScaleX>(
                                    *m_target, *m_transformer, m_elapsed, dt));
KESTO_DEFINE_FAMILY_TRANSFORMER(IncrementalTargetScaleY, IncrementalTargetV,
                                seekScaled<&TransformerTarget::getScaleY, &TransformerTarget::setScaleY>(
                                    *m_target, *m_transformer, m_elapsed, dt));
KESTO_DEFINE_FAMILY_TRANSFORMER(IncrementalTargetAngleZ, IncrementalTargetV,
                                seekAngle(*m_target, *m_transformer, m_elapsed, dt));

} // namespace Kesto
