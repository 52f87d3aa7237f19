/*
 * Shows a message with one accept button and tells the handler when it is accepted. Texts take one
 * of two paths: setTexts only stores keys for start to show, while applyTexts writes to the labels
 * and leaves the stored keys alone. A click and the pad's back button both lead to accept, which
 * does nothing once the popup is stopped.
 */
#include "game/menus/GCErrorPopup.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/input/InputMgr.h"
#include "game/menus/MenuElementFactories.h"
#include "game/menus/MenuInput.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr uint32_t kArialFont = djb2Hash("ARIAL_FONT");
constexpr const char* kAcceptKey = "STR_UI_POLICY_ACCEPTBUTTON";
constexpr int32_t kPaged = 1, kFitBox = 2;

} // namespace

GCErrorPopup::GCErrorPopup(GCPopupHandler* handler, uint32_t layoutHash) : m_handler(handler) {
    if (!handler) printText("[menus] an error popup was made without a handler; its answer reaches nobody\n");
    registerHashedName(kArialFont, "ARIAL_FONT");
    buildLayout(layoutHash);
    // Element pointers are null until createElement has run, so the text layouts are set after
    // buildLayout, each only if the layout has that element.
    if (m_accept) {
        m_accept->setEffects(255);
        m_accept->setTextLayout(kFitBox, 120, 0.0f, 0.0f, 50.0f, 0.0f);
    }
    if (m_title) m_title->setTextLayout(kFitBox, 85, 0.0f, 0.0f, 1100.0f, 150.0f);
    if (m_description) m_description->setTextLayout(kPaged, 46, 0.0f, 0.0f, 1100.0f, 350.0f);
}

void GCErrorPopup::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "title", m_title, MenuUtils::kLightFont,
                                      kDefaultTitle, out);
    MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "desc", m_description, kArialFont,
                                      kDefaultDescription, out);
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Yes", m_accept, MenuUtils::kLightFont,
                                   kAcceptKey, this, out, true);
}

// Labels already on screen do not change here. A null key is stored as an empty string and still
// counts as given, so the next start shows it in place of the default.
void GCErrorPopup::setTexts(const char* titleKey, const char* descriptionKey) {
    m_titleKey = titleKey ? titleKey : "";
    m_descriptionKey = descriptionKey ? descriptionKey : "";
    m_textsPending = 1;
}

// Lasts until the next start, which sets both labels again from the pending or the default keys.
void GCErrorPopup::applyTexts(const char* titleKey, const char* descriptionKey) {
    if (m_title) m_title->setTextKey(titleKey);
    if (m_description) m_description->setTextKey(descriptionKey);
}

void GCErrorPopup::applyDefaultTexts() { applyTexts(kDefaultTitle, kDefaultDescription); }

void GCErrorPopup::start() {
    DynamicDrawableMenu::start();
    if (m_textsPending) {
        applyTexts(m_titleKey.c_str(), m_descriptionKey.c_str());
        // Clearing the flag makes the texts last for one start: after setTexts("A", "B") the first
        // start shows A and B, the second the defaults. The stored keys stay but are not read
        // again until setTexts sets the flag.
        m_textsPending = 0;
    } else {
        applyDefaultTexts();
    }
    DynamicDrawableMenu::refreshNavigation();
    if (m_accept) {
        setFocus(m_accept);
        m_accept->setTextKey(kAcceptKey);
    }
}

Button* GCErrorPopup::getDefaultButton() { return m_accept; }

int32_t GCErrorPopup::execute(int64_t dt) {
    if (isFinished()) return 0;
    // A disabled or absent accept button blocks the pad's button as well.
    if (!isStopped() && m_accept && m_accept->isEnabled() && isButtonJustReleasedOnAnyDevice(MenuUtils::kPadBack))
        accept();
    return DynamicDrawableMenu::execute(dt);
}

void GCErrorPopup::handleButtonClick(Button* button) {
    if (button && button == m_accept) accept();
}

void GCErrorPopup::accept() {
    // Accepted once per opening: a click or a B release during the closing is not heard.
    if (isStopped()) return;
    // The handler is called before stop, so during onAccepted this call has not yet begun the
    // closing.
    if (m_handler) m_handler->onAccepted();
    stop();
}
