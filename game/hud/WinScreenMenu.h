#pragma once
// The win screen after every battle round and at the end of the tutorial. Started by the in-game
// interface once the round's outro has run out, it takes a snapshot of the round (results), plays
// the result jingle and a timed podium sequence (the blocks come in from the fewest round wins up,
// the winner last), shows the player cards with their gems, the arena medals and the round caption,
// reports the battle arena's leaderboard points, and ends with two buttons: "BT Home" leaves the
// game (asked first in party and couch games) and "BT Go" starts the next round. Leaving and the
// next round both play a 1500 ms outro.
//
// The 2D layer is the drawable on "NewWinScreen", the background on "NewWinScreenBG_set", the
// winner particles on "winner_set", the winner's backdrop "winnerBG_set" and the local player's
// marker "WINSCREEN_imhere"; the 3D podium is WinScreenMenu3D. Parts the repository lacks are
// left out. While the quit question is open (outside the battle arena) or the game is paused the
// screen is frozen.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "engine/ui/Menu.h"
#include "game/hud/WinScreenMenu3D.h"
#include "game/hud/WinScreenResults.h"
#include "game/menus/ConfirmationPopup.h"
#include "game/online/ComMgr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>

namespace MenuUtils {
class MyButton;
}
class WinScreenMenuDrawable;
class WinScreenMenuDrawableBG;
class WinScreenMenuWinnerParticlesView;

