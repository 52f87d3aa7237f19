/*
 * Turns a target's time into a number on a cosine wave, which the classes at the end apply to a
 * property. Executer::start draws the period and phase, and update passes them to valueAt, so
 * start has to run first. valueAt keeps no state of its own.
 */
#include "engine/sprites/Sinusoidal.h"

#include <cmath>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Sinusoidal, "Kesto::Sinusoidal", &Transformer::classDesc())

void Sinusoidal::reflect(ReflectiveFunctor& f) {
    Transformer::reflect(f);
    reflectField(f, amplitude, "amplitude");
    reflectField(f, phase, "phase");
    reflectField(f, phaseRandom, "phaseRandom");
    reflectField(f, period, "period");
    reflectField(f, periodRandom, "periodRandom");
    reflectField(f, mean, "mean");
    reflectField(f, startAmplitude, "startAmplitude");
    reflectField(f, fadeInDuration, "fadeInDuration");
    reflectField(f, fadeOutDuration, "fadeOutDuration");
}

const char* Sinusoidal::getRefusal() const {
    // A period of 0 with a nonzero periodRandom is accepted; if the draw still gives 0, valueAt
    // avoids the division.
    return period == 0.0f && periodRandom == 0.0f ? "has a period of 0" : nullptr;
}

float Sinusoidal::valueAt(int64_t time, int64_t lifeTime, float drawnPeriod, float drawnPhase) const {
    const int64_t in = fadeInDuration;
    const int64_t out = fadeOutDuration;
    float a = amplitude;
    if (in == 0 && out == 0) {
        a = amplitude;
    } else if (in > 0 && time < in) {
        // From startAmplitude 0 to amplitude 10 over 200, time 50 gives 2.5.
        a = startAmplitude + (amplitude - startAmplitude) * static_cast<float>(time) / static_cast<float>(in);
    } else if (lifeTime < 0 || time < lifeTime - out) {
        // A negative life has no end to fade towards, so the full amplitude holds.
        a = amplitude;
    } else if (out == 0) {
        // At or past the end of life with no fade-out: a separate case, since the formula below
        // would divide by 0.
        a = startAmplitude;
    } else {
        // Not clamped: past the target's life the amplitude goes on beyond startAmplitude.
        a = amplitude + (startAmplitude - amplitude) * static_cast<float>(time - lifeTime + out) / static_cast<float>(out);
    }
    // The phase is in degrees and delays the wave: at time 250 with period 1000 and phase 90, 0.25
    // - 0.25 is 0 cycles, the crest at mean + a.
    const float cycles = drawnPeriod != 0.0f ? static_cast<float>(time) / drawnPeriod : 0.0f;
    return mean + a * std::cos((cycles - drawnPhase / 360.0f) * 6.2831855f);
}

void Sinusoidal::Executer::start() {
    GameElement::start();
    m_period = m_transformer->period + m_transformer->periodRandom * drawContinuous();
    m_phase = m_transformer->phase + m_transformer->phaseRandom * drawContinuous();
    // A value taken in an earlier run must not count for this one.
    clearValue();
}

bool Sinusoidal::Executer::update() {
    const float value = m_transformer->valueAt(m_target->getTime(), m_target->getLifeTime(), m_period, m_phase);
    return take(value);
}

KESTO_DEFINE_VALUE_TRANSFORMER(AngleZSinusoidal, Sinusoidal, m_target->rotateZ(v));
KESTO_DEFINE_VALUE_TRANSFORMER(RedSinusoidal, Sinusoidal, m_target->multiplyRed(v));
KESTO_DEFINE_VALUE_TRANSFORMER(GreenSinusoidal, Sinusoidal, m_target->multiplyGreen(v));
KESTO_DEFINE_VALUE_TRANSFORMER(BlueSinusoidal, Sinusoidal, m_target->multiplyBlue(v));
// One wave drives all three channels together; three separate transformers would each make their
// own draws.
KESTO_DEFINE_VALUE_TRANSFORMER(RGBSinusoidal, Sinusoidal, m_target->multiplyRed(v); m_target->multiplyGreen(v);
                               m_target->multiplyBlue(v));
KESTO_DEFINE_VALUE_TRANSFORMER(AlphaSinusoidal, Sinusoidal, m_target->multiplyAlpha(v));
KESTO_DEFINE_VALUE_TRANSFORMER(ScaleXSinusoidal, Sinusoidal, m_target->scaleX(v));
KESTO_DEFINE_VALUE_TRANSFORMER(ScaleYSinusoidal, Sinusoidal, m_target->scaleY(v));
KESTO_DEFINE_VALUE_TRANSFORMER(ScaleXYSinusoidal, Sinusoidal, m_target->scaleX(v); m_target->scaleY(v));
KESTO_DEFINE_VALUE_TRANSFORMER(TranslatorXSinusoidal, Sinusoidal, m_target->translate(v, 0.0f, 0.0f));
KESTO_DEFINE_VALUE_TRANSFORMER(TranslatorYSinusoidal, Sinusoidal, m_target->translate(0.0f, v, 0.0f));

} // namespace Kesto
