#pragma once
// An actor showing one drawable of the repository, tinted by its own colour and alpha. It never
// reacts to touches.

#include "engine/ui/Actor.h"

#include <cstdint>

namespace Kesto {

class DrawableLabel : public Actor {
public:
    // The named drawable's view as the background; an empty label for a name the repository
    // lacks.
    explicit DrawableLabel(uint32_t drawableNameHash);
    ~DrawableLabel() override = default;

    // Replaces the shown drawable (the previous view is given back).
    void setDrawable(uint32_t drawableNameHash);
    void paint(Graphic* graphic) override;

    void setAlpha(float alpha) { m_alpha = alpha; }
    float getAlpha() const { return m_alpha; }
    // Red, green and blue multiply the drawing colour; the fourth is kept but not used.
    void setColor(float r, float g, float b, float a);

private:
    float m_alpha = 1.0f;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace Kesto
