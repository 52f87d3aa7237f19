/*
 * Shows the league history as a row of cards that exist only between start and stop. Starting
 * reads the league model, makes the cards, places them side by side in the drawable's container
 * and then registers their buttons with the navigator and links them. Container and navigator are
 * used through plain card and button pointers, so each card is taken out of both before it is
 * destroyed. A leave request disables the buttons and sets m_finished; the cards stay until stop.
 */
#include "game/meta/LeagueHistoryMenu.h"

#include "engine/graphics/Graphic.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonsNavigator.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "game/menus/MenuInput.h"
#include "game/meta/LeagueHistoryMenuButtonCardDrawable.h"
#include "game/meta/LeagueHistoryMenuDrawable.h"
#include "game/meta/LeagueHistoryMenuScrollContainer.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/widgets/MyButton.h"

#include <algorithm>
#include <limits>

using namespace Kesto;

namespace {

constexpr uint32_t kFocusHighlight = 0x40;
constexpr uint32_t kIdleShake = 0x08;
// Direction bits of the navigator's links.
constexpr int32_t kLeft = 1, kRight = 2, kUp = 4, kDown = 8;

} // namespace

LeagueHistoryMenu::LeagueHistoryMenu()
    : MetaMenu("LeagueHistoryMenu"), m_drawable(std::make_unique<LeagueHistoryMenuDrawable>(this)) {}

LeagueHistoryMenu::~LeagueHistoryMenu() {
    if (m_listening)
        if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
    // The cards go before the drawable, because removing them needs the drawable's container and
    // navigator.
    deleteCards();
    if (m_loaded) m_drawable->unload();
    m_drawable.reset();
}

ButtonsNavigator* LeagueHistoryMenu::getNavigator() const { return m_drawable->getNavigator(); }

void LeagueHistoryMenu::load() {
    MetaMenu::load();
    if (m_loaded) return;
    m_loaded = true;
    m_drawable->load();
}

void LeagueHistoryMenu::unload() {
    MetaMenu::unload();
    if (!m_loaded) return;
    m_loaded = false;
    m_drawable->unload();
}

void LeagueHistoryMenu::start() {
    MetaMenu::start();
    m_drawable->start();
    // The cards must exist before their buttons are added to the navigator and before
    // linkNavigation walks them.
    buildCards();
    ButtonsNavigator* navigator = getNavigator();
    if (ButtonsScrollableMenu* list = m_drawable->getList()) list->setNavigator(navigator);
    for (const auto& card : m_cards)
        if (Button* button = card->getButton()) navigator->addButton(button);
    MenuUtils::MyButton* back = m_drawable->getBack();
    if (back) m_drawable->setFocus(back);
    linkNavigation();
    // The back button was focused above whether or not a controller is there; without one the
    // focus is taken away again, and with one it is repaired if it rests on a stopped or disabled
    // button.
    if (!m_drawable->isControllerConnected()) {
        m_drawable->clearFocus();
    } else {
        Button* focus = navigator->getFocus();
        if ((!focus || focus->isStopped() || !focus->isEnabled()) && back) m_drawable->setFocus(back);
    }
    if (!m_listening)
        if (InputMgr* input = InputMgr::getSingleton()) {
            input->addListener(this);
            m_listening = true;
        }
}

void LeagueHistoryMenu::buildCards() {
    // Makes a repeated start harmless to the list: earlier cards are removed before new ones are
    // added.
    deleteCards();
    LeagueMgr& model = SaveGame::get().getLeagueMgr();
    // A clock given through setClock wins over the meta state's. With neither, the pointer stays
    // null and the current card shows no countdown.
    NetworkClock* clock = m_clock;
    if (!clock)
        if (MetaStateMgr* meta = MetaStateMgr::getInstance()) clock = &meta->getNetworkClock();
    // Card indices are 16-bit. The cap of 65534 past leagues leaves room for the current card,
    // whose index equals the past count, and keeps the total number of cards within 16 bits too.
    const size_t past = std::min<size_t>(model.getHistoryCount(), std::numeric_limits<uint16_t>::max() - 1);
    m_pastCount = static_cast<uint16_t>(past);
    LeagueHistoryMenuScrollContainer* container = m_drawable->getContainer();
    float x = 0.0f;
    // Runs one step beyond the history: with 3 past leagues, indices 0 to 2 read the history and
    // index 3 is the current league.
    for (size_t i = 0; i <= past; ++i) {
        const bool current = i == past;
        const League league = current ? model.getCurrentLeague() : model.getHistoryEntry(i);
        auto card = std::make_unique<LeagueHistoryMenuButtonCardDrawable>(this, static_cast<uint16_t>(i), current, league,
                                                                          clock);
        container->add(card.get());
        card->setEffects(kFocusHighlight);
        card->setEffects(kIdleShake);
        if (Button* button = card->getButton()) button->setX(x);
        // Each card starts where the previous one ends plus the gap. With widths of 300 and a gap
        // of 20 the cards stand at 0, 320 and 640.
        x += card->getWidth() + static_cast<float>(container->getGap());
        card->load();
        card->start();
        m_cards.push_back(std::move(card));
    }
}

