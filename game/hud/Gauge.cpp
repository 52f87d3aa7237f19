/*
 * Turns a fill value into a cropped quad of one sub-image. The constructor reads the image's clip
 * rectangle and scale once, and paint works from those copies. Lengths stay in texels up to the
 * draw call, where the scale is applied to the quad's position and size but not to the texture
 * coordinates.
 */
#include "game/hud/Gauge.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/SubImage.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

Gauge::Gauge(uint32_t imageNameHash, bool horizontal, float margin, float minimumFill)
    : m_image(getSubImageByHash(imageNameHash)), m_horizontal(horizontal), m_margin(margin), m_minimumFill(minimumFill) {
    // The sizes keep their zeros here, so getDrawnExtent yields 0 as well.
    if (!m_image) {
        printText("[hud] \"%s\" is no sub-image: its gauge draws nothing\n", lookupHashedName(imageNameHash));
        return;
    }
    m_scaleX = m_image->getScaleX();
    m_scaleY = m_image->getScaleY();
    m_left = static_cast<float>(m_image->getClipX());
    m_top = static_cast<float>(m_image->getClipY());
    m_right = static_cast<float>(m_image->getClipRight());
    m_bottom = static_cast<float>(m_image->getClipBottom());
    m_width = m_right - m_left;
    m_height = m_bottom - m_top;
    // A margin is taken off both ends: 100 texels with a margin of 5 leave 90 to fill.
    m_fillLength = (m_horizontal ? m_width : m_height) - 2.0f * m_margin;
}

Gauge::~Gauge() {
    Resource::unuseIfManaged(m_image);
    m_image = nullptr;
}

void Gauge::load() { Resource::loadIfManaged(m_image); }

void Gauge::unload() { Resource::releaseIfManaged(m_image); }

void Gauge::start() {
    setVisible(true);
    setActive(true);
}

float Gauge::getDrawnFill() const {
    // NaN fails every comparison and is drawn as empty.
    float f = m_fill > 0.0f ? std::min(m_fill, 1.0f) : 0.0f;
    if (f > 0.0f) f = std::max(f, m_minimumFill);
    return std::min(f, 1.0f);
}

float Gauge::getDrawnExtent() const {
    // With those numbers a fill of 0.5 gives 5 + 45 = 50 texels, and a full one 95. The max stops
    // margins wider than the image from making the bar shrink as it fills.
    const float extent = m_margin + getDrawnFill() * std::max(m_fillLength, 0.0f);
    return std::clamp(extent, 0.0f, std::max(m_horizontal ? m_width : m_height, 0.0f));
}

void Gauge::paint(Graphic* graphic) {
    if (!graphic || !m_image || !isVisible() || !m_horizontal) return;
    const float extent = getDrawnExtent();
    if (!(extent > 0.0f)) return;
    // The same extent sets the quad's width and its right texture edge, so the image is cut off
    // and not squeezed.
    graphic->drawQuad(m_image->getTexture(), -m_image->getAnchorX() * m_scaleX, -m_image->getAnchorY() * m_scaleY,
                      extent * m_scaleX, m_height * m_scaleY, m_left, m_top, m_left + extent, m_top + m_height, 0.0f);
}
