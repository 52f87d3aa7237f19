/*
 * Builds a slideshow from the picture bundle of the first card and runs it as paired lists: entry
 * i of the cards and entry i of the dots make page i + 1, while page 0 belongs to the drawable. A
 * dot tap, the focus and a moving list can each change the page, and all three end in selectPage.
 * A frame takes the back input first, then places the pages, then reads the scroll. The exits only
 * set requests and flags, which survive the stop so that they can be polled afterwards.
 */
#include "game/meta/GhostsHelpMenu.h"

#include "engine/core/log/Log.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GameElementWrapper.h"
#include "engine/graphics/Graphic.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/sprites/BundleView.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/text/TextView.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/menus/MenuInput.h"
#include "game/meta/MainMenu.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaStateMgr.h"
#include "game/online/ComMgr.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <algorithm>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

using Card = GhostsHelpMenuButtonCardDrawable;
using Dot = GhostsHelpMenuDotDrawable;
using Member = HelpSlideshowMember;

// A missing drawable gives a default rectangle, so callers can read a width and height without a
// check.
AARectangle boundsOf(Drawable* drawable) { return drawable ? drawable->getBounds() : AARectangle(); }

} // namespace


GhostsHelpMenu::GhostsHelpMenu() : GhostsHelpMenu(HelpSlideshowMember::kGhosts) {}

GhostsHelpMenu::GhostsHelpMenu(HelpSlideshowMember::Kind kind)
    : MetaMenu(HelpSlideshowMember::get(kind).menuName), m_member(HelpSlideshowMember::get(kind)) {
    // The whole element tree is made here, so m_drawable exists before any load; the accessors and
    // setOpenedFromLeague rely on that.
    build();
}

GhostsHelpMenu::~GhostsHelpMenu() {
    // stop removes the listener too; this covers a menu deleted while still started, which would
    // leave the input manager with a dangling pointer.
    if (m_listening)
        if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
    // The container lets the cards go before they are deleted.
    if (m_drawable && m_drawable->getContainer()) m_drawable->getContainer()->clear();
    m_drawable.reset();
    m_dots.clear();
    m_cards.clear();
}

void GhostsHelpMenu::build() {
    m_drawable = std::make_unique<GhostsHelpMenuDrawable>(m_member, this);
    Card* first = m_drawable->getFirstCard();
    GhostsHelpMenuScrollContainer* container = m_drawable->getContainer();
    // Each link of this chain may be missing. A break anywhere leaves the bundle null and the page
    // count at 0.
    BundleView* pictures = first ? Card::bundleViewIn(first->getContent() ? first->getContent()->getSubElement(1) : nullptr)
                                 : nullptr;
    auto* bundle = pictures ? dynamic_cast<DrawableBundle*>(pictures->getDrawable()) : nullptr;
    if (!bundle) {
        if (first)
            printText("[help] \"%s\": the first card shows no picture bundle; the slideshow has no pages\n",
                      m_member.layout);
        m_pageCount = 0;
    } else {
        // Element 0 is taken without a name check, so page 0 exists as soon as there is a bundle,
        // and the first card gets that element's size.
        const AARectangle box = boundsOf(bundle->getElementDrawable(0));
        first->setSize(box.getWidth(), box.getHeight());
        m_pageCount = 1;
        const uint32_t dots = MenuUtils::registeredHash("Slideshow_dots");
        const uint32_t cardLayout = MenuUtils::registeredHash(m_member.cardLayout);
        // k is the bundle index and page the member's card index; neither has to match the place
        // in m_cards once an element is left out. With elements 0 to 3 and element 2 unknown, two
        // cards are made, showing states 1 and 3, and the page count is 3.
        for (int32_t k = 1; k < bundle->getElementCount(); ++k) {
            Drawable* element = bundle->getElementDrawable(k);
            int32_t page = m_member.pageOfName(element ? element->getNameHash() : 0);
            // The drawable's own name is tried first, then the name the bundle holds for the same
            // index.
            if (page < 0) page = m_member.pageOfName(bundle->getElementName(k));
            if (page < 0) {
                // Cards and dots stay paired: the element makes no page.
                const char* name = element ? element->getName().c_str() : "";
                printText("[help] \"%s\": bundle element %d (\"%s\") is none of the screen's cards; it is left out\n",
                          m_member.layout, k, name);
                continue;
            }
            const AARectangle size = boundsOf(element);
            m_dots.push_back(std::make_unique<Dot>(this, dots));
            auto card = std::make_unique<Card>(m_member, this, cardLayout, page, size.getWidth(), size.getHeight());
            // The picture state is the bundle index k, not the card index, so the card shows the
            // element it was sized from.
            for (BundleView* view : card->getBundleViews()) view->setState(k);
            if (container) container->addCard(card.get());
            card->setEffects(Card::kFocusHighlight);
            card->setEffects(Card::kIdleShake);
            m_cards.push_back(std::move(card));
            ++m_pageCount;
        }
    }
    ButtonsNavigator* navigator = m_drawable->getNavigator();
    if (auto* list = dynamic_cast<SlideshowList*>(m_drawable->getList())) {
        // Only card buttons are followed, in page order with the first card leading; back and next
        // join the navigator below but not this list.
        std::vector<Button*> followed;
        if (first && first->getButton()) followed.push_back(first->getButton());
        for (const auto& card : m_cards)
            if (card->getButton()) followed.push_back(card->getButton());
        list->setFollowed(navigator, std::move(followed));
    }
    if (m_drawable->getBackButtonOf()) navigator->addButton(m_drawable->getBackButtonOf());
    if (m_drawable->getNextButton()) navigator->addButton(m_drawable->getNextButton());
    if (first && first->getButton()) navigator->addButton(first->getButton());
    for (const auto& card : m_cards)
        if (card->getButton()) navigator->addButton(card->getButton());
}

