/*
 * Drives the life of a pause menu: opening, per-frame update, closing and painting, with a
 * confirmation popup that takes over while it is open. The open flag, not the layout's state,
 * decides whether the menu counts as stopped, and a second flag pairs each sound pause with one
 * release. The pause key and the resume button just post events; the menu itself changes when
 * start() or stop() is called later. Derived menus supply the resume rule, which runs at the
 * opening and again on each updated frame.
 */
#include "game/hud/PauseMenuFrame.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/input/InputMgr.h"
#include "engine/core/device/DeviceMgr.h"
#include "game/hud/GameUI.h"
#include "game/hud/PauseKeys.h"
#include "game/menus/MenuElementFactories.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/sound/MusicManager.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <algorithm>

using namespace Kesto;

namespace {

constexpr uint32_t kQuitPopup = djb2Hash("QuitPopup_set");

} // namespace

// The popup is created here so that it exists before a derived constructor runs; the other methods
// use it without a null check.
PauseMenuFrame::PauseMenuFrame(GameUI& hud) : MenuScreenDrawable(this), m_hud(hud) {
    registerHashedName(kQuitPopup, "QuitPopup_set");
    m_confirmation = std::make_unique<ConfirmationPopup>(this, kQuitPopup);
}

PauseMenuFrame::~PauseMenuFrame() {
    // A menu deleted while open gives the sound pause it took back.
    resumeSounds();
}

void PauseMenuFrame::load() {
    MenuScreenDrawable::load();
    m_confirmation->load();
}

void PauseMenuFrame::unload() {
    MenuScreenDrawable::unload();
    m_confirmation->unload();
}

int32_t PauseMenuFrame::layoutState() { return hasLayout() ? getState() : -1; }

// Only a stop moves the layout past state 1: the menu is stopped from its stop on, whatever its
// layout does by itself (an empty layout finishes at once, yet the opened menu must still close and
// give the sound pause back).
bool PauseMenuFrame::isStopped() { return !m_open; }

// A closing menu is stopped but not finished until its layout ends, which keeps execute() and
// paint() running for the closing animation.
bool PauseMenuFrame::isFinished() {
    if (m_open) return false;
    GameElement* layout = getShownElement();
    return !layout || getState() > 2 || layout->isFinished();
}

bool PauseMenuFrame::isUsable(Button* button) { return button && !button->isFinished() && button->isEnabled(); }

void PauseMenuFrame::pauseSounds() {
    // The flag makes a repeated start() push one pause only, so the counted pauses of sounds and
    // music stay balanced.
    if (m_soundsPaused) return;
    m_soundsPaused = true;
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->pushPause();
    if (MusicManager* music = MusicManager::getInstance()) music->pushPause();
}

void PauseMenuFrame::resumeSounds() {
    // Only the pause this opening pushed is popped: a level start closes the menu whether or not it
    // ever opened.
    if (!m_soundsPaused) return;
    m_soundsPaused = false;
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->popPause();
    if (MusicManager* music = MusicManager::getInstance()) music->popPause();
}

void PauseMenuFrame::start() {
    MenuScreenDrawable::start();
    m_open = true;
    setState(kOpening);
    pauseSounds();
    m_confirmation->stopNow();
    // The resume button is stopped first and the rule then decides whether to start it again; for
    // a player who may not resume, it stays stopped.
    if (m_resume) m_resume->stopNow();
    applyResumeRule();
    m_openTime = 0;
    // The focus comes last because the default button depends on what the rule did to the resume
    // button.
    updateFocus(isControllerConnected());
}

void PauseMenuFrame::stop() {
    // An open time of 150 closes at once, while 200 plays the closing state. The time is counted
    // by execute(), so a stop before the first frame sees 0.
    if (m_openTime <= kImmediateCloseMs) {
        stopNow();
        return;
    }
    resumeSounds();
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
    m_open = false;
    clearFocus();
    setState(kClosing);
    if (!m_confirmation->isStopped()) m_confirmation->stop();
}

void PauseMenuFrame::stopNow() {
    resumeSounds();
    m_open = false;
    MenuScreenDrawable::stopNow();
    m_confirmation->stopNow();
    m_dimAlpha = 0.0f;
}

