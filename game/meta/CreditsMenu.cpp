/*
 * Runs the credits screen: a drawable holds the two buttons, a scroller moves the lines, and a set
 * of style views paints them. Each frame execute runs the drawable, checks the back input and
 * advances the scroller, and paint then draws the layout with the lines over it. Button callbacks
 * only change flags: m_fastForward is handed to the scroller at the next execute, and m_finished
 * reports that the player wants to leave. Between start and stop the menu is also registered with
 * the input manager, so that the focus follows controllers being connected and lost.
 */
#include "game/meta/CreditsMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/text/TextView.h"
#include "game/menus/MenuElementFactories.h"
#include "game/menus/MenuInput.h"
#include "game/meta/CreditsLines.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/widgets/MyButton.h"

using namespace Kesto;
using MenuUtils::MyButton;

namespace {

constexpr uint32_t kLayoutHash = djb2Hash("MENU_Credits_set");
constexpr uint32_t kArrowSound = djb2Hash("arrowPushed");
constexpr uint32_t kAllEffects = 255;

} // namespace

// --- The drawable ---

CreditsMenuDrawable::CreditsMenuDrawable(ButtonListener* owner) : MenuScreenDrawable(owner) {
    // The hashes are compile-time constants and carry no text, so the names are registered before
    // the layout is built from its hash.
    registerHashedName(kLayoutHash, "MENU_Credits_set");
    registerHashedName(kArrowSound, "arrowPushed");
    MenuUtils::registerFontNames();
    // The button members are null until createElement fills them for this layout, so everything
    // below depends on this call. They stay null if the layout lacks the name, hence the checks.
    buildLayout(kLayoutHash);
    setUpBackButton(m_back);
    if (m_fastForward) {
        m_fastForward->setEffects(kAllEffects);
        m_fastForward->setSoundId(kArrowSound);
    }
    if (m_back && m_fastForward) getNavigator()->addLinkPair(m_back, NavRight, m_fastForward);
}

void CreditsMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    using namespace MenuUtils;
    // Both buttons report to the owner, the menu, which tells them apart by comparing pointers.
    createButtonIfNamed(this, elementNameHash, drawable, "BT Back", m_back, kLightFont, nullptr, getOwner(), out, true);
    createButtonIfNamed(this, elementNameHash, drawable, "BT FastForward", m_fastForward, kLightFont, nullptr,
                        getOwner(), out, true);
}

Button* CreditsMenuDrawable::getDefaultButton() { return m_fastForward; }

Button* CreditsMenuDrawable::getBackButton() { return m_back; }

// --- The menu ---

CreditsMenu::CreditsMenu()
    : MetaMenu("CreditsMenu"),
      m_scroller(CreditsLines::creditsParams(), CreditsLines::creditsStyles(), CreditsLines::kCreditsStyleCount,
                 CreditsLines::creditsLines(), CreditsLines::kCreditsLineCount) {
    // Lives to the end of the constructor, so the drawable and the views are both created under
    // it.
    ScopedTextViewSuspension suspended;
    m_drawable = std::make_unique<CreditsMenuDrawable>(this);
    m_views = std::make_unique<CreditsStyleViews>(CreditsLines::creditsStyles(), CreditsLines::kCreditsStyleCount);
}

CreditsMenu::~CreditsMenu() {
    // The input manager holds a plain pointer to this menu, so it is taken back before anything is
    // destroyed.
    removeControllerListener();
    ScopedTextViewSuspension suspended;
    // Reset by hand while the suspension is alive; left to the member destructors, both would go
    // after it had ended.
    m_views.reset();
    m_drawable.reset();
}

void CreditsMenu::removeControllerListener() {
    // The input manager may be absent, in which case there is nothing to leave.
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
}

void CreditsMenu::load() {
    if (!m_loadState.beginLoad()) return;
    m_drawable->load();
    m_views->load();
}

