#pragma once
// The league screen's layout "MENU_League": the rank title, the countdown to the league's end with
// its title, the daily-bonus meter (the layout's own states: 0 to 2 a game just counted, each
// ending in 3 to 5, the meter settled at one to three games; 6 no game today; "out" the screen
// leaving), the medal strip ("slots"), the gauge towards the next promotion ("NextGauge"), the flash
// where a new medal lands ("badge_win_fx") and two pairs of buttons: "BT_Back" and "BT_Help_Right"
// when the screen was opened from the main menu, "BT_Next" and "BT_Help_Left" after a game.
//
// Any element may be missing from the layout: what it would show is then left out.
//
// Painting: the 2D layout first, then the 3D medals of the strip and of the gauge over a cleared
// depth, through the menu pipeline with its outline.

#include "engine/core/hash/HashedName.h"
#include "game/menus/MenuScreenDrawable.h"

#include <cstdint>
#include <string>

class BadgeWinFX;
class LeagueNextMedalGauge;
class MedalsLeagueMenuSlots;

class MedalsLeagueMenuDrawable : public MenuScreenDrawable {
public:
    static constexpr uint32_t kLayout = Kesto::djb2Hash("MENU_League");
    static constexpr uint32_t kOutState = Kesto::djb2Hash("out");
    // The flash plays while the time since the strip's slide ended lies strictly between these.
    static constexpr int64_t kWinFxStartMs = 300;
    static constexpr int64_t kPromotedTextAfterMs = 500;
    // The menu camera's field of view on this screen (degrees).
    static constexpr float kCameraFovDegrees = 30.0f;

    explicit MedalsLeagueMenuDrawable(Kesto::ButtonListener* listener);

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The layout started, the flash stopped, the menu camera narrowed and the 3D blocks set, the
    // pair of buttons of the way in shown and enabled, the navigation linked, the fixed texts set.
    void start() override;
    // The league model takes its snapshot: leaving during the replay counts as seen.
    void stop() override;
    // The countdown, the navigator and the layout, then the flash's timer while the strip's
    // promotion slide has ended.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    // Every button off, then the pair of the way in set.
    void setButtonsEnabled(bool enabled) override;
    void onControllerConnection() override;
    // Without a controller no focus; with one, "BT_Next" when no usable button has the focus, or
    // "BT_Back" when that one is not usable either.
    virtual void updateFocus();
    // From the main menu "BT_Back" and "BT_Help_Right" linked left and right; after a game
    // "BT_Help_Left" and "BT_Next" linked left and right and up and down.
    virtual void linkNavigation();

    // The number "value / total", the bar at fromFraction at once, then ramped to value / total
    // (full when total is 0) over the duration.
    void setGaugeProgress(uint64_t value, uint64_t total, int64_t durationMs, float fromFraction);
    // The league's countdown text.
    void updateExpiration();

    void setFromMainMenu(bool fromMainMenu) { m_fromMainMenu = fromMainMenu; }
    bool isFromMainMenu() const { return m_fromMainMenu; }
    // The strip's promotion slide begins; the flash's timer starts once it has ended.
    void beginPromotion();
    int64_t getPromotionTimer() const { return m_promotionTimer; }
    void resetPromotionTimer() { m_promotionTimer = 0; }

    MenuUtils::MyTextLabel* getRankTitle() const { return m_rankTitle; }
    MenuUtils::MyTextLabel* getExpirationTitle() const { return m_expirationTitle; }
    MenuUtils::MyTextLabel* getExpirationContent() const { return m_expirationContent; }
    MenuUtils::MyTextLabel* getDailyBonusLabel() const { return m_dailyBonusLabel; }
    MedalsLeagueMenuSlots* getSlots() const { return m_slots; }
    BadgeWinFX* getWinFx() const { return m_winFx; }
    LeagueNextMedalGauge* getGauge() const { return m_gauge; }
    MenuUtils::MyButton* getNextButton() const { return m_btNext; }
    MenuUtils::MyButton* getBackButtonOf() const { return m_btBack; }
    MenuUtils::MyButton* getHelpRightButton() const { return m_btHelpRight; }
    MenuUtils::MyButton* getHelpLeftButton() const { return m_btHelpLeft; }
    // The pair of the way in: back (or next) and help.
    MenuUtils::MyButton* getLeaveButton() const { return m_fromMainMenu ? m_btBack : m_btNext; }
    MenuUtils::MyButton* getHelpButton() const { return m_fromMainMenu ? m_btHelpRight : m_btHelpLeft; }

private:
    MenuUtils::MyTextLabel* m_rankTitle = nullptr;         // held by the layout
    MenuUtils::MyTextLabel* m_expirationTitle = nullptr;   // held by the layout
    MenuUtils::MyTextLabel* m_expirationContent = nullptr; // held by the layout
    MenuUtils::MyTextLabel* m_dailyBonusLabel = nullptr;   // held by the layout
    MedalsLeagueMenuSlots* m_slots = nullptr;              // held by the layout
    BadgeWinFX* m_winFx = nullptr;                         // held by the layout
    LeagueNextMedalGauge* m_gauge = nullptr;               // held by the layout
    MenuUtils::MyButton* m_btNext = nullptr;               // held by the layout
    MenuUtils::MyButton* m_btBack = nullptr;               // held by the layout
    MenuUtils::MyButton* m_btHelpRight = nullptr;          // held by the layout
    MenuUtils::MyButton* m_btHelpLeft = nullptr;           // held by the layout
    std::string m_expirationText;
    bool m_fromMainMenu = false;
    bool m_promoting = false;
    int64_t m_promotionTimer = 0;
};
