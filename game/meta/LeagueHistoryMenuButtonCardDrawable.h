#pragma once
// One card of the league history, a whole-layout button on "CARD_League_bun": the league's flat
// badge ("badge"), its ranking's name ("badge_name") and, for a past league, the month and year it
// started ("txt Date"); for the running league "txt Current League" and the countdown to its end
// ("txt Ending Timer"). The card's states: 0 the running league with its countdown, 1 without one
// (every past league, and the running one while offline or before the network date is known).
//
// A past league's start date that is no date (a hand-edited or damaged history) shows no month.

#include "engine/core/hash/HashedName.h"
#include "game/playerdata/League.h"
#include "game/widgets/MyDynamicDrawableButton.h"

#include <cstdint>
#include <string>

class Badge2DMenuSlot;
class NetworkClock;

class LeagueHistoryMenuButtonCardDrawable : public MenuUtils::MyDynamicDrawableButton {
public:
    static constexpr uint32_t kLayout = Kesto::djb2Hash("CARD_League_bun");
    static constexpr int32_t kCountdownState = 0;
    static constexpr int32_t kPlainState = 1;
    // The countdown says "ends soon" from this many seconds left down to 1.
    static constexpr int64_t kEndSoonSeconds = 600;
    static constexpr const char* kEndSoonKey = "STR_UI_LEAGUE_END_SOON";

    // A past card shows league, the current card (isCurrent) the running one; the clock gives the
    // countdown (none: no countdown).
    LeagueHistoryMenuButtonCardDrawable(Kesto::ButtonListener* listener, uint16_t index, bool isCurrent,
                                        const League& league, NetworkClock* clock);
    ~LeagueHistoryMenuButtonCardDrawable() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // A past card goes to state 1; both re-apply their badge.
    void start() override;
    // The current card's countdown follows the clock.
    int32_t execute(int64_t dt) override;

    // The current card: state 0 and the countdown while the player is signed in and the clock
    // has the network time ("STR_UI_LEAGUE_END_SOON" from 600 seconds left down to 1, else the
    // clock's countdown text), else state 1 and no timer.
    void updateCountdown();
    // The month and year of a start date in the current language; "" for no date.
    static std::string monthYearOf(const Kesto::Date& date);

    uint16_t getIndex() const { return m_index; }
    bool isCurrent() const { return m_isCurrent; }
    Badge2DMenuSlot* getBadge() const { return m_badge; }
    const League& getLeague() const { return m_league; }
    float getWidth() const { return m_width; }
    // The timer's text as set ("" for the "ends soon" text, see isEndingSoon).
    const std::string& getTimer() const { return m_timer; }
    bool isEndingSoon() const { return m_endSoon; }

private:
    League m_league;
    NetworkClock* m_clock;
    Badge2DMenuSlot* m_badge = nullptr; // held by the card's view
    std::string m_timer;
    bool m_endSoon = false;
    float m_width = 0.0f;
    uint16_t m_index;
    bool m_isCurrent;
};
