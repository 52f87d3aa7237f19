#pragma once
// The back input every menu screen and popup takes besides its "BT Back" button: the pad's B
// button released on any pad, or ESC released on the keyboard.

#include <cstdint>

namespace Kesto {
class Button;
}

namespace MenuUtils {

inline constexpr int32_t kPadBack = 17;     // "CIRCLE", the B button
inline constexpr int32_t kPadConfirm = 18;  // "CROSS", the A button
inline constexpr int32_t kKeyBack = 106;    // ESC
inline constexpr int32_t kKeyConfirm = 107; // ENTER

// True in the frame the B button went up on one of the pads 0 to 8, or ESC went up on the
// keyboard device (ESC on a pad counts for nothing). False without an input manager.
bool isBackInputReleased();

// The back input for a screen whose back button is button: true, after playing "onBackPressed"
// through the level sounds, when the button exists, is enabled and the back input was released
// this frame. The caller then does what its back button does.
bool takeBackInput(Kesto::Button* button);

} // namespace MenuUtils
