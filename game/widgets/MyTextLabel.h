#pragma once
// The game's text label: the engine's label that can be highlighted by a translucent fill of its
// bounds drawn over the text, and whose state operations reach its drawable.

#include "engine/ui/TextLabel.h"

#include <cstdint>

namespace MenuUtils {

class MyTextLabel : public Kesto::TextLabel {
public:
    using Kesto::TextLabel::TextLabel;

    // The label, then with the highlight its bounds filled in the current colour at a quarter of
    // the alpha.
    void paint(Kesto::Graphic* graphic) override;
    // The drawable's state; nothing (state 0) without one.
    void setState(int32_t index) override;
    int32_t getState() override;

    void setHighlight(bool highlight) { m_highlight = highlight; }
    bool isHighlighted() const { return m_highlight; }

private:
    bool m_highlight = false;
};

} // namespace MenuUtils
