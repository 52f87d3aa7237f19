#pragma once
// Faders: transformers that drive one value along a fade curve over the target's life, from a
// start value to an end value (the fade in), held, and back (the fade out, ending with the
// target's life), or repeated as a pattern. Each subclass hands the value to one property of the
// target; RotatorFader and SpeedFader take it as an angular or a linear speed and integrate it.

#include "engine/sprites/Transformer.h"

#include <cstdint>

namespace Kesto {

class Fader : public Transformer {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(ReflectiveFunctor& functor) override;
    // The value of the curve at a target time for a target of that life, without the random offset.
    float valueAt(int64_t time, int64_t lifeTime) const;

    class Executer : public ValueExecuter<Fader> {
    public:
        using ValueExecuter::ValueExecuter;
        // Draws the random offset.
        void start() override;

    protected:
        // Computes this frame's value from the target clock; a value that is not finite is not
        // taken. False while no value has been taken since the start.
        bool update();

        float m_randomOffset = 0.0f;
    };

    float startValue = 0.0f;
    float endValue = 1.0f;
    float valueRangeRandom = 0.0f;
    uint16_t delay = 0;
    int32_t duration = -1;
    uint16_t fadeInDuration = 0;
    uint16_t fadeOutDuration = 0;
    bool loop = false;
    uint16_t interFadesDuration = 0;
    uint16_t interPatternDuration = 0;

protected:
    Fader(float start, float end) : startValue(start), endValue(end) {}
};

// A fader that hands its value to the target through one or more of its operations.
#define KESTO_DECLARE_FADER(NAME, START, END)                                                  \
    class NAME : public Fader {                                                                \
        KESTO_VIRTUAL_REFLECTIVE_CLASS();                                                      \
                                                                                               \
    public:                                                                                    \
        NAME() : Fader(START, END) {}                                                          \
        class Executer;                                                                        \
        std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override; \
    }

KESTO_DECLARE_FADER(AngleZFader, 0.0f, 1.0f);
KESTO_DECLARE_FADER(RedFader, 0.0f, 1.0f);
KESTO_DECLARE_FADER(GreenFader, 0.0f, 1.0f);
KESTO_DECLARE_FADER(BlueFader, 0.0f, 1.0f);
KESTO_DECLARE_FADER(RGBFader, 0.0f, 1.0f);
KESTO_DECLARE_FADER(AlphaFader, 0.0f, 1.0f);
KESTO_DECLARE_FADER(ScaleXFader, 0.0f, 1.0f);
KESTO_DECLARE_FADER(ScaleYFader, 0.0f, 1.0f);
KESTO_DECLARE_FADER(ScaleXYFader, 0.0f, 1.0f);

// The value is an angular speed in degrees per second; the integrated angle is what the target
// is turned by.
class RotatorFader : public Fader {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    RotatorFader() : Fader(0.0f, 0.0f) {}
    std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override;

    class Executer : public Fader::Executer {
    public:
        using Fader::Executer::Executer;
        // Restarts from the angle the owner set.
        void start() override;
        int32_t execute(int64_t dt) override;
        // The starting angle (and the current one): a particle's initial rotation.
        void setAngle(float angle) { m_angle = m_startAngle = angle; }
        float getAngle() const { return m_angle; }

    private:
        float m_angle = 0.0f;
        float m_startAngle = 0.0f;
    };
};

// The value is a speed in units per second along a direction; the integrated distance is what
// the target is moved by.
class SpeedFader : public Fader {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    SpeedFader() : Fader(0.0f, 50.0f) {}
    void reflect(ReflectiveFunctor& functor) override;
    std::unique_ptr<GameElement> createExecuter(TransformerTarget* target) const override;

    class Executer : public Fader::Executer {
    public:
        using Fader::Executer::Executer;
        // Draws the start distance and the direction.
        void start() override;
        int32_t execute(int64_t dt) override;

    private:
        float m_distance = 0.0f;
        float m_direction = 0.0f; // radians
    };

    int32_t startDistance = 0;
    float randomStartDistance = 0.0f;
    float angle = 0.0f;
    float randomAngle = 0.0f;
};

} // namespace Kesto
