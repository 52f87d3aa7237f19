#pragma once
// The popup that closes a finished monthly league over the main menu. Its start archives the
// ended league and opens the new month's one, then tells how the last league ended:
// - a league whose final ranking earns no starting victories (or no league last month): one page
//   (layout state 1) greeting the new league with its month and year;
// - a league with a reward: a first page (state 0) with the final ranking and the month of that
//   league, then, on "BT Yes", the starting victories (state 2): the badge they lead to and the
//   gauge filling in 500 ms to the victories over those needed, "BT Yes" usable once it is full.
// "BT Yes", or the back input while it is enabled, turns to the second page or closes the popup;
// every click is then passed on to the listener.
//
// One popup serves the whole run: the first acquire makes and loads it, and it is kept until
// destroyShared (the meta state's unload). The owner that listens clears itself before it goes.

#include "game/menus/MenuPopup.h"

#include <cstdint>
#include <string>

namespace Kesto {
struct Date;
}
namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class Badge2DMenuSlot;
class MyAnimatedGauge;

class NewLeaguePopup : public MenuPopup {
public:
    static constexpr const char* kLayout = "Popup_League";
    // Layout states.
    static constexpr int32_t kEndedWithReward = 0;
    static constexpr int32_t kNewLeague = 1;
    static constexpr int32_t kStartBonus = 2;
    static constexpr int64_t kGaugeFillMs = 500;

    // The shared popup: made at the first call; loaded when nobody had acquired it yet.
    static NewLeaguePopup* acquire();
    // The shared popup, or null before the first acquire.
    static NewLeaguePopup* getShared();
    // Stops, unloads and deletes the shared popup; the next acquire makes a new one.
    static void destroyShared();

    NewLeaguePopup();
    ~NewLeaguePopup() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    void setListener(Kesto::ButtonListener* listener) { m_listener = listener; }
    Kesto::ButtonListener* getListener() const { return m_listener; }
    // "BT Yes" focused, or nothing; no links.
    void setFocusOnButton(bool focus);

    // The new league opened, then the first page.
    void start() override;
    // Unless already stopped, the focus goes and the layout stops; no second page pending.
    void stop() override;
    // 0 once the closing look has finished; "BT Yes" enabled when the fill is over; the back
    // input; then the layout.
    int32_t execute(int64_t dt) override;
    // True without a layout state; else the layout's element 1 is asked about its part of the
    // current state.
    bool isStopped() override;
    bool isFinished() override;
    void onControllerConnection(int32_t device, bool connected) override;
    Kesto::Button* getDefaultButton() override;

    // The starting victories' page.
    void showStartBonusPage();
    // The gauge's target: the victories over those needed, full when none are needed.
    static float gaugeRatio(uint64_t victories, uint64_t needed);

    bool hasSecondPage() const { return m_hasSecondPage; }
    int32_t getUseCount() const { return m_useCount; }
    int32_t getLoadCount() const { return m_loads; }
    MenuUtils::MyButton* getYesButton() const { return m_yes; }
    Badge2DMenuSlot* getPreviousBadge() const { return m_previousBadge; }
    Badge2DMenuSlot* getRewardBadge() const { return m_rewardBadge; }
    MyAnimatedGauge* getGauge() const { return m_nextGauge; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    MenuUtils::MyTextLabel* getText() const { return m_text; }
    MenuUtils::MyTextLabel* getDate() const { return m_date; }
    MenuUtils::MyTextLabel* getGaugeText() const { return m_textGauge; }

protected:
    void handleButtonClick(Kesto::Button* button) override;

private:
    // The month and year of a date in the current language.
    static std::string monthYearOf(const Kesto::Date& date);
    // "BT Yes": the second page when one is pending, else the popup closes.
    void answer();

    MenuUtils::MyButton* m_yes = nullptr;
    bool m_hasSecondPage = false;
    int32_t m_useCount = 0;
    int32_t m_loads = 0;
    Kesto::ButtonListener* m_listener = nullptr;
    Badge2DMenuSlot* m_previousBadge = nullptr;
    Badge2DMenuSlot* m_rewardBadge = nullptr;
    MyAnimatedGauge* m_nextGauge = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_text = nullptr;
    MenuUtils::MyTextLabel* m_date = nullptr;
    MenuUtils::MyTextLabel* m_textGauge = nullptr;
};
