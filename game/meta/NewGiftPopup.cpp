/*
 * Shows the gift just received and lets the player wear it at once or go on. Building the layout
 * calls back into createElement, which fills the button, label and preview pointers; a layout
 * lacking one leaves it null, so they are tested before use. start then sets the texts and loads
 * the picture of the gift that SkinMgr holds at that moment. A click, or the back input that
 * execute turns into one, equips if asked, closes the popup and only then reaches the listener.
 * Whether the popup is open is read from its animation.
 */
#include "game/meta/NewGiftPopup.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/input/InputMgr.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/FrontEndPopupInput.h"
#include "game/meta/FrontEndPopupParts.h"
#include "game/meta/SkinPartPreview.h"
#include "game/playerdata/SkinMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr const char* kTitleKey = "STR_UI_NEW_ITEM_POPUP_TITLE";
constexpr const char* kNextKey = "STR_WHATSNEW_NEXTBUTTON";
constexpr const char* kEquipKey = "STR_UI_EQUIP_NOW_BUTTON";
constexpr uint32_t kAllEffects = 255;
constexpr int32_t kFitSize = 1000, kBlockSize = 120;
// The layout's element holding the popup animation.
constexpr int32_t kAnimationPart = 0;

} // namespace

NewGiftPopup::NewGiftPopup(ButtonListener* listener) : m_listener(listener) {
    buildLayout(djb2Hash(kLayout));
    for (MenuUtils::MyButton* button : {m_next, m_equip})
        if (button) button->setEffects(kAllEffects);
}

void NewGiftPopup::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (FrontEndPopups::createPreviewIfNamed(elementNameHash, m_preview, out)) return;
    // Pointers to the members, so that the loop fills m_next and m_equip themselves and not
    // copies.
    MenuUtils::MyButton** buttons[] = {&m_next, &m_equip};
    const char* buttonNames[] = {"BT Next", "BT Equip"};
    const char* buttonKeys[] = {kNextKey, kEquipKey};
    for (size_t i = 0; i < 2; ++i) {
        MenuUtils::MyButton*& slot = *buttons[i];
        // Noted before the call, which may fill the slot: the text is laid out only when the
        // button is first created, not when its name comes up again.
        const bool fresh = !slot;
        if (!MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, buttonNames[i], slot, MenuUtils::kLightFont,
                                            buttonKeys[i], this, out, true))
            continue;
        if (fresh) FrontEndPopups::layOutText(slot, *this, kFitSize, kBlockSize);
        return;
    }
    MenuUtils::MyTextLabel** labels[] = {&m_title, &m_itemName};
    const char* labelNames[] = {"title", "itemName"};
    for (size_t i = 0; i < 2; ++i) {
        MenuUtils::MyTextLabel*& slot = *labels[i];
        const bool fresh = !slot;
        if (!MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, labelNames[i], slot, MenuUtils::kLightFont,
                                               nullptr, out))
            continue;
        if (fresh) FrontEndPopups::layOutText(slot, *this, kFitSize, kBlockSize);
        return;
    }
}

void NewGiftPopup::updateFocus(bool controllerActive) {
    if (controllerActive && m_next) setFocus(m_next);
    else clearFocus();
}

void NewGiftPopup::start() {
    // Order matters below: the navigator's links are cleared after the base start, so only the
    // pair set here remains, and starting again does not add it twice.
    DynamicDrawableMenu::refreshNavigation();
    DynamicDrawableMenu::start();
    if (m_title) m_title->setTextKey(kTitleKey);
    if (m_next) m_next->setTextKey(kNextKey);
    if (m_equip) m_equip->setTextKey(kEquipKey);
    if (m_preview) {
        // The gift is looked up at each start, so one popup object can serve several gifts. The
        // part is chosen before load, which needs to know what to load.
        m_preview->showSkinPart(SkinMgr::get().getCurrentGift().m_id.value, true);
        m_preview->load();
        m_preview->start();
    }
    for (MenuUtils::MyButton* button : {m_equip, m_next})
        if (button) button->setEnabled(true);
    ButtonsNavigator* navigator = getNavigator();
    navigator->clearLinks();
    if (m_equip && m_next) navigator->addLinkPair(m_equip, NavRight, m_next);
}

GameElement* NewGiftPopup::popupAnimation() {
    GameElement* layout = getShownElement();
    return layout ? layout->getSubElement(kAnimationPart) : nullptr;
}

void NewGiftPopup::stop() {
    // A click and the owner may both ask for the stop; the second request returns here and does
    // not stop the picture and the layout again.
    if (isStopped()) return;
    if (m_preview) {
        if (GameElement* view = m_preview->getShownElement()) view->stop();
        m_preview->stop();
    }
    for (MenuUtils::MyButton* button : {m_equip, m_next})
        if (button) button->setEnabled(false);
    clearFocus();
    DynamicDrawableMenu::stop();
    if (GameElement* animation = popupAnimation()) animation->stop();
}

int32_t NewGiftPopup::execute(int64_t dt) {
    // Back goes through the same handler as a real click, so the owner hears "BT Next" in both
    // cases. A popup that is already closing takes no back input.
    if (!isStopped() && FrontEndPopups::isBackInputTaken(m_next)) handleButtonClick(m_next);
    return DynamicDrawableMenu::execute(dt);
}

bool NewGiftPopup::isStopped() {
    // Without a shown layout, or with a negative state, there is no animation to ask, and the
    // popup counts as stopped.
    if (!getShownElement() || getState() < 0) return true;
    GameElement* animation = popupAnimation();
    return !animation || animation->isStopped();
}

bool NewGiftPopup::isFinished() {
    if (!getShownElement() || getState() < 0) return true;
    GameElement* animation = popupAnimation();
    return !animation || animation->isFinished();
}

void NewGiftPopup::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    FrontEndPopups::followControllerConnection(*this, m_next, connected);
}

Button* NewGiftPopup::getDefaultButton() { return m_next; }

void NewGiftPopup::handleButtonClick(Button* button) {
    if (!button || (button != m_next && button != m_equip)) return;
    if (button == m_equip) {
        SkinMgr& skins = SkinMgr::get();
        SkinPlayerInProgress& gift = skins.getCurrentGift();
        const SkinElement element = skins.findElement(gift.m_id.value);
        // A gift that the catalogue does not know is only logged; the popup still closes and the
        // owner is still told, so the player is not stuck.
        if (element.partType == SkinElement::kNoPart) {
            printText("[skins] the weekly gift %08x is no part of the catalogue; nothing is equipped\n", gift.m_id.value);
        } else {
            skins.equipElement(element);
            // Marked only after the part has really been equipped, so an unknown gift stays
            // unmarked.
            skins.setEquippedOnce(gift.m_id.value);
        }
    }
    // Closing comes first: it disables both buttons, and the owner finds the popup already
    // stopping when it is told.
    stop();
    if (m_listener) m_listener->buttonClickFinished(button);
}
