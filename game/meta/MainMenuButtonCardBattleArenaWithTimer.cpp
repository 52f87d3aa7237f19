/*
 * Runs the battle-arena card: a title, a countdown to the league's end, and a button that gives
 * way to two others lying over it. Both start and execute go through updateTimer, which picks the
 * online or offline look and then the timer text from the network clock. Execute next compares the
 * touch position with the two overlapping buttons and runs the card's own button only if neither
 * contains it. Those buttons and an injected clock are borrowed pointers, so they must outlive
 * their use here or be reset to null.
 */
#include "game/meta/MainMenuButtonCardBattleArenaWithTimer.h"

#include "engine/core/hash/HashedName.h"
#include "engine/input/InputMgr.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/ui/Button.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/MetaStateMgr.h"
#include "game/online/NetworkClock.h"

using namespace Kesto;

namespace {

const HashedName kTitleElement("title");
const HashedName kTimerElement("txt Ending Timer");
constexpr int32_t kTitleSize = 70;
constexpr int32_t kTimerSize = 30;
constexpr const char* kTitleKey = "STR_BATTLE_ARENA";

std::string localText(const char* key) {
    TextMgr* texts = TextMgr::getSingleton();
    // Without a text manager the key itself is shown in place of the text.
    return texts ? texts->getStringValue(key) : std::string(key);
}

// The button's bounds moved to where it was last painted, on the logical screen.
bool isOnButton(const MenuUtils::MyDynamicDrawableButton* widget, float x, float y) {
    Button* button = widget ? widget->getButton() : nullptr;
    if (!button) return false;
    const Vector2 at = button->getScreenPosition();
    const AARectangle bounds = button->getBoundingBox();
    // The bounding box is relative to the button, so its painted position is added: a box from -50
    // to 50 painted at x 300 covers 250 to 350, and a touch at 320 is inside.
    return AARectangle(bounds.minX + at.x, bounds.minY + at.y, bounds.maxX + at.x, bounds.maxY + at.y).contains(x, y);
}

} // namespace

MainMenuButtonCardBattleArenaWithTimer::MainMenuButtonCardBattleArenaWithTimer(ButtonListener* listener, uint32_t elementNameHash) {
    // Each slot number is tied to an element name here; the styles below and the later getTextView
    // calls use the same numbers.
    setTextSlotName(kTitleSlot, kTitleElement.value);
    setTextSlotName(kTimerSlot, kTimerElement.value);
    attachButton(elementNameHash, listener);
    setTextStyle(kTitleSlot, MenuUtils::kLightFont, static_cast<int32_t>(AlignKeepInside), FitBox, kTitleSize);
    setTextStyle(kTimerSlot, MenuUtils::kLightFont, static_cast<int32_t>(AlignKeepInside), FitBox, kTimerSize);
}

void MainMenuButtonCardBattleArenaWithTimer::setOverlappingButtons(MenuUtils::MyDynamicDrawableButton* league,
                                                                   MenuUtils::MyDynamicDrawableButton* gift) {
    m_leagueButton = league;
    m_giftButton = gift;
}

NetworkClock* MainMenuButtonCardBattleArenaWithTimer::clock() const {
    // An injected clock wins. The meta state's clock is fetched anew at each call and not stored,
    // so no pointer to it is kept between frames.
    if (m_clock) return m_clock;
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    return meta ? &meta->getNetworkClock() : nullptr;
}

std::string MainMenuButtonCardBattleArenaWithTimer::getTimerText() const {
    const TextView* timer = getTextView(kTimerSlot);
    return timer && timer->getText() ? timer->getText() : "";
}

void MainMenuButtonCardBattleArenaWithTimer::setTimerText(const std::string& text) {
    TextView* timer = getTextView(kTimerSlot);
    // Laid out again only when it changes: the timer is refreshed every frame.
    if (timer && (!timer->getText() || text != timer->getText())) timer->setTextString(text);
}

void MainMenuButtonCardBattleArenaWithTimer::updateTimer() {
    PlayersDataMgr* players = PlayersDataMgr::getSingleton();
    const bool online = players && players->isOnline();
    const int32_t look = online ? kOnlineState : kOfflineState;
    // This runs every frame, so the state is set only when the look really changes.
    if (getState() != look) setState(look);
    if (!online) {
        setTimerText("");
        return;
    }
    NetworkClock* networkClock = clock();
    // -1 stands for no clock. It falls outside the range tested next, so that case takes the last
    // branch with an empty countdown.
    const int64_t seconds = networkClock ? networkClock->secondsUntilLeagueEnd() : -1;
    // 600 seconds reads as ending soon and 601 as a countdown; 0 and negative values also go to
    // the countdown branch.
    if (seconds >= 1 && seconds <= kEndSoonSeconds) {
        setTimerText(localText("STR_UI_LEAGUE_END_SOON"));
        return;
    }
    const std::string countdown = networkClock ? networkClock->formatCountdown(0, seconds, false) : std::string();
    setTimerText(localText("STR_UI_LEAGUE_ENDSIN") + " " + countdown);
}

bool MainMenuButtonCardBattleArenaWithTimer::isTouchOnOverlappingButton() const {
    InputMgr* input = InputMgr::getSingleton();
    // Without input no button can claim the touch, so the card runs as usual.
    if (!input) return false;
    int32_t x = 0, y = 0;
    input->getTouchPosition(x, y);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return isOnButton(m_leagueButton, fx, fy) || isOnButton(m_giftButton, fx, fy);
}

void MainMenuButtonCardBattleArenaWithTimer::start() {
    MyDynamicDrawableButton::start();
    if (TextView* title = getTextView(kTitleSlot)) title->setTextKey(kTitleKey);
    // Emptied first so that a text from an earlier run does not remain; updateTimer then fills it
    // if the player is online.
    if (TextView* timer = getTextView(kTimerSlot)) timer->setText("");
    updateTimer();
}

int32_t MainMenuButtonCardBattleArenaWithTimer::execute(int64_t dt) {
    // Updated before the touch test, so the countdown keeps moving in frames where the card gives
    // way.
    updateTimer();
    // Returning here skips the base class's execute altogether, so the card's button gets no
    // processing in this frame.
    if (isTouchOnOverlappingButton()) return -1;
    return MyDynamicDrawableButton::execute(dt);
}
