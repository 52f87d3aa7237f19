/*
 * Turns one element of a layout into a Gauge and passes the fill through to it. Until
 * createElement meets a matching element there is no gauge, so setFill does nothing and getFill
 * answers 0.
 */
#include "game/hud/PlayerGauge.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "game/hud/Gauge.h"

using namespace Kesto;

PlayerGauge::PlayerGauge(Drawable* layout, uint32_t id, uint32_t alternativeId) : m_id(id), m_alternativeId(alternativeId) {
    if (layout) setDrawableObject(layout);
}

void PlayerGauge::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (m_gauge || !drawable) return;
    // An alternative of 0 is ruled out first, so an element whose hash happens to be 0 does not
    // bind through it.
    if (elementNameHash != m_id && (m_alternativeId == 0 || elementNameHash != m_alternativeId)) return;
    m_gauge = new Gauge(djb2Hash(drawable->getName().c_str()), true, 0.0f, kMinimumFill);
    out = m_gauge;
}

void PlayerGauge::setFill(float fill) {
    if (m_gauge) m_gauge->setFill(fill);
}

float PlayerGauge::getFill() const { return m_gauge ? m_gauge->getFill() : 0.0f; }

void PlayerGauge::paint(Graphic* graphic) {
    if (!m_gaugeVisible || !graphic) return;
    graphic->pushState();
    DynamicDrawableView::paint(graphic);
    graphic->popState();
}
