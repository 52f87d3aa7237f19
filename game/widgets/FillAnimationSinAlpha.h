#pragma once
// A pulsing fill: the graphic's alpha plus offset plus amplitude x sin(phase + 2 pi x frequency x t).

#include "game/widgets/FillAnimation.h"

class FillAnimationSinAlpha : public FillAnimation {
public:
    FillAnimationSinAlpha(float amplitude, float frequency, double phase, float offset)
        : m_amplitude(amplitude), m_frequency(frequency), m_phase(phase), m_offset(offset) {}

    void apply(Kesto::Graphic* graphic, double time) override;

    float getAmplitude() const { return m_amplitude; }
    float getFrequency() const { return m_frequency; }
    double getPhase() const { return m_phase; }
    float getOffset() const { return m_offset; }

private:
    float m_amplitude;
    float m_frequency; // Hz
    double m_phase;    // radians
    float m_offset;
};
