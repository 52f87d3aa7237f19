/*
 * Shows a multiplayer notice and waits for a click on one of its two buttons. The menu owns the
 * drawable and is also its button listener, so a click inside the drawable comes back to
 * buttonClickFinished, which raises m_accepted. Since execute answers -1 on each frame, that flag
 * is how the outcome is read. Start and stop both clear it, so an answer lasts for one visit.
 */
#include "game/meta/AcceptMultiMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/text/TextView.h"
#include "game/menus/MenuElementFactories.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kLayoutHash = djb2Hash("MENU_AcceptMulti");
constexpr uint32_t kArialFont = djb2Hash("ARIAL_FONT");
constexpr uint32_t kAllEffects = 255;
constexpr float kTextOffsetX = 45.0f;

constexpr const char* kTitleKey = "STR_UI_ACCEPT_MULTI_TITLE";
constexpr const char* kDescriptionKey = "STR_UI_ACCEPT_MULTI_DESCIPTION";
constexpr const char* kAcceptKey = "STR_UI_POLICY_ACCEPTBUTTON";
constexpr const char* kRefuseKey = "STR_UI_ACCEPT_MULTI_REFUSEBUTTON";

} // namespace

// --- The drawable ---

AcceptMultiMenuDrawable::AcceptMultiMenuDrawable(ButtonListener* owner) : MenuScreenDrawable(owner) {
    registerHashedName(kLayoutHash, "MENU_AcceptMulti");
    registerHashedName(kArialFont, "ARIAL_FONT");
    MenuUtils::registerFontNames();
    // Fills the four element pointers through createElement. One stays null when the layout lacks
    // its element, hence the tests that follow.
    buildLayout(kLayoutHash);
    if (m_accept) {
        m_accept->setTextLayoutInRect(FitBox, 100, m_accept->getBoundingBox(), 0.0f, 0.0f);
        m_accept->setTextAnchor(kTextOffsetX, 0.0f);
        m_accept->setEffects(kAllEffects);
    }
    if (m_title) {
        m_title->setTextLayoutInRect(Block, 100, m_title->getBoundingBox(), 0.0f, 0.0f);
        m_title->setTextAnchor(kTextOffsetX, 0.0f);
    }
    if (m_description) {
        // The description is laid out with fixed numbers, where the title and the accept button
        // use their bounding boxes.
        m_description->setTextLayout(WrappedPages, 70, 1200.0f, 400.0f, 0.0f, 0.0f);
        m_description->setTextFlags(AlignCentreX);
    }
    // Accept on the left, refuse on its right: the only move of the navigation.
    if (m_accept && m_refuse) getNavigator()->addLinkPair(m_accept, NavRight, m_refuse);
}

// Tries all four names for each element. They differ, so one at most matches, and for an unknown
// element out stays as the caller set it.
void AcceptMultiMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    using namespace MenuUtils;
    ButtonListener* owner = getOwner();
    // The labels are text alone, without their elements' pictures.
    createTextLabelIfNamed(this, elementNameHash, nullptr, "Title_label", m_title, kTitleFont, kTitleKey, out);
    createTextLabelIfNamed(this, elementNameHash, nullptr, "Desc_label", m_description, kArialFont, kDescriptionKey, out);
    // The final true lists the button with the navigator as well, where the constructor later
    // links the pair.
    createButtonIfNamed(this, elementNameHash, drawable, "BT_Refuse", m_refuse, kLightFont, kRefuseKey, owner, out, true);
    createButtonIfNamed(this, elementNameHash, drawable, "BT_Accept", m_accept, kLightFont, kAcceptKey, owner, out, true);
}

Button* AcceptMultiMenuDrawable::getDefaultButton() { return m_accept; }

void AcceptMultiMenuDrawable::start() {
    MenuScreenDrawable::start();
    // The same keys the factories used, set again after the base start; a missing element is
    // skipped.
    if (m_accept) m_accept->setTextKey(kAcceptKey);
    if (m_refuse) m_refuse->setTextKey(kRefuseKey);
    if (m_title) m_title->setTextKey(kTitleKey);
    if (m_description) m_description->setTextKey(kDescriptionKey);
}

// --- The menu ---

AcceptMultiMenu::AcceptMultiMenu() : MetaMenu("AcceptMultiMenu") {
    // Lives to the end of the constructor, so it covers the whole building of the drawable.
    ScopedTextViewSuspension suspended;
    m_drawable = std::make_unique<AcceptMultiMenuDrawable>(this);
}

AcceptMultiMenu::~AcceptMultiMenu() {
    ScopedTextViewSuspension suspended;
    // Deleted here by hand so that it happens under the suspension. Left to the member's own
    // destructor, it would come after the suspension had ended.
    m_drawable.reset();
}

void AcceptMultiMenu::load() {
    // When beginLoad answers false the drawable is left alone; a load noted for later is made up
    // for in start.
    if (m_loadState.beginLoad()) m_drawable->load();
}

void AcceptMultiMenu::unload() {
    if (m_loadState.beginUnload()) m_drawable->unload();
}

void AcceptMultiMenu::start() {
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    m_drawable->start();
    m_accepted = false;
    // This keeps a focus that is still usable, say on refuse from the last visit, and drops the
    // focus when no controller is connected. Setting it afterwards puts it on accept in both
    // cases, so the order matters.
    m_drawable->refreshNavigation();
    if (MyButton* accept = m_drawable->getAcceptButton()) m_drawable->setFocus(accept);
    else m_drawable->clearFocus();
}

void AcceptMultiMenu::stop() {
    MetaMenu::stop();
    m_drawable->stop();
    m_accepted = false;
}

bool AcceptMultiMenu::isStopped() { return m_drawable->isStopped(); }

int32_t AcceptMultiMenu::execute(int64_t dt) {
    m_drawable->execute(dt);
    return -1;
}

void AcceptMultiMenu::paint(Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    // Takes the address of the pointer, so the paint below uses whatever graphic the redirect
    // leaves in it. The redirect must stay in scope until that paint is done.
    ScopedGraphicRedirect redirect(&graphic);
    m_drawable->paint(graphic);
}

void AcceptMultiMenu::buttonClickFinished(Button* button) {
    if (!button) return;
    // Null was turned away above, so a button missing from the layout, whose getter gives null,
    // cannot match here.
    if (button != m_drawable->getAcceptButton() && button != m_drawable->getRefuseButton()) return;
    // Stopped at the first click: a second one in the same visit finds it stopped.
    if (button->isStopped()) return;
    // Set for refuse as well as accept: it says that the notice was answered, not how.
    m_accepted = true;
    button->stopNow();
}
