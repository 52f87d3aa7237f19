/*
 * Builds the screen's elements from the layout and keeps a pointer to each for SecretCodeMenu to
 * use. createElement handles one named element at a time: the name's hash picks the branch, the
 * first request creates the element and gives it its look, and a later one leaves that look alone.
 * Until an element has been created its pointer is null, so getKey and getPlace can return null
 * even for a valid index. The buttons are given m_owner as their listener, which is how clicks
 * reach the menu.
 */
#include "game/meta/SecretCodeMenuDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/fonts/GameFonts.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/BGMenuWrapper.h"
#include "game/meta/RoomDigitButton.h"
#include "game/meta/RoomDigitLabel.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <string>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kLayout = djb2Hash("MENU_SecretCode");
constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kCentred = AlignCentreX | AlignMiddleY;
constexpr float kKeyTextColour[4] = {0.0f, 0.8f, 1.0f, 1.0f};

uint32_t registered(const std::string& name) {
    const uint32_t hash = djb2Hash(name.c_str());
    registerHashedName(hash, name.c_str());
    return hash;
}

// 0 stands for a description that is missing or has no name.
uint32_t descriptionHash(Drawable* description) {
    return description && !description->getName().empty() ? registered(description->getName()) : 0u;
}

// The element itself the first time (the layout owns it from then on), a wrapper around it later.
template <class Element, class Make>
void bindOnce(Element*& slot, GameElement*& out, Make make) {
    if (slot) {
        out = new DrawableMultiComponent(slot);
        return;
    }
    slot = make();
    out = slot;
}

} // namespace

SecretCodeMenuDrawable::SecretCodeMenuDrawable(ButtonListener* owner) : m_owner(owner) {
    MenuUtils::registerFontNames();
    registerHashedName(kLayout, "MENU_SecretCode");
    // The font and layout names are registered first, so that they are known when setDrawable
    // starts on the layout.
    setDrawable(kLayout);
}

SecretCodeMenuDrawable::~SecretCodeMenuDrawable() = default;

RoomDigitButton* SecretCodeMenuDrawable::getKey(int32_t k) const {
    // An index outside the keypad gives null, as does a key not yet built, so callers must test
    // the result.
    return k >= 0 && k < kKeys ? m_keys[static_cast<size_t>(k)] : nullptr;
}

RoomDigitLabel* SecretCodeMenuDrawable::getPlace(int32_t p) const {
    return p >= 0 && p < kPlaces ? m_places[static_cast<size_t>(p)] : nullptr;
}

void SecretCodeMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    const bool boxed = hasBounds();
    const AARectangle bounds = boxed ? getBounds() : AARectangle(0.0f, 0.0f, 0.0f, 0.0f);
    if (elementNameHash == registered("BG")) {
        bindOnce(m_background, out, [] { return new BGMenuWrapper(); });
        return;
    }
    // Read before the call, which fills m_home: made is true just when this request creates the
    // button, so effects and sound are set once. The branches below use it the same way.
    bool made = !m_home;
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Home", m_home, MenuUtils::kLightFont,
                                       nullptr, m_owner, out, false)) {
        if (made && m_home) {
            m_home->setEffects(kAllEffects);
            m_home->setSoundId(registered("onBackPressed"));
        }
        return;
    }
    made = !m_start;
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Start", m_start, MenuUtils::kLightFont,
                                       nullptr, m_owner, out, false)) {
        if (made && m_start) m_start->setDefaultEffects();
        return;
    }
    made = !m_delete;
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "digitButtonBack", m_delete,
                                       MenuUtils::kLightFont, nullptr, m_owner, out, false)) {
        if (made && m_delete) m_delete->setEffects(kAllEffects);
        return;
    }
    made = !m_helpText;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "HelpText", m_helpText, GameFonts::ARIAL_FONT.value,
                                          "STR_UI_SETUP_DESCRIPTION_REMINDER", out)) {
        if (made && m_helpText) {
            m_helpText->setTextLayout(WrappedPages, 46, 1136.0f, 350.0f, 0.0f, 0.0f);
            m_helpText->setTextFlags(kCentred);
        }
        return;
    }
    made = !m_pageTitle;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "pageTitle", m_pageTitle,
                                          MenuUtils::kLightFont, "STR_UI_STATUS_PARTYCODE", out)) {
        if (made && m_pageTitle) {
            // The title is fitted to the element's own bounds when it has them, else to fixed
            // measures.
            if (boxed) m_pageTitle->setTextLayoutInRect(FitBox, 85, bounds, 0.0f, 0.0f);
            else m_pageTitle->setTextLayout(FitBox, 85, 0.0f, 0.0f, 800.0f, 100.0f);
        }
        return;
    }
    // The text key given here lasts until SecretCodeMenu::setMode sets another:
    // "STR_UI_DIGITFIELD_DESC" in modes 1 to 3, "STR_UI_STATUS_PARTYCODE" in mode 4.
    made = !m_codeText;
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "Text_SecretCode", m_codeText,
                                          MenuUtils::kLightFont, "STR_UI_STATUS_SECRETCODE", out)) {
        if (made && m_codeText) {
            m_codeText->setTextLayout(Block, 90, 0.0f, 0.0f, 0.0f, 0.0f);
            m_codeText->setTextFlags(kCentred);
        }
        return;
    }
    for (int32_t p = 0; p < kPlaces; ++p) {
        // Names count from 1 and the array from 0: "Digit1Text" fills place 0.
        if (elementNameHash != registered("Digit" + std::to_string(p + 1) + "Text")) continue;
        bindOnce(m_places[static_cast<size_t>(p)], out, [&] { return new RoomDigitLabel(descriptionHash(drawable)); });
        return;
    }
    for (int32_t k = 0; k < kKeys; ++k) {
        if (elementNameHash != registered("digitButton" + std::to_string(k + 1))) continue;
        RoomDigitButton*& key = m_keys[static_cast<size_t>(k)];
        made = !key;
        // The button gets the index k, so "digitButton1" carries 0, the value SecretCodeMenu adds
        // for it.
        bindOnce(key, out, [&] { return new RoomDigitButton(m_owner, descriptionHash(drawable), k); });
        if (made) {
            key->setEffects(kAllEffects);
            key->setTextLayout(WrappedPages, 100, 0.0f, 0.0f, 0.0f, 0.0f);
            if (TextView* text = key->getTextView()) text->setColor(kKeyTextColour);
        }
        addButton(key, false);
        return;
    }
}

void SecretCodeMenuDrawable::start() {
    DynamicDrawableMenu::start();
    if (m_home) m_home->setEnabled(true);
    // Enabled whatever the state of the code; SecretCodeMenu::start applies its mode afterwards,
    // which disables Start again in modes 1 and 2.
    if (m_start) m_start->setEnabled(true);
    if (m_pageTitle) m_pageTitle->setTextKey("STR_UI_STATUS_PARTYCODE");
}

// The digit keys and the delete key are not touched.
void SecretCodeMenuDrawable::setButtonsEnabled(bool enabled) {
    if (m_home) m_home->setEnabled(enabled);
    if (m_start) m_start->setEnabled(enabled);
}