ButtonsNavigator* GhostsHelpMenu::getNavigator() const { return m_drawable->getNavigator(); }

void GhostsHelpMenu::load() {
    MetaMenu::load();
    // A false here leaves the layouts unloaded; start calls load again when the state says the
    // load was deferred.
    if (!m_loadState.beginLoad()) return;
    m_drawable->load();
    for (const auto& dot : m_dots) dot->loadLayout();
    for (const auto& card : m_cards) card->load();
}

void GhostsHelpMenu::unload() {
    // Only the layouts depend on the load state; the base is unloaded either way.
    if (m_loadState.beginUnload()) {
        m_drawable->unload();
        for (const auto& dot : m_dots) dot->unloadLayout();
        for (const auto& card : m_cards) card->unload();
    }
    MetaMenu::unload();
}

void GhostsHelpMenu::setOpenedFromLeague(bool fromLeague) {
    // Kept as well as applied, because start sets the league help's back button again from this
    // flag.
    m_openedFrom = fromLeague;
    m_drawable->setShowsBackButton(fromLeague);
}

void GhostsHelpMenu::start() {
    if (m_loadState.isDeferred()) load();
    MetaMenu::start();
    if (ButtonsScrollableMenu* list = m_drawable->getList()) list->horizontal().motion.maximumSpeed = kStartedMaximumSpeed;
    // The meta state's flags decide which of the two buttons shows.
    if (m_member.kind == Member::kLeague) m_drawable->setShowsBackButton(m_openedFrom);
    if (m_member.kind == Member::kWeeklyGift) m_drawable->setShowsBackButton(m_firstTime);
    const bool league = m_member.kind == Member::kLeague;
    // The league help starts its drawable after its cards and dots, the other kinds before them.
    if (!league) m_drawable->start();
    // One index serves both lists because build adds a dot with every card.
    for (size_t i = 0; i < m_cards.size(); ++i) {
        m_dots[i]->start();
        m_cards[i]->start();
    }
    if (league) m_drawable->start();
    if (Card* first = m_drawable->getFirstCard()) first->start();
    Dot* firstDot = m_drawable->getFirstDot();
    // The current page is put back to page 0 by hand, so the forced selectPage below resets that
    // page's own dot and card and not those left from the last showing.
    m_currentDot = firstDot ? firstDot->getDot() : nullptr;
    m_currentCard = m_drawable->getFirstCard();
    MyButton* back = m_drawable->getBackButtonOf();
    MyButton* next = m_drawable->getNextButton();
    // The focus starts on next when back is hidden, otherwise on back. This is provisional:
    // selectPage may move it to the first card, and without a device it is cleared below.
    getNavigator()->setFocus(m_member.hasNext && !m_drawable->showsBackButton() ? next : back);
    if (!league) {
        selectPage(m_drawable->getFirstCard(), firstDot, true);
        linkNavigation();
    } else {
        linkNavigation();
    }
    // Without a device no button may keep the focus, since layoutPages makes the page of a focused
    // card current.
    if (isAnyDeviceConnected()) {
        if (!m_drawable->isFocusedButtonUsable()) getNavigator()->setFocus(back);
    } else {
        getNavigator()->setFocus(nullptr);
    }
    // The league help selects its page last, and a forced select leaves its focus alone, so the
    // button chosen above keeps it.
    if (league) selectPage(m_drawable->getFirstCard(), firstDot, true);
    // m_listening keeps the menu from being added twice when start runs again without a stop
    // between.
    if (InputMgr* input = InputMgr::getSingleton(); input && !m_listening) {
        input->addListener(this);
        m_listening = true;
    }
}

