/*
 * Greets the player in a new gift week and moves the skin manager's gift records on by one week.
 * start notes in m_giftToClaim whether the outgoing gift was won but left unclaimed, fills the
 * texts and the preview from it, and only then lets closeWeek change and save the records.
 * handleButtonClick uses m_page and that flag to turn to the gift page or to close and tell the
 * owner. The back input goes through the same handler, so both ways of answering act alike.
 */
#include "game/meta/NewWeekPopup.h"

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

constexpr const char* kTitleKey = "STR_UI_NEW_WEEK_POPUP_TITLE";
constexpr const char* kTextKey = "STR_UI_NEW_WEEK_POPUP_DESCRIPTION";
constexpr const char* kYesKey = "STR_WHATSNEW_ACCEPTBUTTON";
constexpr const char* kGiftTitleKey = "STR_UI_NEW_ITEM_POPUP_TITLE";
constexpr const char* kGiftTextKey = "STR_UI_NEW_ITEM_POPUP_DESCRIPTION";
constexpr const char* kClaimKey = "STR_UI_CLAIM_BUTTON";
constexpr uint32_t kAllEffects = 255;
constexpr int32_t kGiftPage = 1;
// The layout's element whose parts follow the page.
constexpr int32_t kPagesPart = 1;

} // namespace

NewWeekPopup::NewWeekPopup(ButtonListener* listener) : m_listener(listener) {
    buildLayout(djb2Hash(kLayout));
    if (m_yes) m_yes->setEffects(kAllEffects);
}

void NewWeekPopup::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (FrontEndPopups::createPreviewIfNamed(elementNameHash, m_preview, out)) return;
    // Taken before the call that may fill m_yes, so the text is laid out only for a newly made
    // button.
    const bool freshYes = !m_yes;
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Yes", m_yes, MenuUtils::kLightFont, kYesKey,
                                       this, out, true)) {
        if (freshYes) FrontEndPopups::layOutText(m_yes, *this, 120, 120);
        return;
    }
    struct Label {
        const char* name;
        MenuUtils::MyTextLabel** slot;
        uint32_t font;
        int32_t fitSize, blockSize, mode;
    };
    // The last number of a row is the text mode. Rows with 2 keep what layOutText gave them; only
    // "text", with 6, goes on to be laid out in the popup's bounds.
    const Label labels[] = {{"title", &m_title, MenuUtils::kLightFont, 120, 120, 2},
                            {"text", &m_text, MenuUtils::kLargeFont, 125, 125, 6},
                            {"itemName", &m_itemName, MenuUtils::kLightFont, 1000, 125, 2}};
    for (const Label& label : labels) {
        const bool fresh = !*label.slot;
        if (!MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, label.name, *label.slot, label.font, nullptr, out))
            continue;
        if (!fresh) return;
        FrontEndPopups::layOutText(*label.slot, *this, label.fitSize, label.blockSize);
        // The greeting wraps and shrinks to its box.
        if (label.mode != 2 && hasBounds()) (*label.slot)->setTextLayoutInRect(label.mode, label.fitSize, getBounds(), 0.0f, 0.0f);
        return;
    }
}

void NewWeekPopup::loadPopup() {
    load();
    // Follows only calls made through this pair: a direct load or unload leaves the flag as it
    // was.
    m_loaded = true;
}

void NewWeekPopup::unloadPopup() {
    unload();
    m_loaded = false;
}

void NewWeekPopup::updateFocus(bool controllerActive) {
    if (controllerActive && m_yes) setFocus(m_yes);
    else clearFocus();
    getNavigator()->clearLinks();
}

