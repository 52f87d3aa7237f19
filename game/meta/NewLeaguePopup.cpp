/*
 * Runs the monthly league popup as a small state machine over one shared instance. start moves the
 * league records on, looks up last month's league and picks the first layout state; answer,
 * reached from a click or from the back input in execute, then moves on to the starting victories
 * or stops the popup. m_hasSecondPage carries that choice from one to the other, and the enabled
 * flag of m_yes holds the player back while the gauge fills. The widget pointers are filled by
 * createElement as the layout is built, and a layout may lack a part, so they are tested for null
 * before use.
 */
#include "game/meta/NewLeaguePopup.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/time/TimeMgr.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/Badge2DMenuSlot.h"
#include "game/meta/FrontEndPopupInput.h"
#include "game/meta/FrontEndPopupParts.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/widgets/MyAnimatedGauge.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <algorithm>
#include <cstdio>

using namespace Kesto;

namespace {

constexpr const char* kStartTitleKey = "STR_UI_LEAGUE_START_TITLE";
constexpr const char* kStartKey = "STR_UI_LEAGUE_START";
constexpr const char* kEndTitleKey = "STR_UI_LEAGUE_END_TITLE";
constexpr const char* kEndKey = "STR_UI_LEAGUE_END";
constexpr const char* kBonusKey = "STR_UI_LEAGUE_START_BONUS";
constexpr const char* kAcceptKey = "STR_WHATSNEW_ACCEPTBUTTON";
constexpr const char* kNextKey = "STR_WHATSNEW_NEXTBUTTON";
constexpr uint32_t kAllEffects = 255;
// The gauge picture's margins (picture pixels) and its least fill.
constexpr float kGaugeMargin = 68.0f;
constexpr float kGaugeMinimum = 0.03f;
// The layout's element whose parts follow the page.
constexpr int32_t kPagesPart = 1;
constexpr int32_t kTitleSize = 100, kTextSize = 75, kYesSize = 120;

// Set only by acquire. It is cleared by destroyShared before the delete, and by the destructor
// when the shared popup is deleted from elsewhere, so getShared does not hand out a deleted popup.
NewLeaguePopup* s_shared = nullptr;

const HashedName kPreviousBadge("previous_Badge");
const HashedName kRewardBadge("badge_reward");
const HashedName kNextGauge("next_Gauge");

// Falls back to the key itself when there is no text manager, so the caller still has a string to
// join and show.
std::string localText(const char* key) {
    TextMgr* texts = TextMgr::getSingleton();
    return texts ? texts->getStringValue(key) : std::string(key);
}

// The badge of the element, made the first time, wrapped on every later build.
void makeBadge(Badge2DMenuSlot*& slot, GameElement*& out) {
    // The slot is a reference to the popup's own member, so the first call also stores the badge
    // there. Later calls leave the member alone and put a new wrapper around the same badge, which
    // remains the one that setBadge is called on.
    if (slot) {
        out = new DrawableMultiComponent(slot);
        return;
    }
    slot = new Badge2DMenuSlot();
    out = slot;
}

} // namespace

// Loads only while the use count is 0, then adds one to the count on each call. Two calls in a row
// leave m_useCount at 2 and m_loads at 1.
NewLeaguePopup* NewLeaguePopup::acquire() {
    if (!s_shared) s_shared = new NewLeaguePopup();
    if (s_shared->m_useCount == 0) {
        s_shared->load();
        ++s_shared->m_loads;
    }
    ++s_shared->m_useCount;
    return s_shared;
}

NewLeaguePopup* NewLeaguePopup::getShared() { return s_shared; }

void NewLeaguePopup::destroyShared() {
    if (!s_shared) return;
    NewLeaguePopup* popup = s_shared;
    // Cleared first, so code that calls getShared during the stop or the unload below already gets
    // null.
    s_shared = nullptr;
    popup->stopNow();
    if (popup->m_useCount > 0) popup->unload();
    delete popup;
}

NewLeaguePopup::NewLeaguePopup() {
    // The layout is built here and not left to a base constructor, because a virtual call made
    // from a base constructor would not reach this class's createElement, and m_yes would stay
    // null.
    buildLayout(djb2Hash(kLayout));
    if (!m_yes) return;
    m_yes->setEffects(kAllEffects);
    m_yes->setTextLayout(FitBox, kYesSize, 340.0f, 0.0f, 50.0f, 0.0f);
}

NewLeaguePopup::~NewLeaguePopup() {
    // After destroyShared the pointer is already null. The test also lets a popup built directly
    // through the public constructor go away without touching the shared one.
    if (s_shared == this) s_shared = nullptr;
}

