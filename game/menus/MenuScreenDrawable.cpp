/*
 * Builds a menu screen from a named layout and keeps the controller focus on a usable button. A
 * derived constructor calls buildLayout, which creates the elements, and then hands them to the
 * set-up helpers; these accept null, since a layout may lack an element. Starting enables the
 * buttons first, then starts the layout, and settles the focus last.
 */
#include "game/menus/MenuScreenDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/text/TextView.h"
#include "game/menus/MenuElementFactories.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kCentred = 4 | 8;
constexpr int32_t kBlock = 0, kFitBox = 2;

constexpr uint32_t kBackSound = djb2Hash("onBackPressed");

} // namespace

MenuScreenDrawable::MenuScreenDrawable(ButtonListener* owner) : m_owner(owner) {}

// Must be called from the derived constructor: while this base class is being constructed, a
// virtual call to createElement would not reach the derived override.
bool MenuScreenDrawable::buildLayout(uint32_t layoutHash) {
    m_layoutHash = layoutHash;
    setDrawable(layoutHash);
    if (hasLayout()) return true;
    const char* name = lookupHashedName(layoutHash);
    // An empty name is printed as "?", so the hash is then the only clue to the layout.
    printText("[menus] the drawable repository has no layout \"%s\" (%08x); the screen stays empty\n",
              *name ? name : "?", layoutHash);
    return false;
}

void MenuScreenDrawable::start() {
    setButtonsEnabled(true);
    DynamicDrawableMenu::start();
    refreshNavigation();
}

void MenuScreenDrawable::refreshNavigation() {
    // The base call goes first because it updates the navigation state tested below.
    DynamicDrawableMenu::refreshNavigation();
    if (!isNavigationActive()) {
        clearFocus();
        return;
    }
    // A usable focused button keeps the focus, so a refresh does not move the player's selection.
    // Without a default button nothing is focused here.
    if (!isFocusedButtonUsable())
        if (Button* button = getDefaultButton()) setFocus(button);
}

void MenuScreenDrawable::setUpMainButton(MyButton* button) {
    if (!button) return;
    button->setTextLayoutInRect(kFitBox, 100, button->getBoundingBox(), 500.0f, 500.0f);
    button->setTextFlags(kCentred);
    button->setTextAnchor(50.0f, 0.0f);
    button->setEffects(kAllEffects);
}

void MenuScreenDrawable::setUpBackButton(MyButton* button) {
    if (!button) return;
    button->setTextLayoutInRect(kBlock, 100, button->getBoundingBox(), 0.0f, 0.0f);
    button->setEffects(kAllEffects);
    button->setTextAnchor(50.0f, 0.0f);
    registerHashedName(kBackSound, "onBackPressed");
    // Replaces the "buttonPushed" sound that createButton gives each new button.
    button->setSoundId(kBackSound);
}

void MenuScreenDrawable::setUpTitle(MyTextLabel* label) {
    if (!label) return;
    // A label without a text view skips the font but still gets its layout.
    if (TextView* text = label->getTextView()) text->setFont(MenuUtils::kTitleFont);
    label->setTextLayoutInRect(kBlock, 95, label->getBoundingBox(), 0.0f, 0.0f);
}

void MenuScreenDrawable::setUpButton(MyButton* button) {
    if (button) button->setEffects(kAllEffects);
}
