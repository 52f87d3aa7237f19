#pragma once
// The element factories every menu drawable calls from its createElement: each one recognises a
// layout element by the djb2 hash of its name, creates the button or label the first time, keeps
// it in the drawable's slot, and hands out a non-owning DrawableMultiComponent around it on every
// later build of the layout. Buttons are listed with the menu (and its navigator when asked), once.
//
// The first build's layout holds the widget itself (it deletes it with itself); the slot keeps
// pointing at it for the layout's life. Wrappers die with the layout instance that asked for them.

#include "engine/core/hash/HashedName.h"

#include <cstdint>

namespace Kesto {
class ButtonListener;
class ButtonsScrollableMenu;
class Drawable;
class DynamicDrawableMenu;
class GameElement;
} // namespace Kesto

namespace MenuUtils {

class MyButton;
class MyTextLabel;

// The font of the buttons and labels the factories create unless a screen names another.
inline constexpr uint32_t kLightFont = Kesto::djb2Hash("LUCKIEST_GUY_LIGHT_FONT");
inline constexpr uint32_t kTitleFont = Kesto::djb2Hash("LUCKIEST_GUY_TITLE_FONT");
inline constexpr uint32_t kLargeFont = Kesto::djb2Hash("LUCKIEST_GUY_FONT");
// Enters the font names above into the hashed-name database.
void registerFontNames();
// The hash of an element or layout name, with the name entered into the hashed-name database.
uint32_t registeredHash(const char* name);

// For the element called elementName: the label the first time (with the description's look, or
// text alone without one), a wrapper of the slot's label afterwards. Registers the element name
// on every call; false, and nothing touched, for another element.
bool createTextLabelIfNamed(Kesto::DynamicDrawableMenu* menu, uint32_t elementNameHash, Kesto::Drawable* description,
                            const char* elementName, MyTextLabel*& slot, uint32_t fontId, const char* textKey,
                            Kesto::GameElement*& out);
// The same for a button; the slot's button (never the wrapper) is then handed to the menu's
// addButton with the navigation flag, on every build (the menu lists it once).
bool createButtonIfNamed(Kesto::DynamicDrawableMenu* menu, uint32_t elementNameHash, Kesto::Drawable* description,
                         const char* elementName, MyButton*& slot, uint32_t fontId, const char* textKey,
                         Kesto::ButtonListener* listener, Kesto::GameElement*& out, bool navigation);

// For the element called elementName: a vertical scrolling list of buttons over the view of the
// element's drawable, built with the menu as its factory (so the buttons named inside it are made
// by the menu's createElement and listed with it) and kept in content, which the caller owns and
// deletes after the layout; the list (owned by the layout) follows the focus of the menu's
// navigator. The list covers the element's box when the layout gives one, else the rectangle from
// (-400, -200) to (400, 200); its scroll bar is drawn with "scrollbar_center", "scrollbar_left" and
// "scrollbar_right". A wrapper of the list on later builds; false for another element.
bool createButtonListIfNamed(Kesto::DynamicDrawableMenu* menu, uint32_t elementNameHash, Kesto::Drawable* description,
                             const char* elementName, Kesto::ButtonsScrollableMenu*& slot,
                             Kesto::GameElement*& content, Kesto::GameElement*& out);

// A new label: the view of the description's drawable (registered by name) with no text at
// first, or text alone without a description; then the key's localized text (none: empty).
MyTextLabel* createTextLabel(Kesto::Drawable* description, uint32_t fontId, const char* textKey);
// A new enabled button with the listener and the view of the description's drawable, clicking
// with "buttonPushed", showing the key's localized text.
MyButton* createButton(Kesto::ButtonListener* listener, Kesto::Drawable* description, uint32_t fontId,
                       const char* textKey);

} // namespace MenuUtils
