/*
 * Runs the loading screen from two layouts: the main one with its overlay and a second one with
 * the quit button. start() shows the main layout and hides the quit button; execute() adds up the
 * time and brings the button in once the menu is cancellable and the delay has passed. A click or
 * the back input then sets m_quitRequested, which is a request and does not stop the menu. Title,
 * percentage and tips are passed on to the overlay, and those calls do nothing to it while the
 * layout has made none.
 */
#include "game/meta/LoadingMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ui/ButtonsNavigator.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/menus/MenuInput.h"
#include "game/meta/LoadingOverlayDrawable.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/widgets/MyButton.h"

using MenuUtils::MyButton;

namespace {

constexpr uint32_t kQuitLayout = Kesto::djb2Hash("MENU_Loading_quit_set");
constexpr int32_t kBlock = 0;
// The loading screen's menu camera: 45 degrees, its eye 1.5 up the second axis.
constexpr float kCameraFov = 45.0f;
constexpr float kCameraEyeHeight = 1.5f;

} // namespace

// --- The main layout ---

LoadingMenuDrawable::LoadingMenuDrawable(uint32_t layoutHash) { setDrawable(layoutHash); }

void LoadingMenuDrawable::createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) {
    (void)drawable;
    constexpr uint32_t kOverlay = Kesto::djb2Hash("Overlay");
    Kesto::registerHashedName(kOverlay, "Overlay");
    if (elementNameHash != kOverlay) return;
    // One overlay serves the whole layout: a repeated element gets a wrapper, so getOverlay()
    // keeps meaning the same object.
    if (m_overlay) {
        out = new Kesto::DrawableMultiComponent(m_overlay);
        return;
    }
    m_overlay = new LoadingOverlayDrawable();
    out = m_overlay;
}

void LoadingMenuDrawable::start() {
    m_running = true;
    DynamicDrawableView::start();
}

void LoadingMenuDrawable::stop() {
    m_running = false;
    Kesto::GameElement* shown = getShownElement();
    // A shown element that has already finished is not stopped again.
    if (!shown || shown->isFinished()) return;
    shown->stop();
}

bool LoadingMenuDrawable::isStopped() {
    Kesto::GameElement* shown = getShownElement();
    // The shown element decides when there is one; m_running answers only for a layout that shows
    // nothing. isFinished() follows the same rule.
    return shown ? shown->isStopped() : !m_running;
}

bool LoadingMenuDrawable::isFinished() {
    Kesto::GameElement* shown = getShownElement();
    return shown ? shown->isFinished() : !m_running;
}

// --- The quit button ---

LoadingMenuQuitDrawable::LoadingMenuQuitDrawable(Kesto::ButtonListener* owner) : MenuScreenDrawable(owner) {
    buildLayout(kQuitLayout);
}

void LoadingMenuQuitDrawable::createElement(Kesto::Drawable* drawable, uint32_t elementNameHash,
                                            Kesto::GameElement*& out) {
    // Taken before the factory can fill m_back, so the text layout below is applied when this call
    // made the button and skipped on a later match.
    const bool made = m_back != nullptr;
    if (!MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Back", m_back, MenuUtils::kLightFont,
                                        nullptr, getOwner(), out, true) ||
        made)
        return;
    // The text (none) in the box the layout gives the element, else in the button's bounds.
    m_back->setTextLayoutInRect(kBlock, 100, hasBounds() ? getBounds() : m_back->getBoundingBox(), 0.0f, 0.0f);
}

void LoadingMenuQuitDrawable::start() {
    DynamicDrawableMenu::start();
    setButtonsEnabled(true);
    m_running = true;
}

void LoadingMenuQuitDrawable::stop() {
    m_running = false;
    setButtonsEnabled(false);
    DynamicDrawableMenu::stop();
}

void LoadingMenuQuitDrawable::setButtonsEnabled(bool enabled) {
    if (m_back) m_back->setEnabled(enabled);
}

// --- The menu ---

LoadingMenu::LoadingMenu(const char* layout)
    : MetaMenu(layout),
      m_navigator(std::make_unique<Kesto::ButtonsNavigator>()),
      m_main(std::make_unique<LoadingMenuDrawable>(Kesto::HashedName(layout ? layout : "").value)) {
    m_quit = std::make_unique<LoadingMenuQuitDrawable>(this);
}

LoadingMenu::~LoadingMenu() {
    // start() registers this menu with the input manager, so a menu destroyed without stop() must
    // still be taken off its listeners.
    if (Kesto::InputMgr* input = Kesto::InputMgr::getSingleton()) input->removeListener(this);
}

void LoadingMenu::load() {
    m_main->load();
    m_quit->load();
}

void LoadingMenu::unload() {
    m_quit->unload();
    m_main->unload();
}

MenuUtils::MyButton* LoadingMenu::getQuitButton() const { return m_quit->getQuitButton(); }

