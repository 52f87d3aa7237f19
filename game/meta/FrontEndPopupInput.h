#pragma once
// What the front-end popups share about input: the back input, taken only while the input manager
// lets input through and the popup's default button is enabled, and the focus kept in step with
// the controllers that come and go.

namespace Kesto {
class Button;
class DynamicDrawableMenu;
} // namespace Kesto

namespace FrontEndPopups {

// True in the frame the back input (B on a pad, ESC on the keyboard) went up, while input is
// enabled and the button exists and is enabled. Plays nothing.
bool isBackInputTaken(Kesto::Button* defaultButton);

// A controller came: the default button gets the focus when no button has it. One went: with no
// controller left, the focus goes. The navigation follows whether any controller is connected.
void followControllerConnection(Kesto::DynamicDrawableMenu& popup, Kesto::Button* defaultButton, bool connected);

} // namespace FrontEndPopups
