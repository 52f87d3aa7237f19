#pragma once
// One gauge of a player's cartridge: the view of its layout, in which the element of the gauge's
// id (or of its alternative name) is drawn by a Gauge cut from the sub-image named like that
// element's drawable (horizontal, no margin, minimum fill 0.03). The cartridge shows or hides it
// and sets its fill every frame; a hidden gauge paints nothing.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>

class Gauge;

class PlayerGauge : public Kesto::DynamicDrawableView {
public:
    static constexpr float kMinimumFill = 0.03f;

    // layout: the drawable of the cartridge element the gauge stands for (none: an empty gauge).
    // alternativeId: a second element name the gauge also binds (0: none).
    PlayerGauge(Kesto::Drawable* layout, uint32_t id, uint32_t alternativeId = 0);
    ~PlayerGauge() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void paint(Kesto::Graphic* graphic) override;

    // Stored in the gauge; nothing without one.
    void setFill(float fill);
    float getFill() const;
    void setGaugeVisible(bool visible) { m_gaugeVisible = visible; }
    bool isGaugeVisible() const { return m_gaugeVisible; }
    Gauge* getGauge() const { return m_gauge; }
    uint32_t getElementId() const { return m_id; }

private:
    bool m_gaugeVisible = true;
    Gauge* m_gauge = nullptr; // owned by the layout
    uint32_t m_id;
    uint32_t m_alternativeId;
};
