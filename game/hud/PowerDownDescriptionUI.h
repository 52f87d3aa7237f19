#pragma once
// The card that names the power-down that struck a player, drawn from the layout
// "POWERDOWN_UI_set": the victim's icon ("Gulper_Icon", a state of "BattleGulperIcon_bun"), the
// power-down's icon ("powerdown_icon", a state of "PowerdownIcons_bun", one per type) and its name
// ("powerdown_title"). It runs from a pick-up to the end of the power-down; a pick-up while it shows
// starts it again with the new values. It is painted only while the game is neither paused nor over,
// and keeps its state meanwhile.

#include "engine/ui/DynamicDrawableMenu.h"

#include <cstdint>

namespace MenuUtils {
class MyTextLabel;
}

class PowerDownDescriptionUI : public Kesto::DynamicDrawableMenu {
public:
    // A bot's icon outside the battle arena: the slot's state plus this.
    static constexpr int32_t kBotIconOffset = 21;

    // Builds the layout "POWERDOWN_UI_set" (nothing shown when the repository lacks it).
    PowerDownDescriptionUI();
    ~PowerDownDescriptionUI() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Starts the card for the victim's player slot (0 to 3), a bot or not, and the power-down type
    // (0 to 3, -1 none). A slot or type out of range sets nothing and starts nothing (logged).
    void showDescription(int32_t playerIndex, bool isBot, int32_t powerDownType);
    void start() override;
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    // Only while the engine's UI state is even and the game is not over.
    void paint(Kesto::Graphic* graphic) override;
    // The card is read, not navigated.
    void refreshNavigation() override { setNavigationActive(false); }

    // The victim icon's state (-1 before the first card) and the power-down type shown.
    int32_t getIconState() const { return m_iconState; }
    int32_t getPowerDownType() const { return m_powerDownType; }
    // The title's text key (null before the first card).
    const char* getTitleKey() const { return m_titleKey; }
    Kesto::GameElement* getVictimIcon() const { return m_victimIcon; }
    Kesto::GameElement* getPowerDownIcon() const { return m_powerDownIcon; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }

private:
    // Owned by the layout.
    Kesto::GameElement* m_victimIcon = nullptr;
    Kesto::GameElement* m_powerDownIcon = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    int32_t m_iconState = -1;
    int32_t m_powerDownType = -1;
    const char* m_titleKey = nullptr;
    bool m_shown = false;
};
