/*
 * Makes one card of the league history, either for a past league with its month and year or for
 * the running one with a countdown. The constructor names the text slots, attaches the button,
 * which creates the elements, and only then styles and fills the texts and the badge. The league
 * is held by the card for its whole life, so start can set the badge again. While the card runs,
 * execute refreshes the countdown of the current card; a past card's texts do not change.
 */
#include "game/meta/LeagueHistoryMenuButtonCardDrawable.h"

#include "engine/services/PlayersDataMgr.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/time/TimeMgr.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/Badge2DMenuSlot.h"
#include "game/online/NetworkClock.h"

using namespace Kesto;

namespace {

constexpr uint32_t kBadge = djb2Hash("badge");
constexpr int32_t kKeepInside = static_cast<int32_t>(AlignKeepInside);
constexpr int32_t kSmallTextSize = 50;
constexpr int32_t kNameTextSize = 100;
// Text slots: the past card's date and name; the current card's title, timer and name.
constexpr int32_t kDateSlot = 0, kPastNameSlot = 1;
// Slot numbers overlap between the two kinds of card: slot 1 is the name on a past card but the
// timer on the current one. A slot constant is therefore valid only together with the matching
// m_isCurrent.
constexpr int32_t kCurrentTitleSlot = 0, kTimerSlot = 1, kCurrentNameSlot = 2;

// Returns the hash as well as registering the name, so a slot can be named in one expression.
uint32_t registered(const char* name) {
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name);
    return hash;
}

float widthOfLayout() {
    DrawableRepository* repository = DrawableRepository::getGlobal();
    // A missing repository, layout or drawable ends in a width of 0, in which case the menu
    // advances by the gap alone.
    const int32_t index = repository ? repository->findIndex(LeagueHistoryMenuButtonCardDrawable::kLayout) : -1;
    Drawable* drawable = index >= 0 ? repository->getDrawable(index) : nullptr;
    return drawable ? drawable->getBounds().getWidth() : 0.0f;
}

} // namespace

LeagueHistoryMenuButtonCardDrawable::LeagueHistoryMenuButtonCardDrawable(ButtonListener* listener, uint16_t index,
                                                                         bool isCurrent, const League& league,
                                                                         NetworkClock* clock)
    : m_league(league), m_clock(clock), m_index(index), m_isCurrent(isCurrent) {
    registered("CARD_League_bun");
    registered("badge");
    if (isCurrent) {
        setTextSlotName(kCurrentTitleSlot, registered("txt Current League"));
        setTextSlotName(kTimerSlot, registered("txt Ending Timer"));
        setTextSlotName(kCurrentNameSlot, registered("badge_name"));
    } else {
        setTextSlotName(kDateSlot, registered("txt Date"));
        setTextSlotName(kPastNameSlot, registered("badge_name"));
    }
    // The slot names must be set before this, as the elements are created here and matched to the
    // slots by name; the text views and m_badge are used only after it.
    attachButton(kLayout, listener);
    const int32_t nameSlot = isCurrent ? kCurrentNameSlot : kPastNameSlot;
    // Slot 0 is the date on a past card and the title on the current one, and both take the same
    // style. The name alone uses the larger font and may wrap.
    setTextStyle(0, MenuUtils::kLightFont, kKeepInside, FitBox, kSmallTextSize);
    if (isCurrent) setTextStyle(kTimerSlot, MenuUtils::kLightFont, kKeepInside, FitBox, kSmallTextSize);
    TextView* name = setTextStyle(nameSlot, MenuUtils::kLargeFont, kKeepInside, WrappedShrink, kNameTextSize);
    if (name) name->setTextString(m_league.m_ranking.getDisplayText());
    if (isCurrent) {
        if (TextView* title = getTextView(kCurrentTitleSlot)) title->setTextKey("STR_UI_LEAGUE_CURRENT");
        updateCountdown();
    } else if (TextView* date = getTextView(kDateSlot)) {
        date->setTextString(monthYearOf(m_league.m_startDate));
    }
    if (m_badge) m_badge->setBadge(m_league.m_ranking);
    m_width = widthOfLayout();
}

LeagueHistoryMenuButtonCardDrawable::~LeagueHistoryMenuButtonCardDrawable() = default;

void LeagueHistoryMenuButtonCardDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash == kBadge) {
        // The first badge element creates the badge; a further one of the same name gets a
        // component around that same badge, so setting m_badge once serves them all.
        if (m_badge) out = new DrawableMultiComponent(m_badge);
        else out = m_badge = new Badge2DMenuSlot();
        return;
    }
    MyDynamicDrawableButton::createElement(drawable, elementNameHash, out);
}

void LeagueHistoryMenuButtonCardDrawable::start() {
    MyDynamicDrawableButton::start();
    if (!m_isCurrent) setState(kPlainState);
    else updateCountdown();
    if (m_badge) m_badge->setBadge(m_league.m_ranking);
}

int32_t LeagueHistoryMenuButtonCardDrawable::execute(int64_t dt) {
    // Refreshed before the base class runs, so a change of state made here is already in place for
    // this frame's step.
    if (m_isCurrent) updateCountdown();
    return MyDynamicDrawableButton::execute(dt);
}

std::string LeagueHistoryMenuButtonCardDrawable::monthYearOf(const Date& date) {
    // A date the league model does not accept gives an empty text, as does a missing time manager.
    // Without a text manager the month is formatted with kNoLanguage.
    if (!League::isDate(date)) return std::string();
    TimeMgr* time = TimeMgr::getSingleton();
    TextMgr* texts = TextMgr::getSingleton();
    if (!time) return std::string();
    return time->formatMonthYear(date, texts ? texts->getLanguageAt(0) : TextMgr::kNoLanguage);
}

void LeagueHistoryMenuButtonCardDrawable::updateCountdown() {
    if (!m_isCurrent) return;
    PlayersDataMgr* players = PlayersDataMgr::getSingleton();
    // Counting needs an online player and a synchronised clock together. If either is lost while
    // the card is shown, the next call returns it to the plain state and empties the timer.
    const bool counting = players && players->isOnline() && m_clock && m_clock->isSynchronised();
    const int32_t state = counting ? kCountdownState : kPlainState;
    // Set only on a change, since this runs every frame.
    if (getState() != state) setState(state);
    TextView* view = getTextView(kTimerSlot);
    const int64_t seconds = counting ? m_clock->secondsUntilLeagueEnd() : 0;
    // The last stretch, from kEndSoonSeconds down to 1 second, shows a fixed text instead of a
    // number. It is set once, and m_endSoon skips the following frames. At 0 or below the
    // formatted countdown is used again.
    if (counting && seconds >= 1 && seconds <= kEndSoonSeconds) {
        if (m_endSoon) return;
        m_endSoon = true;
        m_timer.clear();
        if (view) view->setTextKey(kEndSoonKey);
        return;
    }
    std::string timer = counting ? m_clock->formatCountdown(0, seconds, false) : std::string();
    // The view is touched only when the formatted text differs from the one shown. Leaving the
    // fixed text must pass even if both strings are empty, because m_timer was cleared when that
    // text was set; hence the test of m_endSoon.
    if (!m_endSoon && timer == m_timer) return;
    m_endSoon = false;
    m_timer = std::move(timer);
    if (view) view->setTextString(m_timer);
}
