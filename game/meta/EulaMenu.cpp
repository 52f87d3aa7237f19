/*
 * Runs the agreement screen by joining a layout with one working button to a CreditsScroller and
 * its views. load() creates the drawable and the views, start() rewinds the scroller and registers
 * for controller events, and execute() and paint() then advance and draw the lines frame by frame.
 * A finished click on the back button sets m_finished. The scroller lives as long as the menu,
 * while the drawable and views exist only between load and unload, hence the null checks.
 */
#include "game/meta/EulaMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/text/TextView.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/CreditsLines.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/widgets/MyButton.h"

using namespace Kesto;
using MenuUtils::MyButton;

namespace {

constexpr uint32_t kLayoutHash = djb2Hash("MENU_Credits_set");
constexpr uint32_t kFastForwardHash = djb2Hash("BT FastForward");
constexpr uint32_t kBackSound = djb2Hash("onBackPressed");
constexpr uint32_t kAllEffects = 255;
constexpr uint8_t kStateDefault = 255;

} // namespace

// --- The drawable ---

EulaMenuDrawable::EulaMenuDrawable(ButtonListener* owner) : MenuScreenDrawable(owner) {
    registerHashedName(kLayoutHash, "MENU_Credits_set");
    registerHashedName(kBackSound, "onBackPressed");
    MenuUtils::registerFontNames();
    // Called from this constructor's body, where the createElement() override is in effect and
    // m_back has had its null initialiser. The button may still be missing afterwards, so it is
    // checked before use.
    buildLayout(kLayoutHash);
    if (m_back) {
        m_back->setTextLayoutInRect(Block, 130, m_back->getBoundingBox(), 0.0f, 0.0f);
        m_back->setSoundId(kBackSound);
        m_back->setEffects(kAllEffects);
    }
}

void EulaMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    // The credits' fast-forward button has no use here: its place stays empty.
    if (elementNameHash == kFastForwardHash) {
        // A plain element fills the slot, so the layout gets an object there but no button that
        // could be clicked.
        out = new GameElement();
        return;
    }
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Back", m_back, MenuUtils::kLightFont, nullptr,
                                   getOwner(), out, true);
}

Button* EulaMenuDrawable::getDefaultButton() { return m_back; }

// --- The menu ---

EulaMenu::EulaMenu()
    : MetaMenu("EulaMenu"),
      m_scroller(CreditsLines::eulaParams(), CreditsLines::eulaStyles(), CreditsLines::kEulaStyleCount,
                 CreditsLines::eulaLines(), CreditsLines::kEulaLineCount) {}

// The resets are written out because members are destroyed only after this body, when the text
// view suspension would already have ended. The listener goes first so that no controller event
// reaches a menu being taken apart.
EulaMenu::~EulaMenu() {
    removeControllerListener();
    ScopedTextViewSuspension suspended;
    m_views.reset();
    m_drawable.reset();
}

void EulaMenu::removeControllerListener() {
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
}

void EulaMenu::load() {
    // When the load state declines, nothing is created; start() tries again if the load was
    // deferred.
    if (!m_loadState.beginLoad()) return;
    ScopedTextViewSuspension suspended;
    m_drawable = std::make_unique<EulaMenuDrawable>(this);
    m_drawable->load();
    m_views = std::make_unique<CreditsStyleViews>(CreditsLines::eulaStyles(), CreditsLines::kEulaStyleCount);
    m_views->load();
}

void EulaMenu::unload() {
    if (!m_loadState.beginUnload()) return;
    ScopedTextViewSuspension suspended;
    if (m_drawable) m_drawable->unload();
    m_drawable.reset();
    if (m_views) m_views->unload();
    m_views.reset();
}

void EulaMenu::start() {
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    // Without a drawable the rest is skipped, so m_views is used unchecked below: load() creates
    // both together.
    if (!m_drawable) return;
    m_drawable->start();
    m_views->start();
    setUpInformationScreenCamera();
    m_finished = false;
    m_scroller.reset(informationScreenHeight());
    // Focus is set only when a controller is connected; otherwise none is shown until
    // onControllerConnection() sets it.
    if (isAnyDeviceConnected()) m_drawable->setFocus(m_drawable->getBack());
    else m_drawable->clearFocus();
    if (InputMgr* input = InputMgr::getSingleton()) {
        // Removing first keeps the menu registered only once when start() is called again without
        // a stop().
        input->removeListener(this);
        input->addListener(this);
    }
}

void EulaMenu::stop() {
    removeControllerListener();
    MetaMenu::stop();
    if (m_drawable) m_drawable->stop();
    if (m_views) m_views->stop();
}

bool EulaMenu::isStopped() { return !m_drawable || m_drawable->isStopped(); }

int32_t EulaMenu::execute(int64_t dt) {
    if (m_drawable) m_drawable->execute(dt);
    // The scroller is never fast-forwarded here, so the lines keep their normal speed.
    m_scroller.update(dt, false);
    return -1;
}

void EulaMenu::paint(Graphic* graphic) {
    if (!graphic || !isVisible() || !m_drawable) return;
    {
        // The inner block ends this redirect before the 3D view is drawn; the lines get a redirect
        // of their own further down.
        ScopedGraphicRedirect redirect(&graphic);
        m_drawable->paint(graphic);
    }
    // The menu's 3D view over a fresh depth, then the states back to their defaults.
    if (Scene3DHost* scene = Scene3DHost::getCurrent()) {
        if (GraphicContext* context = getCurrentGraphicContext()) {
            context->clear(2, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
            scene->getPipeline().paintMenu();
            context->setDepthStateId(kStateDefault);
            context->setRasterizerStateId(kStateDefault);
            context->setStencilStateId(kStateDefault);
        }
    }
    ScopedGraphicRedirect redirect(&graphic);
    const float width = informationScreenWidth(), height = informationScreenHeight();
    graphic->pushState();
    // Moves the origin from the screen's centre to its top left corner, which the scroller's
    // coordinates count from. At 1920 by 1080 the shift is (-960, -540), so a line at (960, 540)
    // lands in the middle.
    graphic->translate(-0.5f * width, -0.5f * height, 0.0f);
    m_views->setGraphic(graphic);
    // A painter set through setLinePainter() replaces the style views and receives the same lines.
    // The graphic is lent to the views for this call only and cleared right after, so no stale
    // pointer remains.
    m_scroller.paint(width, height, m_painter ? *m_painter : *m_views);
    m_views->setGraphic(nullptr);
    graphic->popState();
}

void EulaMenu::buttonClickFinished(Button* button) {
    if (!button || !m_drawable || button != m_drawable->getBack()) return;
    // A button that has already stopped is ignored, so a repeated event doesn't finish the menu
    // again.
    if (button->isStopped()) return;
    m_finished = true;
    button->stopNow();
}

void EulaMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (!m_drawable) return;
    if (connected) {
        // A newly connected controller doesn't move an existing focus. On a disconnection the
        // focus goes only when no other device is left.
        if (!m_drawable->getNavigator()->getFocus()) m_drawable->setFocus(m_drawable->getBack());
    } else if (!isAnyDeviceConnected()) {
        m_drawable->clearFocus();
    }
}
