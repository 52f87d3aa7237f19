/*
 * Computes a fade value from the target's clock each frame and passes it to a property of the
 * target. The curve is a pure function of time and life; the executer adds a random offset drawn
 * at start, and a value is used only once update reports that one has been taken. Simple faders
 * apply the value directly, while the rotation and speed faders add it up over time, so their
 * result also depends on the frames already run.
 */
#include "engine/sprites/Fader.h"

#include "engine/core/math/Interpolation.h"

#include <cmath>

namespace Kesto {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;

// A finite sum of a float and a product formed in double precision, or the float unchanged.
float integrated(float current, float perSecond, int64_t dt) {
    // Speeds are per second and dt is in milliseconds: 90 per second over 16 ms adds 1.44. If the
    // sum is not finite the old total is kept, since one bad frame would otherwise spoil all later
    // ones.
    const float next = static_cast<float>(current + static_cast<double>(perSecond) * static_cast<double>(dt) / 1000.0);
    return std::isfinite(next) ? next : current;
}
} // namespace

KESTO_DEFINE_CLASS_DESC(Fader, "Kesto::Fader", &Transformer::classDesc())

void Fader::reflect(ReflectiveFunctor& f) {
    Transformer::reflect(f);
    reflectField(f, startValue, "startValue");
    reflectField(f, endValue, "endValue");
    reflectField(f, valueRangeRandom, "valueRangeRandom");
    reflectField(f, fadeInDuration, "fadeInDuration");
    reflectField(f, fadeOutDuration, "fadeOutDuration");
    reflectField(f, loop, "loop");
    reflectField(f, interFadesDuration, "interFadesDuration");
    reflectField(f, interPatternDuration, "interPatternDuration");
    reflectField(f, delay, "delay");
    reflectField(f, duration, "duration");
}

float Fader::valueAt(int64_t time, int64_t lifeTime) const {
    const int64_t d = time - delay;
    const int64_t in = fadeInDuration;
    const int64_t out = fadeOutDuration;
    // Without fades the value is endValue at all times, even before the delay. This also
    // guarantees that the loop's cycle length below is not 0.
    if (in == 0 && out == 0) return endValue;
    if (d < 0) return startValue;
    // A negative duration sets no limit. Tested before the loop, so it ends a repeating pattern
    // too.
    if (duration >= 0 && d >= duration) return endValue;
    if (loop) {
        const int64_t hold = interFadesDuration;
        // One cycle is fade in, hold, fade out, pause. With 100, 50, 100 and 250 it lasts 500: d =
        // 620 gives p = 120, in the hold, and d = 700 gives p = 200, halfway through the fade out.
        const int64_t p = d % (in + hold + out + interPatternDuration);
        if (p < in) return startValue + (endValue - startValue) * static_cast<float>(p) / static_cast<float>(in);
        if (p < in + hold) return endValue;
        // Tested before the fade out, so that an out of 0 does not reach the division by it.
        if (p >= in + hold + out) return startValue;
        return endValue + (startValue - endValue) * static_cast<float>(p - in - hold) / static_cast<float>(out);
    }
    if (d < in) return startValue + (endValue - startValue) * static_cast<float>(d) / static_cast<float>(in);
    // A negative life has no end to fade towards, so the value stays held.
    if (lifeTime < 0 || d < lifeTime - out) return endValue;
    if (out == 0) return startValue;
    // With life 1000 and out 200 the fade runs from d = 800 to 1000, so d = 900 is halfway back to
    // startValue.
    return remapClamped(endValue, startValue, static_cast<float>(lifeTime - out), static_cast<float>(lifeTime),
                        static_cast<float>(d));
}

void Fader::Executer::start() {
    GameElement::start();
    // Drawn once per start, so the whole curve is shifted by the same amount instead of jittering
    // from frame to frame.
    m_randomOffset = m_transformer->valueRangeRandom * drawContinuous();
    clearValue();
}

bool Fader::Executer::update() {
    const float value = m_transformer->valueAt(m_target->getTime(), m_target->getLifeTime()) + m_randomOffset;
    return take(value);
}

