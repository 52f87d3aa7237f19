/*
 * Shows the terms screen and records the player's acceptance. PrivacyMenuDrawable builds the
 * layout, creates its labels and buttons by name and links them for controller navigation;
 * PrivacyMenu owns it and is the listener of its buttons. A click comes back through
 * buttonClickFinished, which either saves the acceptance and raises m_accepted or opens a link.
 * Between start and stop the menu also listens for controllers, so that a button has the focus
 * only while a device is connected.
 */
#include "game/meta/PrivacyMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/MenuUtils.h"
#include "game/playerdata/SaveGame.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "game/world/GameParams.h"

#include <string>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kLayoutHash = djb2Hash("MENU_Privacy");
constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kCentred = AlignCentreX | AlignMiddleY;
constexpr float kTextOffsetX = 45.0f;

// A link button's text: fitted into its own bounds, moved right by the text offset.
void layOutButton(MyButton* button) {
    if (!button) return;
    button->setTextLayoutInRect(FitBox, 100, button->getBoundingBox(), 0.0f, 0.0f);
    button->setTextAnchor(kTextOffsetX, 0.0f);
    button->setEffects(kAllEffects);
}

void showButton(MyButton* button, bool shown) {
    if (!button) return;
    // Both are switched together, so that a hidden link button is not left enabled.
    button->setVisible(shown);
    button->setEnabled(shown);
}

} // namespace

// --- The drawable ---

PrivacyMenuDrawable::PrivacyMenuDrawable(ButtonListener* owner) : MenuScreenDrawable(owner) {
    registerHashedName(kLayoutHash, "MENU_Privacy");
    MenuUtils::registerFontNames();
    buildLayout(kLayoutHash);
    // The members are filled by createElement while the layout is built. An element the layout
    // lacks leaves its member null, hence the tests here and in start.
    if (m_title) {
        m_title->setTextLayoutInRect(Block, 100, m_title->getBoundingBox(), 0.0f, 0.0f);
        m_title->setTextAnchor(kTextOffsetX, 0.0f);
    }
    if (m_description) {
        m_description->setTextLayout(WrappedAligned, 70, 1000.0f, 400.0f, 0.0f, 0.0f);
        m_description->setTextFlags(kCentred);
    }
    layOutButton(m_accept);
    layOutButton(m_privacyButton);
    layOutButton(m_termsButton);
    if (m_privacyLabel) m_privacyLabel->setTextLayout(Block, 70, 1500.0f, 50.0f, 0.0f, 0.0f);
    if (m_termsLabel) m_termsLabel->setTextLayout(Block, 70, 1500.0f, 50.0f, 0.0f, 0.0f);

    // The two link buttons side by side, terms on the left, above the accept button.
    ButtonsNavigator* navigator = getNavigator();
    if (m_termsButton && m_privacyButton) navigator->addLinkPair(m_termsButton, NavRight, m_privacyButton);
    if (m_accept && m_termsButton) navigator->addLinkPair(m_accept, NavUp, m_termsButton);
    // A single link rather than a pair, because up from the accept button already leads to the
    // terms button.
    if (m_privacyButton && m_accept) navigator->addLink(m_privacyButton, NavDown, m_accept);
}

void PrivacyMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    using namespace MenuUtils;
    // Every factory is tried in turn without an early return: each acts only on its own name and
    // the names differ, so at most one of them sets out.
    ButtonListener* owner = getOwner();
    // The labels are text alone, without their elements' pictures.
    createTextLabelIfNamed(this, elementNameHash, nullptr, "Title_label", m_title, kTitleFont, "STR_UI_POLICY_TITLE",
                           out);
    createTextLabelIfNamed(this, elementNameHash, nullptr, "Desc_label", m_description, kLargeFont,
                           "STR_UI_POLICY_DESCIPTION", out);
    createButtonIfNamed(this, elementNameHash, drawable, "BT_Accept", m_accept, kLightFont,
                        "STR_UI_POLICY_ACCEPTBUTTON", owner, out, true);
    createButtonIfNamed(this, elementNameHash, drawable, "BT Privacy", m_privacyButton, kLightFont,
                        "STR_UI_OPTIONS_PRIVACY", owner, out, true);
    createButtonIfNamed(this, elementNameHash, drawable, "BT Terms", m_termsButton, kLightFont, "STR_UI_OPTIONS_TERMS",
                        owner, out, true);
    // The two link labels get no text key, since start composes their text from a caption and the
    // link itself.
    createTextLabelIfNamed(this, elementNameHash, nullptr, "LBL Privacy", m_privacyLabel, kLargeFont, nullptr, out);
    createTextLabelIfNamed(this, elementNameHash, nullptr, "LBL Terms", m_termsLabel, kLargeFont, nullptr, out);
}

Button* PrivacyMenuDrawable::getDefaultButton() { return m_accept; }

