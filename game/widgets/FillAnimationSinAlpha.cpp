/*
 * Swings the graphic's alpha by a sine of the ramp time; with phase 0, time 0 adds just the
 * offset.
 */
#include "game/widgets/FillAnimationSinAlpha.h"

#include "engine/graphics/Graphic.h"

#include <cmath>
#include <numbers>

void FillAnimationSinAlpha::apply(Kesto::Graphic* graphic, double time) {
    if (!graphic) return;
    const double wave = std::sin(m_phase + 2.0 * std::numbers::pi * static_cast<double>(m_frequency) * time);
    graphic->setAlpha(graphic->getAlpha() + m_offset + m_amplitude * static_cast<float>(wave));
}
