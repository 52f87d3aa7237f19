#pragma once
// The touch shared between the window's event handlers and the input manager: the position in
// logical screen units and whether the finger (the mouse's left button) is down or went down
// since the input manager last looked.

#include <cstdint>

namespace Kesto {

struct SharedTouchState {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t down = 0;
    // Set by every touch-down and cleared by the input manager's update: a touch that began and
    // ended between two updates still counts as down for one frame.
    uint8_t tapped = 0;
};

SharedTouchState& sharedTouch();

// Converts a position in window points (truncated to integers) to the logical units of the
// current screen: the viewport offset is taken away and the result scaled by the logical size
// over the viewport size. Unchanged while the device manager knows no screen size.
void toLogicalTouch(float x, float y, int32_t& logicalX, int32_t& logicalY);

// Window points per logical unit on the current screen; (1, 1) while no screen size is known.
void pointsPerLogicalUnit(float& sx, float& sy);

} // namespace Kesto