void GhostsHelpMenu::stop() {
    if (m_listening) {
        if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
        m_listening = false;
    }
    // The requests stay for the meta state until the next start.
    const bool back = m_backRequested, finished = m_finished;
    const uint32_t flags = m_flags;
    MetaMenu::stop();
    // isContinueRequested reads m_finished and the flags, so it answers the same after the stop as
    // before it.
    m_backRequested = back, m_finished = finished, m_flags = flags;
    m_drawable->stop();
    for (const auto& dot : m_dots) dot->stop();
    for (const auto& card : m_cards) card->stop();
    if (ButtonsScrollableMenu* list = m_drawable->getList()) list->horizontal().motion.maximumSpeed = kStoppedMaximumSpeed;
}

bool GhostsHelpMenu::isStopped() { return m_drawable->isStopped(); }

// The league help answers by flag and the weekly gift by m_finished; for the other kinds this is
// false.
bool GhostsHelpMenu::isContinueRequested() const {
    if (m_member.kind == Member::kLeague) return hasFlag(kPlayFlag);
    return m_member.kind == Member::kWeeklyGift && m_finished;
}

int32_t GhostsHelpMenu::execute(int64_t dt) {
    MetaMenu::execute(dt);
    // Kept for layoutPages, which runs the created dots and cards itself with this frame's time.
    m_frameDt = dt;
    Card* first = m_drawable->getFirstCard();
    // The row of pages is measured from the first card, so it is started and shown again if its
    // button has stopped while the screen is still up.
    if (first && first->getButton() && first->getButton()->isStopped() && !m_drawable->isStopped()) {
        first->start();
        first->setVisible(true);
        first->getButton()->setVisible(true);
    }
    // The back input stands for "BT Back" while it is enabled.
    MyButton* back = m_drawable->getBackButtonOf();
    if (!m_drawable->isStopped() && MenuUtils::takeBackInput(back)) {
        m_drawable->setButtonsEnabled(false);
        // The created dots belong to the menu and not to the drawable, so they are disabled
        // separately.
        for (const auto& dot : m_dots)
            if (dot->getDot()) dot->getDot()->setEnabled(false);
        requestBack();
    }
    const bool league = m_member.kind == Member::kLeague;
    if (league) m_drawable->execute(dt);
    // A single page needs no placing or following. The focus picks a page in layoutPages and the
    // scroll picks one after it, so a moving list has the last word.
    if (m_pageCount > 1) {
        layoutPages();
        followScroll();
    }
    if (!league) m_drawable->execute(dt);
    // The first card takes its painted scale once the first transition into the screen is over.
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    const bool transitionDone = meta ? meta->getMenuViewMgr().isTransitionFinished() : true;
    // A zero scale is not taken but tried again next frame. Once taken, the scale is not read here
    // again, even after a stop and a new start.
    if (first && transitionDone && !m_scaleTaken && first->getPaintedScale().x != 0.0f) {
        m_scaleTaken = true;
        first->setAppliedScale(first->getPaintedScale());
    }
    return -1;
}

void GhostsHelpMenu::paint(Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    // Projected before the drawable's state is pushed, so this is the menu's own origin;
    // layoutPages subtracts it to turn a screen place into the menu's space.
    const Vector4 origin = projectPointToScreen(graphic, {0.0f, 0.0f, 0.0f}, false);
    m_paintOrigin = {origin.x, origin.y};
    graphic->pushState();
    m_drawable->paint(graphic);
    graphic->popState();
    // Painted after the drawable's state is popped, so the created dots lie over it and use the
    // menu's own space.
    for (const auto& dot : m_dots) dot->paint(graphic);
}

void GhostsHelpMenu::requestBack() {
    m_backRequested = true;
    if (m_member.kind == Member::kLeague) setFlag(kBackToLeagueFlag);
}