bool PauseMenuFrame::takePauseKey() {
    if (!PauseKeys::isPauseReleased()) return false;
    HudEngine* hudEngine = engine();
    if (!hudEngine) return false;
    // Bit 0 of the UI state marks a game that is not playing: states 0 and 2 count as playing, 1
    // and 3 do not.
    const bool playing = (hudEngine->getUIState() & 1u) == 0;
    if (playing && !hudEngine->isGameOver() && m_hud.acceptsUIState(HudEngine::kUIPaused)) {
        PauseKeys::postPauseEvent(HudEngine::kUIPaused, pauseArgument());
        return true;
    }
    // Also reached while playing if the game is over or the interface refuses the pause. The
    // result is false even after a resume, so execute() goes on with its frame.
    if (isUsable(m_resume)) {
        resume();
        if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->playButtonPushed();
    }
    return false;
}

int32_t PauseMenuFrame::execute(int64_t dt) {
    m_confirmation->execute(dt);
    if (!m_confirmation->isFinished()) return -1;
    // The key is read before the finished test, since a closed menu must still react to it to get
    // opened.
    if (takePauseKey()) return 0;
    if (isFinished()) return 0;
    m_openTime += dt;
    updateOpen();
    // The dim reaches its target within one frame.
    const float target = isStopped() ? 0.0f : kDimAlpha;
    const float step = static_cast<float>(dt);
    // With a step of 16, the alpha goes from 0 to min(0.7, 16) = 0.7, and back to 0 the same way;
    // the clamps prevent an overshoot.
    if (m_dimAlpha < target) m_dimAlpha = std::min(target, m_dimAlpha + step);
    else m_dimAlpha = std::max(target, m_dimAlpha - step);
    applyResumeRule();
    MenuScreenDrawable::execute(dt);
    return -1;
}

void PauseMenuFrame::paint(Graphic* graphic) {
    if (!graphic) return;
    if (m_dimAlpha > 0.0f) {
        float width = 0.0f, height = 0.0f;
        if (DeviceMgr* device = DeviceMgr::getSingleton()) {
            width = static_cast<float>(device->getLogicalWidth());
            height = static_cast<float>(device->getLogicalHeight());
        }
        // The saved state keeps the dim's alpha and black colour from affecting the menu or popup
        // drawn after it. Without a device manager the rectangle is empty.
        graphic->pushState();
        graphic->setAlpha(m_dimAlpha);
        graphic->setColor(0.0f, 0.0f, 0.0f);
        graphic->fillRect(0.0f, 0.0f, width, height);
        graphic->popState();
    }
    if (!m_confirmation->isFinished()) {
        m_confirmation->paint(graphic);
        return;
    }
    if (!isFinished()) MenuScreenDrawable::paint(graphic);
}

bool PauseMenuFrame::createTitle(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    // Noted before the call, which may fill in the label, so the text is fitted once.
    const bool first = m_title == nullptr;
    if (!MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "title", m_title, MenuUtils::kLightFont,
                                           "STR_PAUSE", out))
        return false;
    if (first && m_title && hasBounds()) m_title->setTextLayoutInRect(2, 85, getBounds(), 800.0f, 100.0f);
    return true;
}

void PauseMenuFrame::resume() {
    // Just a request: the menu stays open until the event's handling stops it. The argument -1
    // names no slot.
    PauseKeys::postPauseEvent(HudEngine::kUIRunning, -1);
    clearFocus();
}

void PauseMenuFrame::updateFocus(bool controllerConnected) {
    if (!controllerConnected) {
        clearFocus();
        return;
    }
    Button* focus = getNavigator()->getFocus();
    // Focus on a button outside losesUnusableFocus(), such as the achievements button, is kept
    // even when that button is unusable.
    if (focus && losesUnusableFocus(focus) && !isUsable(focus)) {
        clearFocus();
        focus = nullptr;
    }
    if (focus) return;
    if (Button* button = getDefaultButton()) setFocus(button);
}

bool PauseMenuFrame::losesUnusableFocus(Button* button) { return button && (button == m_resume || button == m_quit); }

Button* PauseMenuFrame::getDefaultButton() {
    if (isUsable(m_resume)) return m_resume;
    if (isUsable(m_quit)) return m_quit;
    return nullptr;
}

void PauseMenuFrame::onControllerConnection(int32_t device, bool connected) {
    MenuScreenDrawable::onControllerConnection(device, connected);
    if (connected) {
        if (!getNavigator()->getFocus()) updateFocus(true);
    } else if (!isControllerConnected()) {
        clearFocus();
    }
}

void PauseMenuFrame::onCancel() { updateFocus(isControllerConnected()); }
