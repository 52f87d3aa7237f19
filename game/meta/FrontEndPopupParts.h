#pragma once
// The parts the gift popups build alike: a text element laid out in the box its layout gives it,
// the skin part preview standing in for the layout's "itemGraph", and the page of the layout's
// state that tells whether a paged popup is up.

#include <cstdint>

namespace Kesto {
class Button;
class Drawable;
class DynamicDrawableView;
class GameElement;
class PlayerFactory;
class AbstractPlayerFactory;
} // namespace Kesto

class SkinDrawableView;

namespace FrontEndPopups {

// With a box from the layout: fitted text (mode 2) at fitSize in it; without one: block text
// (mode 0) at blockSize in the element's own bounds. The text is kept inside (flag 64).
void layOutText(Kesto::Button* element, const Kesto::AbstractPlayerFactory& factory, int32_t fitSize, int32_t blockSize);

// For the element "itemGraph": the preview the first time, a wrapper of it afterwards. False, and
// nothing touched, for another element.
bool createPreviewIfNamed(uint32_t elementNameHash, SkinDrawableView*& slot, Kesto::GameElement*& out);

// Whether a paged popup is stopped (finished, with finished set): without a layout or a layout
// state it is; otherwise the layout's element pagesPart is asked for its part of the current
// state, and that part (none: stopped) answers.
bool isPageStopped(Kesto::DynamicDrawableView& popup, int32_t pagesPart, bool finished);

} // namespace FrontEndPopups