void GhostsHelpMenu::buttonClickFinished(Button* button) {
    if (!button) return;
    if (button == m_drawable->getBackButtonOf()) {
        requestBack();
        // The weekly gift disables its buttons on back as well as on continue, so one choice is
        // not followed by the other.
        if (m_member.kind == Member::kWeeklyGift) m_drawable->setButtonsEnabled(false);
        return;
    }
    Card* card = nullptr;
    Dot* dot = nullptr;
    if (findDot(button, card, dot)) {
        // A tap on the current page's dot is consumed without scrolling.
        if (button != m_currentDot) goToPage(card, dot);
        return;
    }
    if (button == m_drawable->getNextButton()) {
        if (m_member.kind == Member::kWeeklyGift) {
            m_finished = true;
            m_drawable->setButtonsEnabled(false);
        } else if (m_member.kind == Member::kLeague) {
            continueLeague();
        }
    }
}

void GhostsHelpMenu::continueLeague() {
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    // A transport set on the menu goes before the meta state's. With neither it stays null, which
    // rules out online play and leads to the main menu path.
    ComMgr* transport = m_transport ? m_transport : (meta ? meta->getComMgr() : nullptr);
    PlayersDataMgr* players = PlayersDataMgr::getSingleton();
    const bool online = players && players->isOnline();
    if (transport && transport->canPlayOnline() && online) {
        setFlag(kPlayFlag);
        return;
    }
    MainMenu* main = m_mainMenu ? m_mainMenu : (meta ? meta->getMainMenu() : nullptr);
    if (main) {
        if (transport && transport->isMultiplayerGamingRestricted())
            main->setErrorPopupTexts("STR_ERROR_NETWORK", "STR_ERROR_NETWORK_UNDERAGE");
        // Tested after the restriction, so for a player who is both restricted and offline the
        // missing network is the text set last.
        if (!online) main->setErrorPopupTexts("STR_ERROR_NETWORK", "STR_ERROR_NO_NETWORK");
        main->clearNavigatorFocus();
        main->requestErrorPopupAtStart();
    }
    // Set with or without a main menu to tell, so a continue ends in one of the two flags.
    setFlag(kBackToMenuFlag);
}

// On false the two outputs are left as they were.
bool GhostsHelpMenu::findDot(Button* button, Card*& card, Dot*& dot) const {
    Dot* firstDot = m_drawable->getFirstDot();
    if (firstDot && firstDot->getDot() == button) {
        card = m_drawable->getFirstCard();
        dot = firstDot;
        return true;
    }
    for (size_t i = 0; i < m_dots.size(); ++i) {
        if (m_dots[i]->getDot() != button) continue;
        card = m_cards[i].get();
        dot = m_dots[i].get();
        return true;
    }
    return false;
}

void GhostsHelpMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    if (connected) {
        // A focus already held is kept, so a second controller coming in does not move it.
        if (!getNavigator()->getFocus()) getNavigator()->setFocus(m_drawable->getBackButtonOf());
    } else if (!isAnyDeviceConnected()) {
        getNavigator()->setFocus(nullptr);
    }
}

Card* GhostsHelpMenu::getCardOfPage(int32_t page) const {
    if (page == 0) return m_drawable->getFirstCard();
    // Pages are shifted by one against the list: with two created cards, page 2 is m_cards[1] and
    // page 3 gives null.
    if (page < 1 || page > static_cast<int32_t>(m_cards.size())) return nullptr;
    return m_cards[static_cast<size_t>(page - 1)].get();
}

Dot* GhostsHelpMenu::getDotOfPage(int32_t page) const {
    if (page == 0) return m_drawable->getFirstDot();
    if (page < 1 || page > static_cast<int32_t>(m_dots.size())) return nullptr;
    return m_dots[static_cast<size_t>(page - 1)].get();
}

int32_t GhostsHelpMenu::getCurrentPage() const {
    // The bound is inclusive because there is one page more than created cards. The test of
    // m_currentCard matters when there is no first card either: null would match null and report
    // page 0 instead of -1.
    for (int32_t page = 0; page <= static_cast<int32_t>(m_cards.size()); ++page)
        if (m_currentCard && getCardOfPage(page) == m_currentCard) return page;
    return -1;
}

// --- Paging ---

