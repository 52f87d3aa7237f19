#pragma once
// Sinusoids: transformers that drive one value along a cosine wave about a mean, with a random
// period and phase drawn per start, and an amplitude that can fade in from the start and out
// towards the end of the target's life. Each subclass hands the value to one property.

#include "engine/sprites/Transformer.h"

#include <cstdint>

namespace Kesto {

class Sinusoidal : public Transformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    // A period of 0 that no random period can change: the wave would divide by zero.
    const char* getRefusal() const override;
    // The wave at a target time for a target of that life, with a drawn period and phase. A drawn
    // period of 0 stands the wave still at its phase.
    float valueAt(int64_t time, int64_t lifeTime, float drawnPeriod, float drawnPhase) const;

    class Executer : public ValueExecuter<Sinusoidal> {
    public:
        using ValueExecuter::ValueExecuter;
        // Draws the period and the phase.
        void start() override;

    protected:
        // Computes this frame's value; a value that is not finite is not taken. False while no
        // value has been taken since the start.
        bool update();

        float m_period = 0.0f;
        float m_phase = 0.0f;
    };

    float amplitude = 0.0f;
    float phase = 0.0f;
    float period = 1000.0f;
    float phaseRandom = 0.0f;
    float periodRandom = 0.0f;
    float mean = 0.0f;
    uint32_t fadeInDuration = 0;
    uint32_t fadeOutDuration = 0;
    float startAmplitude = 0.0f;
};

#define KESTO_DECLARE_SINUSOIDAL(NAME)                                                         \
    class NAME : public Sinusoidal {                                                           \
        KESTO_VIRTUAL_REFLECTIVE_CLASS();                                                      \
                                                                                               \
    public:                                                                                    \
        class Executer;                                                                        \
        std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override; \
    }

KESTO_DECLARE_SINUSOIDAL(AngleZSinusoidal);
KESTO_DECLARE_SINUSOIDAL(RedSinusoidal);
KESTO_DECLARE_SINUSOIDAL(GreenSinusoidal);
KESTO_DECLARE_SINUSOIDAL(BlueSinusoidal);
KESTO_DECLARE_SINUSOIDAL(RGBSinusoidal);
KESTO_DECLARE_SINUSOIDAL(AlphaSinusoidal);
KESTO_DECLARE_SINUSOIDAL(ScaleXSinusoidal);
KESTO_DECLARE_SINUSOIDAL(ScaleYSinusoidal);
KESTO_DECLARE_SINUSOIDAL(ScaleXYSinusoidal);
KESTO_DECLARE_SINUSOIDAL(TranslatorXSinusoidal);
KESTO_DECLARE_SINUSOIDAL(TranslatorYSinusoidal);

} // namespace Kesto