void CreditsMenu::unload() {
    if (!m_loadState.beginUnload()) return;
    m_drawable->unload();
    m_views->unload();
}

void CreditsMenu::start() {
    // A load that was put off is made up for here, before the drawable and the views are started.
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    m_drawable->start();
    m_views->start();
    setUpInformationScreenCamera();
    m_finished = false;
    m_scroller.reset(informationScreenHeight());
    m_fastForward = false;
    if (isAnyDeviceConnected()) m_drawable->setFocus(m_drawable->getFastForward());
    else m_drawable->clearFocus();
    if (InputMgr* input = InputMgr::getSingleton()) {
        // Removing first keeps the menu from being registered twice when start runs again without
        // a stop.
        input->removeListener(this);
        input->addListener(this);
    }
}

void CreditsMenu::stop() {
    removeControllerListener();
    MetaMenu::stop();
    m_drawable->stop();
    m_views->stop();
    // A button still held when the screen closes must not leave the next visit scrolling fast.
    m_fastForward = false;
}

// Only the drawable decides; the line views are not asked.
bool CreditsMenu::isStopped() { return m_drawable->isStopped(); }

int32_t CreditsMenu::execute(int64_t dt) {
    m_drawable->execute(dt);
    MyButton* back = m_drawable->getBack();
    // The stopped check comes first, so a stopped screen does not take the back input at all.
    if (!m_drawable->isStopped() && MenuUtils::takeBackInput(back)) {
        m_finished = true;
        m_drawable->clearFocus();
    }
    // Runs even after m_finished is set, so the lines keep moving while the screen closes.
    m_scroller.update(dt, m_fastForward);
    return -1;
}

void CreditsMenu::paint(Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    // Receives the address of the local pointer and can therefore replace it; the painting below
    // has to use graphic as it stands after this line.
    ScopedGraphicRedirect redirect(&graphic);
    m_drawable->paint(graphic);
    // The menus paint from the centre of the screen; the lines are placed from its top left.
    const float width = informationScreenWidth(), height = informationScreenHeight();
    graphic->pushState();
    // On a 1920 by 1080 screen this moves the origin by -960 and -540. The surrounding push and
    // pop keep the shift from reaching later painting.
    graphic->translate(-0.5f * width, -0.5f * height, 0.0f);
    // Set only around the scroller's paint, so the views keep no pointer to a graphic after the
    // frame.
    m_views->setGraphic(graphic);
    m_scroller.paint(width, height, m_painter ? *m_painter : *m_views);
    m_views->setGraphic(nullptr);
    graphic->popState();
}

void CreditsMenu::buttonClickFinished(Button* button) {
    // Clicks of the fast-forward button end here, as its work is done by the press and release
    // callbacks.
    if (!button || button != m_drawable->getBack()) return;
    // Stopped at the first click: a second one in the same visit finds it stopped.
    if (button->isStopped()) return;
    m_finished = true;
    // Makes isStopped true, which is what turns a second click away above.
    button->stopNow();
}

// A confirm held on the focused button ends in a click rather than a release.
void CreditsMenu::buttonClicked(Button* button) {
    if (button && button == m_drawable->getFastForward()) m_fastForward = false;
}

void CreditsMenu::buttonPressed(Button* button) {
    // The null check matters: without it a null button would match a fast-forward button the
    // layout did not provide. The flag holds until a release, a click, or the screen's start or
    // stop.
    if (button && button == m_drawable->getFastForward()) m_fastForward = true;
}

void CreditsMenu::buttonReleased(Button* button) {
    if (button && button == m_drawable->getFastForward()) m_fastForward = false;
}

void CreditsMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (connected) {
        // A focus already set is kept, so plugging in a second pad does not pull the player off
        // the back button.
        if (!m_drawable->getNavigator()->getFocus()) m_drawable->setFocus(m_drawable->getFastForward());
    } else if (!isAnyDeviceConnected()) {
        m_drawable->clearFocus();
    }
}