void NewWeekPopup::start() {
    // The week is closed once per opening: drawing again would skip a week's gift.
    if (!isStopped()) return;
    DynamicDrawableMenu::refreshNavigation();
    DynamicDrawableMenu::start();
    m_page = 1;
    // Set again at each opening, because the gift page of an earlier one replaced all three texts.
    if (m_title) m_title->setTextKey(kTitleKey);
    if (m_text) m_text->setTextKey(kTextKey);
    if (m_yes) m_yes->setTextKey(kYesKey);
    const SkinPlayerInProgress& gift = SkinMgr::get().getCurrentGift();
    // Needs exactly kGamesToUnlock won games and a claim time of 0, which stands for unclaimed. A
    // gift one game short, or one already claimed, leaves the popup with a single page.
    m_giftToClaim = gift.m_progression == SkinMgr::kGamesToUnlock && gift.m_timestampClaimedUTC == 0;
    if (m_giftToClaim) {
        if (m_itemName) m_itemName->setTextKey(makeSkinNameKey(gift.m_id.value).c_str());
        if (m_preview) {
            // Prepared while the greeting is still up, since turning the page changes only the
            // state and the texts.
            m_preview->showSkinPart(gift.m_id.value, true);
            m_preview->load();
            m_preview->start();
        }
    } else if (m_itemName) {
        // Removes the name that an earlier opening may have left in the label.
        m_itemName->setText("");
    }
    // Comes last because the tests and texts above need the outgoing gift, which this call
    // archives before it draws another.
    closeWeek();
}

// The current gift is archived before the next one is drawn, and the claim follows on the flag
// that start worked out beforehand. Saving last puts all these changes into one write.
void NewWeekPopup::closeWeek() {
    SkinMgr& skins = SkinMgr::get();
    skins.archiveCurrentGift();
    skins.pickNextWeeklyGift(false);
    if (m_giftToClaim) skins.claimWeeklyGift();
    // A failed write keeps the records as drawn; the next save writes them.
    if (!skins.save()) printText("[skins] the new week's gifts could not be saved; they are kept until the next save\n");
}

void NewWeekPopup::stop() {
    if (m_page == 2 && m_preview) {
        if (GameElement* view = m_preview->getShownElement()) view->stop();
        m_preview->stop();
    }
    if (!isStopped()) {
        clearFocus();
        DynamicDrawableMenu::stop();
    }
    // Reset even when the popup was already stopped, and only here at the end, because the test on
    // m_page above needs the page being closed.
    m_page = 1;
    m_giftToClaim = false;
}

int32_t NewWeekPopup::execute(int64_t dt) {
    if (isFinished()) return 0;
    // Enabled again on each call until the popup is finished, so disabling the button from outside
    // lasts only until the next execute.
    if (m_yes && !m_yes->isEnabled()) m_yes->setEnabled(true);
    // Passing m_yes meets the handler's own test. If the layout has no such button, the handler
    // gets null and returns.
    if (!isStopped() && FrontEndPopups::isBackInputTaken(m_yes)) handleButtonClick(m_yes);
    return DynamicDrawableMenu::execute(dt);
}

bool NewWeekPopup::isStopped() { return FrontEndPopups::isPageStopped(*this, kPagesPart, false); }

bool NewWeekPopup::isFinished() { return FrontEndPopups::isPageStopped(*this, kPagesPart, true); }

void NewWeekPopup::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    FrontEndPopups::followControllerConnection(*this, m_yes, connected);
}

Button* NewWeekPopup::getDefaultButton() { return m_yes; }

void NewWeekPopup::handleButtonClick(Button* button) {
    if (!button || button != m_yes) return;
    // Only the first click of an opening with a gift gets in here. The gift was already claimed in
    // closeWeek, so the claim button on the second page merely closes the popup.
    if (m_page == 1 && m_giftToClaim) {
        m_page = 2;
        setState(kGiftPage);
        if (m_title) m_title->setTextKey(kGiftTitleKey);
        if (m_text) m_text->setTextKey(kGiftTextKey);
        if (m_yes) m_yes->setTextKey(kClaimKey);
        m_giftToClaim = false;
        return;
    }
    stop();
    if (m_listener) m_listener->buttonClickFinished(button);
}