// The name is tried against the badges, the gauge, the button and the labels in turn, and the
// first match ends the call. Each widget is made once and its member kept, so a later build does
// not replace the object the other methods work on.
void NewLeaguePopup::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash == kPreviousBadge.value || elementNameHash == kRewardBadge.value) {
        makeBadge(elementNameHash == kPreviousBadge.value ? m_previousBadge : m_rewardBadge, out);
        return;
    }
    if (elementNameHash == kNextGauge.value) {
        // An existing gauge is wrapped like the badges, so m_nextGauge remains the object that
        // showStartBonusPage animates and execute polls.
        if (m_nextGauge) {
            out = new DrawableMultiComponent(m_nextGauge);
            return;
        }
        m_nextGauge = new MyAnimatedGauge(drawable ? drawable->getNameHash() : 0u, true, kGaugeMargin, kGaugeMargin, kGaugeMinimum);
        out = m_nextGauge;
        return;
    }
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Yes", m_yes, MenuUtils::kLightFont, kAcceptKey,
                                       this, out, true))
        return;
    // slot points at the member itself, so one loop can both test and fill the four label
    // pointers.
    struct Label {
        const char* name;
        MenuUtils::MyTextLabel** slot;
        uint32_t font;
        int32_t size;
    };
    const Label labels[] = {{"title", &m_title, MenuUtils::kLightFont, kTitleSize},
                            {"text", &m_text, MenuUtils::kLargeFont, kTextSize},
                            {"date", &m_date, MenuUtils::kLightFont, kTextSize},
                            {"text_Gauge", &m_textGauge, MenuUtils::kLargeFont, kTextSize}};
    for (const Label& label : labels) {
        // Has to be read before the call below, which may fill the slot: afterwards a new label
        // and a reused one would look the same. A reused label returns early and keeps the layout
        // it was given when made.
        const bool fresh = !*label.slot;
        if (!MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, label.name, *label.slot, label.font, nullptr, out))
            continue;
        if (!fresh) return;
        FrontEndPopups::layOutText(*label.slot, *this, label.size, label.size);
        // The league's story wraps and shrinks to its box.
        if (label.slot == &m_text && hasBounds()) m_text->setTextLayoutInRect(WrappedShrink, kTextSize, getBounds(), 0.0f, 0.0f);
        return;
    }
}

void NewLeaguePopup::setFocusOnButton(bool focus) {
    if (focus && m_yes) setFocus(m_yes);
    else clearFocus();
    getNavigator()->clearLinks();
}

// Without a time manager the result is an empty string. Without a text manager the date is still
// formatted, with kNoLanguage in place of the first language.
std::string NewLeaguePopup::monthYearOf(const Date& date) {
    TextMgr* texts = TextMgr::getSingleton();
    TimeMgr* time = TimeMgr::getSingleton();
    return time ? time->formatMonthYear(date, texts ? texts->getLanguageAt(0) : TextMgr::kNoLanguage) : std::string();
}

void NewLeaguePopup::start() {
    // A popup closed before its gauge had filled left "BT Yes" disabled.
    if (m_yes) m_yes->setEnabled(true);
    DynamicDrawableMenu::start();
    LeagueMgr& leagues = SaveGame::get().getLeagueMgr();
    // Has to come before the lookup below: once an ended league has been replaced, the current
    // start date belongs to the new month, and the month before it is that of the league just
    // closed.
    leagues.startNewLeagueIfEnded();
    const League previous = leagues.findLeagueOfPreviousMonth(leagues.getCurrentLeagueStartDate());
    // Decides the whole flow. A reward of 3 victories gives state 0 with a second page pending; a
    // reward of 0 gives state 1, and the first answer closes the popup.
    m_hasSecondPage = previous.getRankingReward() > 0;
    // The page first: the layout hands its state to its parts, then the badges show their rankings.
    setState(m_hasSecondPage ? kEndedWithReward : kNewLeague);
    if (m_previousBadge) m_previousBadge->setBadge(previous.m_ranking);
    if (m_hasSecondPage) {
        if (m_rewardBadge) m_rewardBadge->setBadge(previous.m_ranking);
        if (m_title) m_title->setTextKey(kEndTitleKey);
        // The text joins a localized sentence, a line break and the ranking's own name, so it is
        // set as a finished string and not by key.
        if (m_text) m_text->setTextString(localText(kEndKey) + "\n" + previous.m_ranking.getDisplayText());
        if (m_date) m_date->setTextString(monthYearOf(previous.m_startDate));
        if (m_yes) m_yes->setTextKey(kNextKey);
        return;
    }
    if (m_title) m_title->setTextKey(kStartTitleKey);
    if (m_text) m_text->setTextKey(kStartKey);
    if (m_date) m_date->setTextString(monthYearOf(leagues.getCurrentLeagueStartDate()));
    if (m_yes) m_yes->setTextKey(kAcceptKey);
}

