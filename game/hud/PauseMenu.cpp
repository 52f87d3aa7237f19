/*
 * Runs the battle's pause menu on top of the shared frame, which calls back into it for the resume
 * rule, the per-frame update and the argument of the pause event. On each open frame the waiting
 * slot is worked out first, and the indicators and the title are then derived from it and from the
 * player slots. Clicks come back through the button listener: resuming posts an event, while
 * quitting goes through the popup and leaves the game on its confirmation.
 */
#include "game/hud/PauseMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/hud/GameUI.h"
#include "game/hud/PauseKeys.h"
#include "game/menus/MenuElementFactories.h"
#include "game/rules/PlayerSlots.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "game/world/MatchServices.h"

using namespace Kesto;
using MenuUtils::MyButton;

namespace {

constexpr uint32_t kAllEffects = 255;
constexpr int32_t kFitBox = 2;
constexpr const char* kIndicatorNames[PauseMenu::kIndicatorCount] = {"player1", "player2", "player3", "player4"};

bool isBattleArena() { return MatchServices::get().getGameKind() == MatchServices::kGameKindBattleArena; }

// The button's text laid out as the opening lays it out.
void setOpeningText(MyButton* button, const char* key) {
    if (!button) return;
    button->setTextLayout(kFitBox, 120, 0.0f, 0.0f, 120.0f, 0.0f);
    button->setTextAnchor(55.0f, 0.0f);
    button->setTextKey(key);
}

} // namespace

// Element pointers stay null for names the layout lacks, so each use after the build is guarded,
// and a navigation link is added when both of its ends exist.
PauseMenu::PauseMenu(GameUI& hud) : PauseMenuFrame(hud) {
    constexpr uint32_t kLayout = djb2Hash("PausePopup_set");
    registerHashedName(kLayout, "PausePopup_set");
    buildLayout(kLayout);
    for (MyButton* button : {m_achievements, m_resume, m_quit})
        if (button) button->setEffects(kAllEffects);
    if (m_achievements) m_achievements->setSilent(true);
    ButtonsNavigator* navigator = getNavigator();
    for (MyButton* button : {m_resume, m_quit, m_achievements})
        if (button) navigator->addButton(button);
    if (m_resume && m_quit) navigator->addLinkPair(m_resume, NavLeft, m_quit);
    if (m_resume && m_achievements) navigator->addLinkPair(m_resume, NavRight, m_achievements);
}

// Each attempt compares the element's name and ends the chain on a match, so an element is claimed
// by one member at most.
void PauseMenu::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    using namespace MenuUtils;
    if (createTitle(drawable, elementNameHash, out)) return;
    if (createButtonIfNamed(this, elementNameHash, drawable, "BT resume", m_resume, kLightFont, "STR_RESUME", this, out,
                            false))
        return;
    if (createButtonIfNamed(this, elementNameHash, drawable, "BT quit", m_quit, kLightFont, "STR_QUIT", this, out, false))
        return;
    if (createButtonIfNamed(this, elementNameHash, drawable, "BT Achievments", m_achievements, kLightFont, nullptr, this,
                            out, false))
        return;
    if (bindNamedComponent(elementNameHash, drawable, "DisconnectCartridge", m_disconnect, out)) return;
    for (int32_t i = 0; i < kIndicatorCount; ++i)
        if (bindNamedComponent(elementNameHash, drawable, kIndicatorNames[i], m_indicators[static_cast<size_t>(i)], out))
            return;
}

GameElement* PauseMenu::getIndicator(int32_t slot) const {
    return PlayerSlots::isSlot(slot) ? m_indicators[static_cast<size_t>(slot)] : nullptr;
}

// The value is short-lived: start() resets it to -1 and updateOpen() recomputes it on each open
// frame. A refused value leaves the previous one in place.
void PauseMenu::setUIArgument(int32_t argument) {
    if (argument != -1 && !PlayerSlots::isSlot(argument)) {
        printText("[hud] pause argument %d names no player slot; refused\n", argument);
        return;
    }
    m_uiArgument = argument;
}

// The frame's start() already runs applyResumeRule() and picks the focus, so the resume button's
// state is settled before the texts are laid out again.
void PauseMenu::start() {
    m_confirmation->setDescriptionForGameKind(MatchServices::get().getGameKind());
    PauseMenuFrame::start();
    m_uiArgument = -1;
    setOpeningText(m_quit, "STR_QUIT");
    setOpeningText(m_resume, "STR_RESUME");
}

int32_t PauseMenu::pauseArgument() { return PlayerSlots::get().findWaitingSlot(); }

