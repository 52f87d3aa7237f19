#pragma once
// The in-game interface: the one element over a running game. It owns the countdown, the battle
// and tutorial heads-up displays, the power-down card, the two pause menus, the hurry-up banner
// and the win screen, answers the engine's UI-state (pause) requests, tells the meta state when
// the countdown may start (m_painted, m_countdownStarted) and the engine when the win screen
// covers the game and when the end of a game is over.
//
// Which display acts follows the game mode (0 battle, 1 learn; any other value leaves both idle);
// of the game kind only the battle arena (3) matters: no pause there.

#include "engine/reflection/Reflective.h"
#include "engine/ui/ButtonListener.h"
#include "game/world/InGameUI.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kesto {
class Graphic;
}
class Battle321Drawable;
class ComMgr;
class GameUIBattle;
class GameUILearn;
class LearnPauseMenu;
class PauseMenu;
class PowerDownDescriptionUI;
class WinScreenMenu;

class GameUI : public InGameUI, public Kesto::ButtonListener {
public:
    // Tunable parameters of the gauges and the power-up roulette, edited from the "Light UI
    // Params" debug window and kept in "GD/Config/UI/PowerUpUIParams.lua" (table "Params").
    struct PowerUpUIParams : Kesto::Reflective {
        KESTO_REFLECTIVE_CLASS();
        void reflect(Kesto::ReflectiveFunctor& f);

        float increaseGaugeSpeed = 0.0002f;
        int32_t powerUpRotationDuration = 1000;
        float prefillGaugeColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        float gaugeColor[4] = {1.0f, 1.0f, 0.0f, 1.0f};
        float fullGaugeColor[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    };
    // The one record of the parameters.
    static PowerUpUIParams& getPowerUpUIParams();
    // The parameters' file in the resource tree.
    static constexpr const char* kPowerUpUIParamsPath = "GD/Config/UI/PowerUpUIParams.lua";

    // The win screen is built with the peer transport (not owned; may be null).
    explicit GameUI(ComMgr* transport = nullptr);
    ~GameUI() override;
    GameUI(const GameUI&) = delete;
    GameUI& operator=(const GameUI&) = delete;

    // --- Game element (called by the engine) ---
    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    // The win screen is stopped.
    bool isStopped() override;

    // --- Operations called by name ---
    void showPauseButton() override;
    void hidePauseButton() override;
    void startCountdown() override;
    void onRoundStart() override;
    bool isGameRunning() const override { return m_gameRunning; }
    bool isPainted() const override { return m_painted; }
    bool isCountdownStarted() const override { return m_countdownStarted; }
    void startHurryUp() override;
    void showPowerDownDescription(int32_t playerIndex, bool isBot, int32_t powerDownType) override;
    void hidePowerDownDescription() override;
    bool acceptsUIState(int32_t state) override;
    void enterUIState(int32_t argument) override;
    void leaveUIState() override;
    void onLessonOver() override;
    void onNextGameParams() override;
    bool isWinScreenReady() override;
    bool isWinScreenStopped() override;
    bool isOutroOver() override;
    // Battle mode: between the battle HUD's top and bottom elements; any other mode: the whole
    // height (the tutorial HUD covers none of the maze).
    void getPlayArea(float& top, float& bottom) override;
    WinScreenMenu* getWinScreenMenu() { return m_winScreen.get(); }

    // The countdown reached its last state (the countdown drawable tells).
    void setGameRunning(bool running) { m_gameRunning = running; }

    // The parts, for their owners' callers and the tests.
    Battle321Drawable* getCountdown() { return m_countdown.get(); }
    GameUIBattle* getBattleHUD() { return m_battle.get(); }
    GameUILearn* getLearnHUD() { return m_learn.get(); }
    PowerDownDescriptionUI* getPowerDownCard() { return m_powerDownCard.get(); }
    PauseMenu* getPauseMenu() { return m_pauseMenu.get(); }
    LearnPauseMenu* getLearnPauseMenu() { return m_learnPauseMenu.get(); }
    // The hurry-up banner, or null when the drawable repository has no "hurryup_set".
    Kesto::GameElement* getHurryUpView() { return m_hurryUp.get(); }
    // Shows another element as the hurry-up banner (null: none), stopped.
    void setHurryUpView(std::unique_ptr<Kesto::GameElement> view);
    // The pause menu of the current mode (null until a battle or a lesson started).
    Kesto::GameElement* getCurrentPauseMenu() { return m_currentPauseMenu; }

    // --- Parameters ---
    // Reads the file into the record (sandboxed: the file cannot reach the system); false when it
    // does not open. A file without "Params" or with values of the wrong type leaves the record
    // as it was, with one log line.
    static bool loadPowerUpUIParams();
    // Writes the record to the file under the resource root: a temporary file, then renamed over
    // it; false (logged, the old file untouched) when the write fails.
    static bool savePowerUpUIParams();
    // The "Light UI Params" debug window, bound to m_debugWindowOpen.
    void showLightUIParamsWindow();

    // The round flags; the meta state reads m_painted and m_countdownStarted.
    bool m_gameRunning = false;
    bool m_painted = false;
    bool m_countdownStarted = false;
    // The "Light UI Params" window is open (a developer opens it; its close box clears it).
    bool m_debugWindowOpen = false;

private:
    std::unique_ptr<Battle321Drawable> m_countdown;
    std::unique_ptr<WinScreenMenu> m_winScreen;
    std::unique_ptr<GameUILearn> m_learn;
    std::unique_ptr<GameUIBattle> m_battle;
    std::unique_ptr<PowerDownDescriptionUI> m_powerDownCard;
    std::unique_ptr<PauseMenu> m_pauseMenu;
    std::unique_ptr<LearnPauseMenu> m_learnPauseMenu;
    std::unique_ptr<Kesto::GameElement> m_hurryUp;
    Kesto::GameElement* m_currentPauseMenu = nullptr;
};
