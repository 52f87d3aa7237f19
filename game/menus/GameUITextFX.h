#pragma once
// A label in the small animated frame "COOP_UI_txt__bun": the layout shows the caller's label in
// its element "label", and the caller switches the layout's state, optionally for a limited
// time after which the frame moves to its leaving state (2) by itself.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>

class GameUITextFX : public Kesto::DynamicDrawableView {
public:
    static constexpr int32_t kLeavingState = 2;

    // Shows the layout with the label (owned from now on; none leaves "label" empty).
    explicit GameUITextFX(Kesto::GameElement* label);
    // The layout goes first (its "label" place only wraps the label), then the label.
    ~GameUITextFX() override;

    // "label" shows the label, wrapped; the layout's own element when there is no label.
    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Switches the layout to the state; a duration of 1 ms or more is the time left before the
    // frame leaves by itself, anything less holds the state (and cancels a pending leave).
    void playState(int32_t state, int64_t durationMs);

    // The label, then the layout.
    void load() override;
    void unload() override;
    // While time is left, the frame time counts down; reaching 0 or below switches to the
    // leaving state, once. Then the layout runs.
    int32_t execute(int64_t dt) override;

    Kesto::GameElement* getLabel() const { return m_label; }
    int64_t getRemaining() const { return m_remaining; }
    bool isLabelBound() const { return m_labelBound; }

private:
    Kesto::GameElement* m_label;
    int64_t m_remaining = 0;
    bool m_labelBound = false;
};