void GhostsHelpMenu::selectPage(Card* card, Dot* dot, bool force) {
    // Selecting the current card again does nothing, which lets layoutPages and followScroll call
    // this every frame; force is for start, where the page is already current.
    if (!card || (card == m_currentCard && !force)) return;
    // The old page is reset before the new one is set, so when both are the same, as at start, the
    // new states win: the dot goes to 0 and then 1, the picture to 2 and then 0.
    if (m_currentDot) {
        m_currentDot->setEnabled(true);
        m_currentDot->setState(0);
    }
    m_currentDot = dot ? dot->getDot() : nullptr;
    if (m_currentDot) m_currentDot->setState(1);
    if (m_currentCard) m_currentCard->setPictureState(2);
    card->setPictureState(0);
    m_currentCard = card;
    const bool focus = m_member.kind != Member::kLeague || !force;
    // The focus has to move with the page: left on the old card, it would make layoutPages select
    // that card again in the next frame.
    if (focus && isAnyDeviceConnected() && card->getButton()) getNavigator()->setFocus(card->getButton());
}

void GhostsHelpMenu::layoutPages() {
    Card* first = m_drawable->getFirstCard();
    GhostsHelpMenuScrollContainer* container = m_drawable->getContainer();
    Dot* firstDot = m_drawable->getFirstDot();
    if (!first || !first->getButton() || !container) return;
    const float g = container->getGap();
    const float w = container->getBoundingBox().getWidth();
    Button* f = first->getButton();
    // With a container 1000 wide the first card stands at -500; only the weekly gift adds its
    // shift to that.
    f->setX(-w / 2.0f + (m_member.kind == Member::kWeeklyGift ? m_member.firstCardShift : 0.0f));
    if (getNavigator()->getFocus() == f) selectPage(first, firstDot, false);
    MyButton* firstDotButton = firstDot ? firstDot->getDot() : nullptr;
    // The row counts 80 for each page: with 4 pages it is 320 wide, so the first dot goes to -160.
    if (firstDotButton) firstDotButton->setX(-(static_cast<float>(m_pageCount) * kDotSpacing) / 2.0f);
    // From here on, a is the running abscissa the next card is placed from: -500 and a gap of 20
    // give -480.
    float a = f->getX() + g;
    // The created dots are painted by the controller: their places are the first dot's painted
    // place brought into the controller's space.
    const Vector2 painted = firstDotButton ? firstDotButton->getScreenPosition() : Vector2();
    // With the first dot painted at 340 and the menu's origin at 100, dx is 240, and the created
    // dots go to 320, 400 and so on.
    const float dx = painted.x - m_paintOrigin.x, dy = painted.y - m_paintOrigin.y;
    const Vector2 firstScale = first->getPaintedScale();
    for (size_t i = 0; i < m_cards.size(); ++i) {
        Card& card = *m_cards[i];
        if (MyButton* dot = m_dots[i]->getDot()) {
            dot->setX(dx + static_cast<float>(i + 1) * kDotSpacing);
            dot->setY(dy);
            dot->execute(m_frameDt);
        }
        // A zero scale is not handed on, so the cards keep the one they have until the first card
        // has a usable one.
        if (firstScale.x != 0.0f && firstScale.y != 0.0f) card.setAppliedScale(firstScale);
        const float s = card.getAppliedScale().x, wi = card.getWidth();
        float x = 0.0f;
        if (i == 0) {
            if (m_member.kind == Member::kLeague) {
                // With scales of 1, widths of 400 and a at -480, x is 200 - 480 + 200 = -80. The
                // running value becomes 120 with no gap added, so the next card stands at 320.
                x = first->getAppliedScale().x * first->getWidth() / 2.0f + s * a + s * wi / 2.0f;
                a = x + s * wi / 2.0f;
            } else {
                // The card's own width stands for both halves here; the first card's does not
                // enter. The same numbers give x = -480 + 400 = -80, and a becomes 140 with the
                // gap, so the next card stands at 340.
                x = s * (a + wi);
                a = x + s * wi / 2.0f + g;
            }
        } else {
            // From the second created card on, a is the left edge: 140 and a width of 400 give the
            // centre 340 and the next edge 560.
            x = a + s * wi / 2.0f;
            a = a + s * wi + g;
        }
        if (Button* button = card.getButton()) {
            button->setX(x);
            // This is how a controller turns pages: moving the focus to a card makes its page
            // current in the next layout.
            if (getNavigator()->getFocus() == button) selectPage(&card, m_dots[i].get(), false);
        }
        // Run after its place is set, so the card's frame already works with the new x.
        card.execute(m_frameDt);
    }
}

