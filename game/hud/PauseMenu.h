#pragma once
// The battle's pause menu, drawn from the layout "PausePopup_set": the title ("title"), the resume,
// quit and achievements buttons ("BT resume", "BT quit", "BT Achievments"), the four player
// indicators ("player1" to "player4") and the disconnection cartridge ("DisconnectCartridge").
//
// It tells who paused and who is ready: each indicator's state follows its player slot (1 the
// slot that caused the pause, reading the rules or in the background; 2 connected, or any player
// of the battle arena; 3 a bot or a lost connection; stopped without a player), and the title names
// the reason ("STR_UI_PAUSE_DECO" for a waiting player, "STR_UI_PAUSE_TUTO" for one reading the
// rules, else "STR_PAUSE"). Only an offline device or the host resumes, and only once every player
// is ready; on an online guest the resume button is gone. Quitting asks first through the popup.
//
// The platform's access point is not available here: the achievements button is a plain button of
// the menu that opens the local account's players' screen.

#include "game/hud/PauseMenuFrame.h"

#include <array>
#include <cstdint>

class PauseMenu : public PauseMenuFrame {
public:
    static constexpr int32_t kIndicatorCount = 4;
    // The players' screen's page the achievements button asks for.
    static constexpr int32_t kAchievementsPage = 1;

    explicit PauseMenu(GameUI& hud);
    ~PauseMenu() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Opens: the question by the game kind, the UI argument -1, the texts again.
    void start() override;
    void buttonClickFinished(Kesto::Button* button) override;

    // The popup's yes: the achievements' bookkeeping, then the game is left.
    void onConfirm() override;

    // The player slot that caused the pause (-1 none); a value outside -1 to 3 is refused (logged).
    void setUIArgument(int32_t argument);
    int32_t getUIArgument() const { return m_uiArgument; }

    MenuUtils::MyButton* getAchievementsButton() const { return m_achievements; }
    Kesto::GameElement* getIndicator(int32_t slot) const;
    Kesto::GameElement* getDisconnectCartridge() const { return m_disconnect; }
    // The title's text key as last set.
    const char* getTitleKey() const { return m_titleKey; }

    // What the indicator of a slot shows for the slot's player: its state, or 0 when the indicator
    // is stopped (no player).
    static int32_t indicatorState(int32_t slot, int32_t uiArgument, bool battleArena);
    // The title's key for the player slots and the UI argument.
    static const char* titleKey(int32_t uiArgument);

protected:
    int32_t pauseArgument() override;
    void applyResumeRule() override;
    void updateOpen() override;

private:
    void updateIndicators();
    void setTitleKey(const char* key);

    MenuUtils::MyButton* m_achievements = nullptr;
    std::array<Kesto::GameElement*, kIndicatorCount> m_indicators{};
    Kesto::GameElement* m_disconnect = nullptr;
    int32_t m_uiArgument = -1;
    const char* m_titleKey = "STR_PAUSE";
};