// 3 victories of 4 give 0.75, and 5 of 4 are cut to 1. The counts become doubles before the
// division, since in whole numbers 3 / 4 would be 0.
float NewLeaguePopup::gaugeRatio(uint64_t victories, uint64_t needed) {
    // A broken record needing no victory shows the gauge full.
    if (needed == 0) return 1.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(victories) / static_cast<double>(needed)));
}

void NewLeaguePopup::showStartBonusPage() {
    const LeagueMgr& leagues = SaveGame::get().getLeagueMgr();
    setState(kStartBonus);
    // The badge and counts come from the current league, the one start has opened, and not from
    // last month's league shown on the first page.
    if (m_rewardBadge) m_rewardBadge->setBadge(leagues.getCurrentRanking());
    if (m_date) m_date->setTextString(monthYearOf(leagues.getCurrentLeagueStartDate()));
    if (m_title) m_title->setTextKey(kStartTitleKey);
    if (m_text) m_text->setTextKey(kBonusKey);
    if (m_yes) m_yes->setTextKey(kAcceptKey);
    const uint64_t victories = leagues.getCurrentVictoriesForRanking();
    const uint64_t needed = leagues.getVictoriesNeededForCurrentRanking();
    if (m_nextGauge) {
        // Emptied first, so the fill runs from zero even if an earlier opening left the gauge part
        // full.
        m_nextGauge->setValueNow(0.0f);
        m_nextGauge->animateTo(kGaugeFillMs, gaugeRatio(victories, needed));
    }
    if (m_textGauge) {
        // A 64-bit count has at most 20 digits, so two of them with " / " and the closing zero
        // need at most 44 of the 48 bytes. The count is not cut as the gauge is: 5 victories of 4
        // read "5 / 4".
        char count[48];
        std::snprintf(count, sizeof count, "%llu / %llu", static_cast<unsigned long long>(victories),
                      static_cast<unsigned long long>(needed));
        m_textGauge->setText(count);
    }
    // Disabled only once the fill has been started; execute enables it again when the gauge
    // reports its animation done.
    if (m_yes) m_yes->setEnabled(false);
    // With the flag cleared, the next answer closes the popup instead of showing this page again.
    m_hasSecondPage = false;
}

void NewLeaguePopup::stop() {
    if (!isStopped()) {
        clearFocus();
        DynamicDrawableMenu::stop();
    }
    // Done even when the popup is already stopped, so a pending page cannot outlive the opening it
    // belongs to.
    m_hasSecondPage = false;
}

void NewLeaguePopup::answer() {
    if (m_hasSecondPage) showStartBonusPage();
    else stop();
}

int32_t NewLeaguePopup::execute(int64_t dt) {
    if (isFinished()) return 0;
    // Comes before the back input is read, so the call that finds the gauge full can already
    // accept an answer. A missing gauge counts as done; otherwise the button would stay disabled
    // for good.
    if (m_yes && !m_yes->isEnabled() && (!m_nextGauge || m_nextGauge->isAnimationDone())) m_yes->setEnabled(true);
    // Goes to answer and not to handleButtonClick, so the back input turns or closes the page
    // without telling the listener.
    if (!isStopped() && FrontEndPopups::isBackInputTaken(m_yes)) answer();
    return DynamicDrawableMenu::execute(dt);
}

// The last argument picks the question: false asks whether the page has stopped, true whether its
// closing look is over too. execute needs both, as a stopped popup still has to run its layout
// until it is finished.
bool NewLeaguePopup::isStopped() { return FrontEndPopups::isPageStopped(*this, kPagesPart, false); }

bool NewLeaguePopup::isFinished() { return FrontEndPopups::isPageStopped(*this, kPagesPart, true); }

void NewLeaguePopup::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    FrontEndPopups::followControllerConnection(*this, m_yes, connected);
    getNavigator()->clearLinks();
}

Button* NewLeaguePopup::getDefaultButton() { return m_yes; }

void NewLeaguePopup::handleButtonClick(Button* button) {
    if (button && button == m_yes) answer();
    // Called after answer, so the listener finds the popup either on its second page or already
    // stopped. A click that only turned the page is reported as well, so a listener that waits for
    // the closing has to check isStopped.
    if (m_listener) m_listener->buttonClickFinished(button);
}