void PrivacyMenuDrawable::start() {
    MenuScreenDrawable::start();
    // These keys repeat the ones given in createElement, so a changed key has to be changed in
    // both places.
    if (m_accept) m_accept->setTextKey("STR_UI_POLICY_ACCEPTBUTTON");
    if (m_termsButton) m_termsButton->setTextKey("STR_UI_OPTIONS_TERMS");
    if (m_title) m_title->setTextKey("STR_UI_POLICY_TITLE");
    if (m_description) m_description->setTextKey("STR_UI_POLICY_DESCIPTION");
    if (m_privacyButton) m_privacyButton->setTextKey("STR_UI_OPTIONS_PRIVACY");
    if (m_privacyLabel) m_privacyLabel->setTextString(MenuUtils::getLinkLine("STR_UI_OPTIONS_PRIVACY", MenuUtils::getPrivacyLink()));
    if (m_termsLabel) m_termsLabel->setTextString(MenuUtils::getLinkLine("STR_UI_OPTIONS_TERMS", MenuUtils::getTermsLink()));
    // One value drives both groups, so the link buttons and the text labels are never shown
    // together.
    const bool buttons = Config::alwaysEnabled();
    if (m_privacyLabel) m_privacyLabel->setVisible(!buttons);
    if (m_termsLabel) m_termsLabel->setVisible(!buttons);
    showButton(m_privacyButton, buttons);
    showButton(m_termsButton, buttons);
    // Comes last because the link buttons have just been enabled or disabled, and the navigation
    // has to match the result.
    refreshNavigation();
}

// --- The menu ---

PrivacyMenu::PrivacyMenu() : MetaMenu("PrivacyMenu") {
    // Both members are inherited, so they are set in the body and not in the initialiser list.
    m_accepted = false;
    m_nextOnlineMode = -1;
    m_drawable = std::make_unique<PrivacyMenuDrawable>(this);
}

PrivacyMenu::~PrivacyMenu() {
    // The listener goes first, so that no controller event can reach the menu once its drawable is
    // gone.
    removeControllerListener();
    m_drawable.reset();
}

void PrivacyMenu::removeControllerListener() {
    // Runs from start, stop and the destructor, so the menu may not be registered at this point;
    // the input manager itself may be absent too.
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
}

void PrivacyMenu::load() {
    if (m_loadState.beginLoad()) m_drawable->load();
}

void PrivacyMenu::unload() {
    if (m_loadState.beginUnload()) m_drawable->unload();
}

void PrivacyMenu::start() {
    // A load that was put off earlier is made up for here, before the drawable is started.
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    m_drawable->start();
    m_accepted = false;
    if (InputMgr* input = InputMgr::getSingleton()) {
        // Removing first keeps a single registration when start is called twice without a stop
        // between.
        input->removeListener(this);
        input->addListener(this);
    }
    // Without a connected device no button is highlighted; onControllerConnection sets the focus
    // if one arrives later.
    if (isAnyDeviceConnected()) m_drawable->setFocus(m_drawable->getAcceptButton());
    else m_drawable->clearFocus();
}

void PrivacyMenu::stop() {
    removeControllerListener();
    MetaMenu::stop();
    m_drawable->stop();
    // The acceptance does not outlast the screen, so m_accepted has to be read before stop is
    // called.
    m_accepted = false;
}

bool PrivacyMenu::isStopped() { return m_drawable->isStopped(); }

int32_t PrivacyMenu::execute(int64_t dt) {
    m_drawable->execute(dt);
    return -1;
}

void PrivacyMenu::paint(Graphic* graphic) {
    // Takes the address of the pointer and may swap it, so it must stand before paint, which then
    // draws to whatever graphic is set. The redirect ends with the scope.
    ScopedGraphicRedirect redirect(&graphic);
    m_drawable->paint(graphic);
}

void PrivacyMenu::openLink(const char* link) {
    // A refused address or a viewer that does not start is logged; the screen stays as it is.
    MenuUtils::openWebLink(link);
}

void PrivacyMenu::buttonClickFinished(Button* button) {
    // The getters return null for an element the layout lacks. Without this test a null button
    // would equal a missing accept button and count as acceptance.
    if (!button) return;
    if (button == m_drawable->getAcceptButton()) {
        // Stopped at the first click: a confirm on the still-focused button is not a second one.
        if (button->isStopped()) return;
        m_accepted = true;
        SaveGame& save = SaveGame::get();
        // Set before the save below, which would otherwise write the progression without the
        // acceptance.
        save.getProgression().m_hasAcceptedTerms = true;
        save.saveProgressionData(true);
        // Puts the button into the state that the test above looks for, so a further click does
        // not save again.
        button->stopNow();
    } else if (button == m_drawable->getTermsButton()) {
        openLink(MenuUtils::getTermsLink());
    } else if (button == m_drawable->getPrivacyButton()) {
        openLink(MenuUtils::getPrivacyLink());
    }
}

void PrivacyMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (connected) {
        // A focus that is already set stays where it is, so connecting a second controller does
        // not move the selection.
        if (!m_drawable->getNavigator()->getFocus()) m_drawable->setFocus(m_drawable->getAcceptButton());
    } else if (!isAnyDeviceConnected()) {
        m_drawable->clearFocus();
    }
}