// ---- the faders that hand their value on ---------------------------------------------------------

KESTO_DEFINE_VALUE_TRANSFORMER(AngleZFader, Fader, m_target->rotateZ(v));
KESTO_DEFINE_VALUE_TRANSFORMER(RedFader, Fader, m_target->multiplyRed(v));
KESTO_DEFINE_VALUE_TRANSFORMER(GreenFader, Fader, m_target->multiplyGreen(v));
KESTO_DEFINE_VALUE_TRANSFORMER(BlueFader, Fader, m_target->multiplyBlue(v));
// All three channels get the same value, which darkens or brightens without changing the hue.
KESTO_DEFINE_VALUE_TRANSFORMER(RGBFader, Fader, m_target->multiplyRed(v); m_target->multiplyGreen(v);
                               m_target->multiplyBlue(v));
KESTO_DEFINE_VALUE_TRANSFORMER(AlphaFader, Fader, m_target->multiplyAlpha(v));
KESTO_DEFINE_VALUE_TRANSFORMER(ScaleXFader, Fader, m_target->scaleX(v));
KESTO_DEFINE_VALUE_TRANSFORMER(ScaleYFader, Fader, m_target->scaleY(v));
KESTO_DEFINE_VALUE_TRANSFORMER(ScaleXYFader, Fader, m_target->scaleXY(v));

// ---- RotatorFader --------------------------------------------------------------------------------

KESTO_DEFINE_CLASS_DESC(RotatorFader, "Kesto::RotatorFader", &Fader::classDesc())

std::unique_ptr<GameElement> RotatorFader::createExecuter(TransformerTarget* target) const {
    return std::make_unique<Executer>(target, this);
}

void RotatorFader::Executer::start() {
    Fader::Executer::start();
    m_angle = m_startAngle;
}

int32_t RotatorFader::Executer::execute(int64_t dt) {
    if (update()) m_angle = integrated(m_angle, m_value, dt);
    // Called even when update took no value, so the target keeps its last angle rather than
    // dropping back for a frame.
    m_target->rotateZ(m_angle);
    return -1;
}

// ---- SpeedFader ----------------------------------------------------------------------------------

KESTO_DEFINE_CLASS_DESC(SpeedFader, "Kesto::SpeedFader", &Fader::classDesc())

void SpeedFader::reflect(ReflectiveFunctor& f) {
    Fader::reflect(f);
    reflectField(f, startDistance, "startDistance");
    reflectField(f, randomStartDistance, "randomStartDistance");
    reflectField(f, angle, "angle");
    reflectField(f, randomAngle, "randomAngle");
}

std::unique_ptr<GameElement> SpeedFader::createExecuter(TransformerTarget* target) const {
    return std::make_unique<Executer>(target, this);
}

void SpeedFader::Executer::start() {
    Fader::Executer::start();
    const auto* fader = static_cast<const SpeedFader*>(m_transformer);
    // Distance is drawn before direction, after the base class has drawn its offset; changing this
    // order changes the results for a given random sequence.
    const float distance = static_cast<float>(fader->startDistance) + fader->randomStartDistance * drawStepped();
    const float direction = (fader->angle + fader->randomAngle * drawStepped()) * kDegreesToRadians;
    // A start that is not finite would persist, because integrated falls back to the current
    // total; 0 gives it a usable base.
    m_distance = std::isfinite(distance) ? distance : 0.0f;
    m_direction = std::isfinite(direction) ? direction : 0.0f;
}

int32_t SpeedFader::Executer::execute(int64_t dt) {
    if (update()) m_distance = integrated(m_distance, m_value, dt);
    // Direction 0 is plain movement along x, so the cosine and sine are skipped with the same
    // result.
    if (m_direction == 0.0f) {
        m_target->translate(m_distance, 0.0f, 0.0f);
    } else {
        m_target->translate(std::cos(m_direction) * m_distance, std::sin(m_direction) * m_distance, 0.0f);
    }
    return -1;
}

} // namespace Kesto
