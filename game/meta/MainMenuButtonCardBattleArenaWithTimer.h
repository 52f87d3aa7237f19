#pragma once
// The main menu's battle-arena card ("card_battlearena"): a whole-drawable button with the title
// "STR_BATTLE_ARENA" and, under it, when the current league ends ("txt Ending Timer"). While the
// player is online the card shows its online look (view state 1) and the timer: "STR_UI_LEAGUE_END_SOON"
// for the last ten minutes, else "STR_UI_LEAGUE_ENDSIN", a blank and the network clock's countdown;
// offline it shows view state 0 and no timer.
//
// The league and weekly-gift buttons of the same menu lie partly over the card: a touch inside
// either of them (their bounds moved by where each was last painted) is theirs, and the card does
// not run its button in that frame.

#include "game/widgets/MyDynamicDrawableButton.h"

#include <cstdint>
#include <string>

class NetworkClock;

class MainMenuButtonCardBattleArenaWithTimer : public MenuUtils::MyDynamicDrawableButton {
public:
    static constexpr int32_t kTitleSlot = 0;
    static constexpr int32_t kTimerSlot = 1;
    static constexpr int32_t kOfflineState = 0;
    static constexpr int32_t kOnlineState = 1;
    // At most this many seconds left (and at least one) read "STR_UI_LEAGUE_END_SOON".
    static constexpr int64_t kEndSoonSeconds = 600;

    MainMenuButtonCardBattleArenaWithTimer(Kesto::ButtonListener* listener, uint32_t elementNameHash);

    // The two buttons the card yields touches to (not owned; null: none). Set by the menu at its
    // start.
    void setOverlappingButtons(MenuUtils::MyDynamicDrawableButton* league, MenuUtils::MyDynamicDrawableButton* gift);
    MenuUtils::MyDynamicDrawableButton* getLeagueButton() const { return m_leagueButton; }
    MenuUtils::MyDynamicDrawableButton* getGiftButton() const { return m_giftButton; }
    // The clock of the countdown (not owned); without one the meta state's.
    void setNetworkClock(NetworkClock* clock) { m_clock = clock; }

    // Online: the online look and the league's ending text; offline: the offline look, no text.
    void updateTimer();
    // Whether the current touch position lies inside one of the overlapping buttons.
    bool isTouchOnOverlappingButton() const;

    // The card's view starts, the title gets its key, the timer is cleared and updated.
    void start() override;
    // The timer is updated; the card's button runs unless the touch is on an overlapping button.
    int32_t execute(int64_t dt) override;

    // The timer's current text ("" when none).
    std::string getTimerText() const;

private:
    NetworkClock* clock() const;
    void setTimerText(const std::string& text);

    MenuUtils::MyDynamicDrawableButton* m_leagueButton = nullptr;
    MenuUtils::MyDynamicDrawableButton* m_giftButton = nullptr;
    NetworkClock* m_clock = nullptr;
};