void PauseMenu::applyResumeRule() {
    if (!m_resume) return;
    HudEngine* hudEngine = engine();
    const bool arena = isBattleArena();
    Button* focus = getNavigator()->getFocus();
    // The arena is tested first, so there even an online guest keeps an enabled resume button.
    // Outside it, a host with an unready player sees the button disabled, and a missing engine
    // counts as not ready.
    if (arena || !hudEngine || hudEngine->isHostOrOffline()) {
        if (m_resume->isStopped()) m_resume->start();
        const bool enabled = arena || (hudEngine && hudEngine->arePlayersReady());
        m_resume->setEnabled(enabled);
        // A disabled button must not keep the focus, so quit takes it over.
        if (!enabled && focus == m_resume) setFocus(m_quit);
        return;
    }
    // An online guest never resumes: the host does, for everybody.
    if (focus == m_resume) setFocus(m_quit);
    if (!m_resume->isStopped()) m_resume->stop();
}

void PauseMenu::updateOpen() {
    HudEngine* hudEngine = engine();
    const bool ready = hudEngine && hudEngine->arePlayersReady();
    // This must come first, since both the indicators and the title read the argument. With
    // everyone ready, or in the arena, it is -1 and matches no slot.
    m_uiArgument = ready || isBattleArena() ? -1 : PlayerSlots::get().findWaitingSlot();
    updateIndicators();
    setTitleKey(titleKey(m_uiArgument));
}

// The order of the tests decides: with argument 2, slot 2 gives 1 even when a bot holds it. A bot
// in another slot gives 2 in the arena and 3 elsewhere. The slot must be valid, as it indexes the
// player slots directly.
int32_t PauseMenu::indicatorState(int32_t slot, int32_t uiArgument, bool battleArena) {
    if (slot == uiArgument) return 1;
    const PlayerSlot& player = PlayerSlots::get()[slot];
    if (player.kind == PlayerSlot::kBot) return battleArena ? 2 : 3;
    if (player.connectionState == PlayerSlot::kAbsent || player.connectionState == PlayerSlot::kLeft) return 0;
    if (battleArena) return 2;
    if (player.readingRules) return 1;
    if (player.connectionState == PlayerSlot::kBackground || player.connectionState == PlayerSlot::kSilent) return 1;
    return 2;
}

// Slots are scanned upwards and the first hit wins. With argument 2 and slot 1 reading the rules,
// the title is the tutorial one; an absent slot ends the scan with the plain title.
const char* PauseMenu::titleKey(int32_t uiArgument) {
    const PlayerSlots& slots = PlayerSlots::get();
    for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) {
        if (slots[slot].connectionState == PlayerSlot::kAbsent) return "STR_PAUSE";
        if (slots[slot].readingRules) return "STR_UI_PAUSE_TUTO";
        if (slot == uiArgument) return "STR_UI_PAUSE_DECO";
    }
    return "STR_PAUSE";
}

void PauseMenu::updateIndicators() {
    const bool arena = isBattleArena();
    for (int32_t slot = 0; slot < kIndicatorCount; ++slot) {
        GameElement* indicator = m_indicators[static_cast<size_t>(slot)];
        if (!indicator) continue;
        const int32_t state = indicatorState(slot, m_uiArgument, arena);
        if (state == 0) {
            // This runs on each open frame, so stop, start and state changes are issued just when
            // they would change something.
            if (!indicator->isStopped()) indicator->stop();
            continue;
        }
        if (indicator->isStopped()) indicator->start();
        if (indicator->getState() != state) indicator->setState(state);
    }
}

void PauseMenu::setTitleKey(const char* key) {
    // Pointers are compared, not text. Equal text at another address merely sets the label once
    // more.
    if (key == m_titleKey) return;
    m_titleKey = key;
    if (m_title) m_title->setTextKey(key);
}

void PauseMenu::buttonClickFinished(Button* button) {
    if (!button) return;
    if (button == m_resume) {
        resume();
    } else if (button == m_quit) {
        // Nothing is left yet: the popup now holds the menu until its answer, and onConfirm() does
        // the leaving.
        m_confirmation->start();
        clearFocus();
    } else if (button == m_achievements) {
        PlayersDataMgr* players = PlayersDataMgr::getSingleton();
        if (players && !players->isPresentingAccessPoint() && players->canShowPlayerUi())
            players->showPlayerUi(kAchievementsPage);
    }
}

void PauseMenu::onConfirm() { PauseKeys::leaveGame(); }
