#pragma once
// A bar that shows a fill of 0 to 1 by cutting one sub-image: the drawn part runs from the image's
// left edge over margin + fill x (image width - 2 x margin) texels, at the image's own anchor and
// scale. A fill above 0 is drawn at least at the minimum fill, so that a nearly empty gauge still
// shows; a fill of 0 with no margin draws nothing. Fills outside 0..1 are taken as the nearest end,
// so the texels drawn never leave the image.

#include "engine/graphics/GameElement.h"

#include <cstdint>

namespace Kesto {
class Graphic;
class SubImage;
} // namespace Kesto

class Gauge : public Kesto::GameElement {
public:
    // The sub-image of that name (one use held while the gauge lives); a name that is no
    // sub-image gives a gauge that draws nothing. Only the horizontal form draws.
    Gauge(uint32_t imageNameHash, bool horizontal, float margin, float minimumFill);
    ~Gauge() override;
    Gauge(const Gauge&) = delete;
    Gauge& operator=(const Gauge&) = delete;

    // Loads and releases the image's texture.
    void load() override;
    void unload() override;
    // Visible and active.
    void start() override;
    void paint(Kesto::Graphic* graphic) override;

    void setFill(float fill) { m_fill = fill; }
    float getFill() const { return m_fill; }
    // The fill as drawn: within 0..1, raised to the minimum fill when above 0.
    float getDrawnFill() const;
    // The texels drawn along the bar for the current fill.
    float getDrawnExtent() const;

    bool hasImage() const { return m_image != nullptr; }
    Kesto::SubImage* getImage() const { return m_image; }
    float getFillLength() const { return m_fillLength; }
    float getMargin() const { return m_margin; }
    float getMinimumFill() const { return m_minimumFill; }
    bool isHorizontal() const { return m_horizontal; }

private:
    Kesto::SubImage* m_image = nullptr;
    float m_fill = 0.0f;
    bool m_horizontal = true;
    float m_margin = 0.0f;
    float m_minimumFill = 0.0f;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_left = 0.0f, m_top = 0.0f, m_right = 0.0f, m_bottom = 0.0f;
    float m_width = 0.0f, m_height = 0.0f;
    float m_fillLength = 0.0f;
};