void LoadingMenu::start() {
    GameElement::start();
    clearRequests();
    // Each start counts the quit delay from zero.
    m_elapsedMs = 0;
    m_main->start();
    m_quit->stop();
    // The camera looks down at the menus from half its usual height.
    if (Scene3DHost* scene = Scene3DHost::getCurrent()) scene->resetMenuCamera(kCameraFov, kCameraEyeHeight);
    setQuitFocus(Kesto::isAnyDeviceConnected());
    if (Kesto::InputMgr* input = Kesto::InputMgr::getSingleton()) {
        // Removing first keeps a second start() without a stop() between from registering the menu
        // twice.
        input->removeListener(this);
        input->addListener(this);
    }
}

void LoadingMenu::stop() {
    if (Kesto::InputMgr* input = Kesto::InputMgr::getSingleton()) input->removeListener(this);
    GameElement::stop();
    m_main->stop();
    m_quit->stop();
}

// A main layout that finished by itself counts as stopped too, even if stop() was not called.
bool LoadingMenu::isStopped() { return m_main->isStopped() || m_main->isFinished(); }

bool LoadingMenu::isFinished() { return m_main->isFinished(); }

int32_t LoadingMenu::execute(int64_t ms) {
    m_elapsedMs += ms;
    m_navigator->execute(ms);
    MyButton* back = getQuitButton();
    // The delay must be exceeded: with 3000 ms, a total of 3000 still hides the button and 3001
    // shows it. The isStopped() test keeps a button already shown from being started and added to
    // the navigator again.
    if (m_cancellable && m_elapsedMs > m_quitDelayMs && m_quit->isStopped()) {
        m_quit->start();
        if (back) m_navigator->addButton(Kesto::RoleNone, back);
    }
    // The tests before takeBackInput() matter: while the button is hidden, or once quitting is
    // requested, the back input is not asked for here.
    if (!m_quit->isStopped() && !m_quitRequested && MenuUtils::takeBackInput(back)) m_quitRequested = true;
    m_main->execute(ms);
    m_quit->execute(ms);
    return -1;
}

void LoadingMenu::paint(Kesto::Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    // The redirect gets the address of the local pointer, so both layouts paint to whatever
    // graphic it puts there; it has to live until they are done.
    ScopedGraphicRedirect redirect(&graphic);
    m_main->paint(graphic);
    m_quit->paint(graphic);
}

void LoadingMenu::buttonClickFinished(Kesto::Button* button) {
    // A hidden button (focused before it is shown) leaves nothing.
    if (!button || button != getQuitButton() || m_quit->isStopped()) return;
    // Dropping the focus and disabling the button comes with the request, so the same button is
    // not left ready for another click.
    m_navigator->setFocus(nullptr);
    m_quit->setButtonsEnabled(false);
    m_quitRequested = true;
}

void LoadingMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (connected) {
        // A newly connected device does not move an existing focus, and a disconnection clears it
        // only when no device is left.
        if (!m_navigator->getFocus()) setQuitFocus(true);
    } else if (!Kesto::isAnyDeviceConnected()) {
        setQuitFocus(false);
    }
}

void LoadingMenu::setCancellable(bool cancellable) {
    m_cancellable = cancellable;
    // Allowing the quit does not show the button: execute() does that after the delay, or on its
    // next step if the delay has already passed. Forbidding it hides the button at once.
    if (cancellable) m_quit->setButtonsEnabled(true);
    else m_quit->stop();
}

void LoadingMenu::setQuitFocus(bool focus) { m_navigator->setFocus(focus ? getQuitButton() : nullptr); }

LoadingOverlayDrawable* LoadingMenu::getOverlay() const { return m_main->getOverlay(); }

void LoadingMenu::restartOverlay() {
    if (LoadingOverlayDrawable* overlay = getOverlay()) {
        // Stopping first makes an overlay that is still running begin again, where startOverlay()
        // starts it without a stop.
        overlay->stop();
        overlay->start();
    }
}

void LoadingMenu::startOverlay() {
    if (LoadingOverlayDrawable* overlay = getOverlay()) overlay->start();
}

bool LoadingMenu::isOverlayStopped() const {
    LoadingOverlayDrawable* overlay = getOverlay();
    // Without an overlay the answer is false, so it cannot be read as "nothing is showing".
    return overlay && overlay->isStopped();
}

void LoadingMenu::hidePercentage() {
    if (LoadingOverlayDrawable* overlay = getOverlay()) overlay->hidePercentage();
}

void LoadingMenu::setTitleKey(const char* key) {
    // The key is remembered even when there is no overlay to show it, with null kept as an empty
    // string.
    m_titleKey = key ? key : "";
    if (LoadingOverlayDrawable* overlay = getOverlay()) overlay->setTitleKey(key);
}

void LoadingMenu::setPercentage(uint32_t thousandths) {
    if (LoadingOverlayDrawable* overlay = getOverlay()) overlay->setPercentage(thousandths);
}

void LoadingMenu::updateTips(int64_t ms) {
    // A negative time becomes 0 before the cast, since -1 would turn into 4294967295 ms as an
    // unsigned value.
    if (LoadingOverlayDrawable* overlay = getOverlay()) overlay->updateTips(static_cast<uint32_t>(ms < 0 ? 0 : ms));
}
