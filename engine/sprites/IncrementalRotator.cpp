/*
 * Turns a target a little each frame: its rotation speed is updated first, then multiplied by the
 * frame time and added to its angle. The speed is kept on the target, so one left there by another
 * transformer is carried on.
 */
#include "engine/sprites/IncrementalRotator.h"

#include "engine/core/math/Interpolation.h"

#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(IncrementalRotator, "Kesto::IncrementalRotator", &Transformer::classDesc())

void IncrementalRotator::reflect(ReflectiveFunctor& f) {
    Transformer::reflect(f);
    reflectField(f, speed, "speed");
    reflectField(f, acceleration, "acceleration");
}

std::unique_ptr<GameElement> IncrementalRotator::createExecuter(TransformerTarget* target) const {
    return std::make_unique<Executer>(target, this);
}

int32_t IncrementalRotator::Executer::execute(int64_t dt) {
    const IncrementalRotator& t = *m_transformer;
    const float step = static_cast<float>(dt);
    // Acceleration is per second and dt in milliseconds, hence the 1000: 0.5 over 16 ms allows a
    // change of 0.008. At zero or below, the full speed applies at once.
    const float speed = t.acceleration > 0.0f
                            ? moveTowards(m_target->getRotationSpeed(), t.speed, t.acceleration / 1000.0f * step)
                            : t.speed;
    if (std::isfinite(speed)) m_target->setRotationSpeed(speed);
    // The speed is read back from the target, so when a non-finite one was refused above, the
    // former speed still turns it.
    const float angle = m_target->getAngleZ() + m_target->getRotationSpeed() * step;
    if (std::isfinite(angle)) m_target->setAngleZ(angle);
    return -1;
}

} // namespace Kesto
