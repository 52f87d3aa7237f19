#pragma once
// The game's drawable label: the engine's label whose state operations reach the view of its
// drawable.

#include "engine/ui/DrawableLabel.h"

#include <cstdint>

namespace MenuUtils {

class MyDrawableLabel : public Kesto::DrawableLabel {
public:
    using Kesto::DrawableLabel::DrawableLabel;
    ~MyDrawableLabel() override = default;

    // The drawable's view; nothing (state 0) without one.
    void setState(int32_t index) override;
    int32_t getState() override;
};

} // namespace MenuUtils
