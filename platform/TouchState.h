#pragma once
// The touch shared between the window's event handlers and the input manager: the position in
// logical screen units and whether the finger (the mouse's left button) is down.

#include <cstdint>

namespace Kesto {

struct SharedTouchState {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t down = 0;
};

SharedTouchState& sharedTouch();

// Converts a position in window points to logical screen units.
void toLogicalTouch(float x, float y, int32_t& logicalX, int32_t& logicalY);

} // namespace Kesto