class WinScreenMenu : public Kesto::Menu,
                      public Kesto::ButtonListener,
                      public ComMgr::ComMgrListener,
                      public Kesto::ControllerListener,
                      public ConfirmationPopup::ConfirmPopupHandler {
public:
    static constexpr int64_t kReadyMs = 1000;
    static constexpr int64_t kHomeDelayMs = 1500;
    static constexpr int64_t kOutroMs = 1500;
    // The podium sequence's timings.
    static constexpr int64_t kFirstStepMs = 601;
    static constexpr int64_t kRevealGapMs = 180;
    static constexpr int64_t kRevealSettleMs = 300;
    static constexpr int64_t kReactionMs = 251;
    // Leaderboard points of the battle arena.
    static constexpr int32_t kWinnerPoints = 5;
    static constexpr int32_t kOtherPoints = 1;
    static constexpr const char* kWeeklyBoard = "grp.WeeklyBattleArena";
    static constexpr const char* kAllTimeBoard = "grp.AllTimeBattleArena";
    // The menu background's state without a decisive winner (6 + winner with one).
    static constexpr int32_t kBackgroundNeutral = 10;
    static constexpr int32_t kBackgroundWinner = 6;

    // The podium sequence: steps 0 to 5, the time each began, one reveal time per slot and the
    // next reveal time (ms of time shown; -1 none).
    struct PodiumSequence {
        int32_t step = 0;
        int64_t stepTime = -1;
        std::array<int64_t, WinScreenResults::kSlots> revealTimes{-1, -1, -1, -1};
        int64_t nextReveal = -1;
    };

    // transport: the peer transport (not owned; may be null). The screen listens to it for its
    // life and takes itself out when deleted.
    explicit WinScreenMenu(ComMgr* transport);
    ~WinScreenMenu() override;
    WinScreenMenu(const WinScreenMenu&) = delete;
    WinScreenMenu& operator=(const WinScreenMenu&) = delete;

    virtual void captureResults();
    virtual void updateCamera() {}

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override { return !m_running; }
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    void buttonClickFinished(Kesto::Button* button) override;
    void onControllerConnection(int32_t device, bool connected) override;
    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onConfirm() override;
    void onCancel() override;
    void onMatchRequestFailed() override {}
    void onMatchRequestCanceled() override {}
    void onMatchRequestSucceed() override {}

    // Shown for at least 1000 ms and running.
    bool isReady() const { return m_running && m_timeShown >= kReadyMs; }
    // The next game's parameters arrived: the outro begins, the buttons close.
    void onNextGame();
    // More than 1500 ms of outro.
    bool isOutroOver() const { return m_outroTimer > kOutroMs; }
    // A remote player left while the screen runs: its character folds away.
    void onPlayerConnection(bool connected, int32_t slot, const char* name);
    // "BT Home" or the back input: the buttons close, then leaving (asked first where the results
    // say so).
    void requestHome();

    // --- State, for the interface and the tests ---
    const WinScreenResults& getResults() const { return m_results; }
    const PodiumSequence& getSequence() const { return m_sequence; }
    ComMgr* getTransport() const { return m_transport; }
    ConfirmationPopup& getQuitPopup() { return *m_quitPopup; }
    WinScreenMenuDrawable* getDrawable() const { return m_drawable.get(); }
    WinScreenMenuDrawableBG* getBackground() const { return m_background.get(); }
    WinScreenMenuWinnerParticlesView* getParticles() const { return m_particles.get(); }
    Kesto::GameElement* getBackdrop() const { return m_backdrop.get(); }
    Kesto::GameElement* getMarker() const { return m_marker.get(); }
    WinScreenMenu3D& getScene() { return m_scene; }
    const char* getResultCaptionKey() const { return m_captionKey; }
    bool isLeaveRequested() const { return m_leaveRequested; }
    bool isGoToMenus() const { return m_goToMenus; }
    int32_t getPhase() const { return m_phase; }
    int64_t getTimeShown() const { return m_timeShown; }
    bool isPodiumDone() const { return m_podiumDone; }
    int64_t getOutroTimer() const { return m_outroTimer; }
    bool areLeaderboardsDone() const { return m_leaderboardsDone; }
    MenuUtils::MyButton* getHomeButton() const;
    MenuUtils::MyButton* getGoButton() const;
    bool areButtonsShown() const;

private:
    void captureSlots(bool tutorial);
    void enterStep(int32_t step);
    void advanceSequence();
    void revealSlot(int32_t slot);
    void reactSlot(int32_t slot);
    void playResultJingle();
    void chooseCaption(uint32_t random);
    void executeLeaderboards();
    void executeButtons();
    void executeLeaving();
    void applyFocus();
    void clearFocus();
    void stopButtonsNow();
    void closeButtons();
    void setArenaReward();
    // The winner plays on this device (the jingle's test).
    bool isWinnerLocal() const;
    // The winner is the engine's local player (the arena's points and reward).
    bool isWinnerTheLocalPlayer() const;
    Kesto::Button* watchedButton() const;
    void stopListening();

    WinScreenResults m_results;
    ComMgr* m_transport = nullptr;
    std::unique_ptr<ConfirmationPopup> m_quitPopup;
    const char* m_captionKey = nullptr;
    std::unique_ptr<WinScreenMenuDrawable> m_drawable;
    std::unique_ptr<WinScreenMenuDrawableBG> m_background;
    Kesto::GameElement* m_menuBackground = nullptr;
    std::unique_ptr<WinScreenMenuWinnerParticlesView> m_particles;
    std::unique_ptr<Kesto::GameElement> m_backdrop;
    float m_winnerPosition[2] = {0.0f, 0.0f};
    // The podium scene has placed the winner on the screen (the backdrop waits for it).
    bool m_winnerPositionKnown = false;
    std::unique_ptr<Kesto::GameElement> m_marker;
    float m_markerPosition[3] = {0.0f, 0.0f, 0.0f};
    WinScreenMenu3D m_scene;
    PodiumSequence m_sequence;
    bool m_leaveRequested = false;
    bool m_goToMenus = false;
    bool m_running = false;
    int32_t m_phase = 0;
    int64_t m_timeShown = 0;
    bool m_podiumDone = false;
    int64_t m_outroTimer = -1;
    bool m_leaderboardsDone = false;
    bool m_listening = false;
    bool m_loaded = false;
    std::minstd_rand m_random;
};
