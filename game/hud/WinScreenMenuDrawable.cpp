/*
 * Builds the win screen's 2D layer and sets it up from the results. createElement binds the
 * buttons, caption, cards, medals and effects while the layout is built, and start fills them and
 * chooses between the winner's look and the plain round caption. Starting the layout or changing
 * its state can bring back parts that the results rule out, so start, setState and execute all end
 * in applyStops. execute also skips the layout states that have nothing to show.
 */
#include "game/hud/WinScreenMenuDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/hud/WinScreenMenuCards.h"
#include "game/hud/WinScreenMenuMedals.h"
#include "game/hud/WinScreenResults.h"
#include "game/menus/MenuElementFactories.h"
#include "game/rules/PlayerSlots.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <string>

using namespace Kesto;

namespace {

constexpr uint32_t kAllEffects = 255;
constexpr int32_t kFitBox = 2;
constexpr uint32_t kCentred = 12;
constexpr uint32_t kRound = djb2Hash("round");
constexpr uint32_t kCardsName = djb2Hash("cards");
constexpr uint32_t kMedalsName = djb2Hash("medals");
constexpr const char* kWinnerKey = "STR_WINNER";

void registerNames() {
    // The static's initializer runs once, so later screens do not register the names again.
    static const bool registered = [] {
        for (const char* name : {"NewWinScreen", "BT Home", "BT Go", "round", "cards", "medals", "buttons controller",
                                 "podium_ui_gradient", "podium_FG_confettis", "win_the_jem", "win_the_medal",
                                 "navigation", "playercards_display"})
            registerHashedName(djb2Hash(name), name);
        return true;
    }();
    (void)registered;
}

void showButton(MenuUtils::MyButton* button, bool shown) {
    if (!button) return;
    button->setVisible(shown);
    button->setEnabled(shown);
}

} // namespace

WinScreenMenuDrawable::WinScreenMenuDrawable(ButtonListener* owner, const WinScreenResults* results)
    : MenuScreenDrawable(owner), m_results(results) {
    registerNames();
    // Needs m_results and the owner in place, since createElement hands them to the cards, medals
    // and buttons. The buttons exist only afterwards, and only if the layout has them.
    buildLayout(djb2Hash("NewWinScreen"));
    if (m_home) m_home->setEffects(kAllEffects);
    if (m_go) m_go->setEffects(kAllEffects);
}

void WinScreenMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Home", m_home, MenuUtils::kLightFont, "",
                                       getOwner(), out, true))
        return;
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Go", m_go, MenuUtils::kLightFont, "",
                                       getOwner(), out, true))
        return;
    if (elementNameHash == kRound) {
        if (m_round) {
            // The layout may hold "round" more than once; later ones get a component around the
            // first label, so one text change serves them all.
            out = new DrawableMultiComponent(m_round);
            return;
        }
        m_round = MenuUtils::createTextLabel(drawable, MenuUtils::kLargeFont, nullptr);
        if (hasBounds()) m_round->setTextLayoutInRect(kFitBox, 140, getBounds(), 0.0f, 0.0f);
        else m_round->setTextLayout(kFitBox, 140, 450.0f, 60.0f, 0.0f, 0.0f);
        m_round->setTextFlags(kCentred);
        out = m_round;
        return;
    }
    if (elementNameHash == kCardsName) {
        // Cards and medals, unlike the caption, are built once only; a repeated element gets
        // nothing.
        if (m_cards) return;
        m_cards = new WinScreenMenuCards(m_results);
        out = m_cards;
        return;
    }
    if (elementNameHash == kMedalsName) {
        if (m_medals) return;
        m_medals = new WinScreenMenuMedals(drawable, m_results);
        out = m_medals;
        return;
    }
    if (bindNamedComponent(elementNameHash, drawable, "buttons controller", m_buttonsController, out)) return;
    if (bindNamedComponent(elementNameHash, drawable, "podium_ui_gradient", m_gradient, out)) return;
    bindNamedComponent(elementNameHash, drawable, "podium_FG_confettis", m_frontConfettis, out);
}

bool WinScreenMenuDrawable::isInState(const char* name) {
    const int32_t index = getStateIndex(djb2Hash(name));
    // A state the layout lacks has a negative index and never counts as the current one.
    return index >= 0 && getState() == index;
}

// Called on every frame, so it has to be harmless when repeated: the buttons are stopped only if
// they are not stopped yet. Without results it does nothing.
void WinScreenMenuDrawable::applyStops() {
    if (!m_results) return;
    if (!m_results->showCards && m_cards) m_cards->stopNow();
    if (!m_results->isDecisive() && m_frontConfettis) m_frontConfettis->stopNow();
    // A layout's restart never brings back a button the screen keeps hidden; a closing one plays on.
    const bool homeHidden = !m_results->showHome || !buttonsShown, goHidden = !m_results->showGo || !buttonsShown;
    if (m_home && homeHidden && !m_home->isStopped()) m_home->stopNow();
    if (m_go && goHidden && !m_go->isStopped()) m_go->stopNow();
}

void WinScreenMenuDrawable::start() {
    // The cards are filled before the base class starts the layout, so the right card layout is
    // already in place by then.
    if (m_cards) m_cards->fill();
    if (m_gradient) m_gradient->setState(0);
    MenuScreenDrawable::start();
    if (!m_results) return;
    showButton(m_home, m_results->showHome);
    showButton(m_go, m_results->showGo);
    if (m_results->isDecisive()) {
        // State 0 is the neutral gradient set above and each winner slot has its own after it:
        // winner 2 gives state 3.
        if (m_gradient) m_gradient->setState(1 + m_results->winner);
        if (m_frontConfettis) {
            // The outer state follows the player count and the nested one the winner: with three
            // players and slot 1 winning, state 2 and nested state 1.
            m_frontConfettis->setState(m_results->lastIndex);
            m_frontConfettis->setNestedState(1, m_results->winner);
        }
        if (m_round) m_round->setTextKey(kWinnerKey);
    } else if (m_round) {
        // The round just played: the counter already counts the next one.
        m_round->setTextString("Round " + std::to_string(PlayerSlots::get().roundCounter - 1));
    }
    // Has to come last, after the base start and showButton, to stop whatever they started against
    // the results.
    applyStops();
}

void WinScreenMenuDrawable::stop() {
    MenuScreenDrawable::stop();
    if (m_frontConfettis) m_frontConfettis->stop();
}

void WinScreenMenuDrawable::setState(int32_t index) {
    MenuScreenDrawable::setState(index);
    applyStops();
}

int32_t WinScreenMenuDrawable::execute(int64_t dt) {
    MenuScreenDrawable::execute(dt);
    if (!m_results) return -1;
    if (!m_results->showCards && isInState("win_the_jem")) setStateByName(djb2Hash("win_the_medal"));
    // Tested after the switch above, so a screen with neither cards nor arena can pass from
    // "win_the_jem" to "navigation" in a single call.
    if (!m_results->arena && isInState("win_the_medal")) setStateByName(djb2Hash("navigation"));
    applyStops();
    return -1;
}
