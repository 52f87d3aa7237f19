#pragma once
// A text (and optionally a drawable) shown with the whole button machinery but never touchable:
// the label is disabled while it is built and stays disabled, whatever setEnabled is given.

#include "engine/ui/Button.h"

namespace Kesto {

class TextLabel : public Button {
public:
    // No listener, no element, no text.
    explicit TextLabel(uint32_t fontId);
    // The text fitted into the 1000 x 1000 box centred on the origin.
    TextLabel(uint32_t fontId, const char* text);
    // The named drawable's view as the element (none for a name the repository lacks).
    TextLabel(uint32_t drawableNameHash, uint32_t fontId, const char* text);
    ~TextLabel() override = default;

    // Ignored: a label stays disabled.
    void setEnabled(bool enabled) override;
};

} // namespace Kesto