void GhostsHelpMenu::followScroll() {
    ButtonsScrollableMenu* list = m_drawable->getList();
    if (!list) return;
    ScrollableMenu::Axis& axis = list->horizontal();
    // A list at rest keeps its page. A ramp is ignored too, because on its way to a tapped page it
    // passes over other cards, which would take the selection away.
    if (axis.motion.velocity == 0.0f || axis.motion.rampActive) return;
    // The content's abscissa under the middle of the view.
    const float probe = axis.contentMin + axis.motion.position + axis.viewLength() / 2.0f;
    const Vector2 origin = list->getContentOrigin();
    for (int32_t page = 0; page < m_pageCount; ++page) {
        Card* card = getCardOfPage(page);
        Button* button = card ? card->getButton() : nullptr;
        if (!button) continue;
        // The content origin is taken off the screen position, so the card and the probe are
        // compared in the same space.
        const float at = button->getScreenPosition().x - origin.x;
        const AARectangle box = button->getBoundingBox();
        // Both ends count, and the first page that matches wins. A probe in the gap between two
        // cards matches none and leaves the current page as it is.
        if (probe >= at + box.minX && probe <= at + box.maxX) {
            selectPage(card, getDotOfPage(page), false);
            return;
        }
    }
}

void GhostsHelpMenu::goToPage(Card* card, Dot* dot) {
    // Selected before the list moves, so the dot changes at once and the focus, with a device
    // connected, already stands on the target card.
    selectPage(card, dot, false);
    ButtonsScrollableMenu* list = m_drawable->getList();
    if (!list || !card || !card->getButton()) return;
    const float at = card->getButton()->getScreenPosition().x - list->getContentOrigin().x;
    const float target = list->getAxisContentOffset(ScrollableMenu::kAxisHorizontal, at, 0.5f);
    list->scrollAxesTo(ScrollableMenu::kAxisHorizontal, target);
}

void GhostsHelpMenu::linkNavigation() {
    ButtonsNavigator* nav = getNavigator();
    // start links anew each time, because the back button may be shown in one showing and hidden
    // in the next, which changes the links.
    nav->clearLinks();
    Button* back = m_drawable->getBackButtonOf();
    Button* next = m_drawable->getNextButton();
    Card* firstCard = m_drawable->getFirstCard();
    Button* first = firstCard ? firstCard->getButton() : nullptr;
    const int32_t cards = static_cast<int32_t>(m_cards.size());
    // An index out of range gives null and link drops a null end, so a slideshow without created
    // cards needs no checks of its own: cardButton(-1) simply makes no link.
    auto cardButton = [&](int32_t i) -> Button* { return i >= 0 && i < cards ? m_cards[static_cast<size_t>(i)]->getButton() : nullptr; };
    auto link = [nav](Button* from, int32_t direction, Button* to) {
        if (from && to) nav->addLink(from, direction, to);
    };
    // True when the league help shows next in place of back; the links to back are then left out
    // and the first card leads down to next.
    const bool leagueNext = m_member.kind == Member::kLeague && !m_drawable->showsBackButton();
    if (!leagueNext) {
        link(back, NavRight, first);
        link(back, NavDown, first);
    }
    // The weekly gift's continue goes to its last card (a single page: none).
    if (m_member.kind == Member::kWeeklyGift) link(next, NavLeft, cardButton(cards - 1));
    if (!leagueNext) {
        link(first, NavUp, back);
        link(first, NavLeft, back);
    } else {
        link(first, NavDown, next);
        if (m_pageCount < 3) {
            link(first, NavRight, next);
            link(next, NavUp, first);
        } else {
            // From three pages on, next is tied to the last card: with 3 pages that is
            // cardButton(1).
            link(next, NavUp, cardButton(cards - 1));
            link(cardButton(cards - 1), NavRight, next);
        }
    }
    // The cards form a chain that does not wrap: with two created cards, first, 0 and 1 are linked
    // both ways. The last card gets no right link in this loop; that is left to the links of the
    // single kinds.
    for (int32_t i = 0; i < cards; ++i) {
        if (i == 0) link(first, NavRight, cardButton(0));
        link(cardButton(i), NavLeft, i == 0 ? first : cardButton(i - 1));
        if (i < cards - 1) link(cardButton(i), NavRight, cardButton(i + 1));
        if (m_member.kind == Member::kLeague) link(cardButton(i), NavDown, next);
    }
    // The way back of the left link from next made above.
    if (m_member.kind == Member::kWeeklyGift) link(cardButton(cards - 1), NavRight, next);
}
