/*
 * Turns the named elements of a layout into live widgets. Labels and buttons share one template
 * that either makes the widget or wraps the one already in the caller's slot, while the scrolling
 * list follows the same pattern by hand because it must build its content too. The slot is the
 * only memory between two builds, so the caller has to pass the same one each time. A factory that
 * answers false leaves its out argument alone, which lets a caller try one name after another.
 */
#include "game/menus/MenuElementFactories.h"

#include "engine/sprites/Drawable.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "engine/ui/DynamicDrawableMenu.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace MenuUtils {

uint32_t registeredHash(const char* name) {
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name);
    return hash;
}

namespace {

// Zero stands for no description: createButton passes it on as the hash, while createTextLabel
// picks another constructor instead.
uint32_t descriptionHash(Drawable* description) {
    return description ? registeredHash(description->getName().c_str()) : 0;
}

// Fills out with the slot's widget, made the first time by make; false for another element.
template <class Widget, class Make>
bool bindWidget(uint32_t elementNameHash, const char* elementName, Widget*& slot, GameElement*& out, Make make) {
    if (registeredHash(elementName) != elementNameHash) return false;
    // A filled slot means an earlier build made the widget. Then make is not called, so the
    // description, font and text key of this call have no effect.
    if (slot) {
        out = new DrawableMultiComponent(slot);
    } else {
        slot = make();
        out = slot;
    }
    return true;
}

} // namespace

void registerFontNames() {
    // The font constants are hashed without being registered, so their names are entered here by
    // hand.
    registerHashedName(kLightFont, "LUCKIEST_GUY_LIGHT_FONT");
    registerHashedName(kTitleFont, "LUCKIEST_GUY_TITLE_FONT");
    registerHashedName(kLargeFont, "LUCKIEST_GUY_FONT");
}

bool createTextLabelIfNamed(DynamicDrawableMenu* menu, uint32_t elementNameHash, Drawable* description,
                            const char* elementName, MyTextLabel*& slot, uint32_t fontId, const char* textKey,
                            GameElement*& out) {
    (void)menu;
    // Capturing by reference is sound because bindWidget runs the lambda, at most once, before it
    // returns.
    return bindWidget(elementNameHash, elementName, slot, out,
                      [&] { return createTextLabel(description, fontId, textKey); });
}

bool createButtonIfNamed(DynamicDrawableMenu* menu, uint32_t elementNameHash, Drawable* description,
                         const char* elementName, MyButton*& slot, uint32_t fontId, const char* textKey,
                         ButtonListener* listener, GameElement*& out, bool navigation) {
    if (!bindWidget(elementNameHash, elementName, slot, out,
                    [&] { return createButton(listener, description, fontId, textKey); }))
        return false;
    // Reached only on a name match, so the slot is filled here. Without a menu the button is still
    // made but listed nowhere.
    if (menu) menu->addButton(slot, navigation);
    return true;
}

bool createButtonListIfNamed(DynamicDrawableMenu* menu, uint32_t elementNameHash, Drawable* description,
                             const char* elementName, ButtonsScrollableMenu*& slot, GameElement*& content,
                             GameElement*& out) {
    if (registeredHash(elementName) != elementNameHash) return false;
    if (slot) {
        out = new DrawableMultiComponent(slot);
        return true;
    }
    // The element's box, read before the content's own parts are named.
    const AARectangle view = menu && menu->hasBounds() ? menu->getBounds() : AARectangle(-400.0f, -200.0f, 400.0f, 200.0f);
    // The content comes before the list because the list's constructor takes it. It is null when
    // the description or the menu is missing, and the list is then built around null.
    content = description && menu ? description->createPlayer(menu) : nullptr;
    slot = new ButtonsScrollableMenu(view, content, menu ? menu->getNavigator() : nullptr,
                                     ScrollableMenu::kAxisVertical,
                                     ScrollableMenu::kAlignCentreX | ScrollableMenu::kAlignCentreY);
    slot->setBarImages(registeredHash("scrollbar_center"), registeredHash("scrollbar_left"),
                       registeredHash("scrollbar_right"));
    out = slot;
    return true;
}

MyTextLabel* createTextLabel(Drawable* description, uint32_t fontId, const char* textKey) {
    MyTextLabel* label = description ? new MyTextLabel(descriptionHash(description), fontId, nullptr)
                                     : new MyTextLabel(fontId);
    label->setHighlight(false);
    // A null key leaves the label with the text its constructor gave it.
    if (textKey) label->setTextKey(textKey);
    return label;
}

MyButton* createButton(ButtonListener* listener, Drawable* description, uint32_t fontId, const char* textKey) {
    auto* button = new MyButton(listener, descriptionHash(description), fontId, nullptr);
    registerHashedName(MyButton::kDefaultSoundId, "buttonPushed");
    button->setSoundId(MyButton::kDefaultSoundId);
    if (textKey) button->setTextKey(textKey);
    return button;
}

} // namespace MenuUtils
