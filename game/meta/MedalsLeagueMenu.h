#pragma once
// The league screen (meta state 29): the player's monthly league with its rank title, the
// countdown to its end, the daily-bonus meter, the medal strip and the gauge towards the next
// promotion. Every showing replays what changed since the league model's last displayed state:
//
//   phase 0  waits for the daily-bonus meter to settle (layout state 3 or more) and the menu
//            transition to end; then without a promotion the gauge ramps from the last displayed
//            victories to the current ones in 1000 ms, the counter shows the new victories, the
//            model takes its snapshot and the replay ends (phase 5);
//            with a promotion the gauge fills to full (phase 1);
//   phase 1  once full: the strip slides to the new medal (1700 ms), the win flash plays at the
//            new medal 300 to 500 ms after the slide, the next medal hides (phase 2);
//   phase 2  500 ms after the slide: the overlay shows "STR_UI_LEAGUE_PROMOTED" and the title
//            the new ranking (phase 3);
//   phase 3  once the overlay has played: the gauge drops from full to the new ratio in 400 ms
//            and the next medal appears again (phase 4);
//   phase 4  once the gauge is done: the snapshot, and the strip may be dragged (phase 5).
//
// Leaving (the back or next button, or the back input at any phase) and help (either help button)
// are requests for the meta state: kContinueFlag and m_helpRequested; the screen then plays its
// "out" state. m_openedFrom (written by the meta state) tells that the screen was opened from the
// main menu, which shows "BT_Back" and "BT_Help_Right"; after a game "BT_Next" and "BT_Help_Left"
// show. The model's snapshot is also taken when the screen stops, so a promotion replays once.
//
// Victories needed of 0 show a full gauge, and a current count below the last displayed one (a
// model that was reset) counts no new victory. Every layout element may be missing: the replay
// then goes on without what it would show.

#include "engine/ui/ButtonListener.h"
#include "game/meta/MetaMenu.h"

#include <cstdint>
#include <memory>

struct LeagueRanking;
class MedalsLeagueMenuDrawable;
class MedalsLeagueMenuOverlay;
class MedalsLeagueMenuRoot;

class MedalsLeagueMenu : public MetaMenu, public Kesto::ButtonListener {
public:
    static constexpr int64_t kGaugeFillMs = 1000;
    static constexpr int64_t kGaugeRefillMs = 400;
    static constexpr int32_t kSettledState = 3;
    static constexpr int32_t kNoBonusState = 6;

    MedalsLeagueMenu();
    ~MedalsLeagueMenu() override;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    void buttonClickFinished(Kesto::Button* button) override;

    // Opened from the main menu (true) or after a game (false); the meta state sets it with the
    // return state before it shows the screen.
    void setEnteredFromMainMenu(bool fromMainMenu);
    bool isLeaveRequested() const { return hasFlag(kContinueFlag); }

    int32_t getPhase() const { return m_phase; }
    MedalsLeagueMenuRoot* getRoot() const { return m_root.get(); }
    MedalsLeagueMenuOverlay* getOverlay() const { return m_overlay.get(); }
    // Null when the root layout lacks "MENU_League".
    MedalsLeagueMenuDrawable* getDrawable() const;

    // The fill of value / total: full for a total of 0, within 0 to 1.
    static float fraction(uint64_t value, uint64_t total);
    // The new victories shown by the counter: none when the current count lies below the last one.
    static int32_t newVictories(uint64_t current, uint64_t last);

private:
    // The medals hidden at once and the screen's "out" state.
    void playOut();
    void hideMedals();
    // The state of the "MENU_League" view (3 without one: nothing to wait for).
    int32_t leagueViewState() const;
    void setLeagueViewState(int32_t state);
    void setRankTitle(const LeagueRanking& ranking);
    void setNextMedal(const LeagueRanking& ranking, bool animated);
    bool isGaugeDone() const;
    bool isTransitionFinished() const;
    void endOfWaitSteps();
    void promotionSteps();
    void newBadgeSteps();
    void promotedTextSteps();
    void refillSteps();

    std::unique_ptr<MedalsLeagueMenuRoot> m_root;
    std::unique_ptr<MedalsLeagueMenuOverlay> m_overlay;
    int32_t m_phase = 0;
    uint64_t m_lastVictories = 0;
    uint64_t m_lastNeeded = 0;
    bool m_running = false;
    bool m_slotsShown = false;
    bool m_loaded = false;
};