void LeagueHistoryMenu::deleteCards() {
    ButtonsNavigator* navigator = m_drawable ? m_drawable->getNavigator() : nullptr;
    LeagueHistoryMenuScrollContainer* container = m_drawable ? m_drawable->getContainer() : nullptr;
    for (const auto& card : m_cards) {
        // Container and navigator let go of the card first, then it is stopped and unloaded; the
        // object itself is destroyed only when the vector is cleared below.
        if (container) container->remove(card.get());
        if (navigator && card->getButton()) navigator->removeButton(card->getButton());
        card->stop();
        card->unload();
    }
    m_cards.clear();
    if (container) container->clear();
}

void LeagueHistoryMenu::linkNavigation() {
    ButtonsNavigator* navigator = getNavigator();
    navigator->clearLinks();
    Button* back = m_drawable->getBack();
    for (size_t i = 0; i < m_cards.size(); ++i) {
        Button* card = m_cards[i]->getButton();
        if (!card) continue;
        if (back) {
            // Only the first card gets a link from the back button, while each card links up to
            // it. The row does not wrap: the first card has no left link and the last no right
            // one.
            if (i == 0) navigator->addLink(back, kDown, card);
            navigator->addLink(card, kUp, back);
        }
        if (i + 1 < m_cards.size())
            if (Button* next = m_cards[i + 1]->getButton()) navigator->addLink(card, kRight, next);
        if (i > 0)
            if (Button* previous = m_cards[i - 1]->getButton()) navigator->addLink(card, kLeft, previous);
    }
}

void LeagueHistoryMenu::stop() {
    // Done while the drawable is still running, so that its container and navigator give up the
    // cards before it stops.
    deleteCards();
    if (m_listening) {
        if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
        m_listening = false;
    }
    m_drawable->stop();
    MetaMenu::stop();
}

void LeagueHistoryMenu::requestLeave() {
    // With the buttons disabled, further clicks cannot follow while the meta state has yet to act
    // on the request.
    m_drawable->setButtonsEnabled(false);
    m_finished = true;
}

int32_t LeagueHistoryMenu::execute(int64_t dt) {
    MetaMenu::execute(dt);
    m_drawable->execute(dt);
    if (!m_drawable->isStopped() && MenuUtils::takeBackInput(m_drawable->getBack()))
        requestLeave();
    // The cards are stepped here, which is what keeps the current card's countdown moving.
    for (const auto& card : m_cards) card->execute(dt);
    return -1;
}

void LeagueHistoryMenu::paint(Graphic* graphic) {
    MetaMenu::paint(graphic);
    // The base class paints first in any case; the drawable needs a graphic and a visible menu.
    // The push and pop keep its changes to the graphic state from reaching what is painted next.
    if (!graphic || !isVisible()) return;
    graphic->pushState();
    m_drawable->paint(graphic);
    graphic->popState();
}

void LeagueHistoryMenu::buttonClickFinished(Button* button) {
    if (button && button == m_drawable->getBack()) requestLeave();
}

void LeagueHistoryMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (connected) {
        Button* focus = getNavigator()->getFocus();
        // A focus on a stopped or disabled button counts as none, since the player could not move
        // on or click from it.
        if ((!focus || focus->isStopped() || !focus->isEnabled()) && m_drawable->getBack()) m_drawable->setFocus(m_drawable->getBack());
    } else if (!m_drawable->isControllerConnected()) {
        m_drawable->clearFocus();
    }
}
