#pragma once
// The battle's heads-up display, drawn from the layout "BATTLE_UI_set": one cartridge per player
// ("Player1" to "Player4", the present players in slot order), the round label ("round_text"),
// the pause button ("BT pause") and the falling snow ("snow"). It paints only while the game is
// neither paused (the engine's UI state is even) nor over; clicking the pause button posts a pause
// event for this device's player. Elements the layout lacks are simply left out.

#include "engine/ui/DynamicDrawableMenu.h"

#include <array>
#include <cstdint>

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils
class PlayerCartridge;

class GameUIBattle : public Kesto::DynamicDrawableMenu {
public:
    static constexpr int32_t kCartridgeCount = 4;

    // Builds the layout "BATTLE_UI_set" (nothing shown when the repository lacks it).
    GameUIBattle();
    ~GameUIBattle() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Cartridges assigned, the layout started, the snow stopped unless its effect is on, then the
    // round label: "FINAL ROUND" with the pause button hidden and disabled in the battle arena,
    // else "Round <the round counter>".
    void start() override;
    // The layout, then the cartridges' per-frame update; 0.
    int32_t execute(int64_t dt) override;
    // Only while the engine's UI state is even and the game is not over.
    void paint(Kesto::Graphic* graphic) override;
    // The HUD is played with touches: no controller navigation.
    void refreshNavigation() override;
    void buttonClickFinished(Kesto::Button* button) override;

    // "BT pause" visible and enabled; hidden and disabled.
    void showPauseButton();
    void hidePauseButton();
    bool isPauseButtonVisible() const { return m_pauseVisible; }
    bool isPauseButtonEnabled() const { return m_pauseEnabled; }
    // The present players of the player slots fill the cartridges in slot order; the others get
    // no player. Every cartridge then refreshes its name.
    void assignCartridges();
    // Posts the pause event of this device's player (state 1, no argument, the game time).
    void postPause();

    // The part of the screen's height between the layout's top elements (the round label, the
    // pause button) and its bottom ones (the cartridges), in fractions of the logical screen's
    // height, y down: an element whose centre lies in the upper half covers down to its lower
    // edge, one in the lower half from its upper edge. The whole height without a layout or a
    // screen.
    void getPlayArea(float& top, float& bottom) const;

    PlayerCartridge* getCartridge(int32_t position) const;
    MenuUtils::MyButton* getPauseButton() const { return m_pause; }
    MenuUtils::MyTextLabel* getRoundLabel() const { return m_round; }
    Kesto::GameElement* getSnow() const { return m_snow; }

private:
    void applyPauseButton();

    // Owned by the layout.
    MenuUtils::MyButton* m_pause = nullptr;
    Kesto::GameElement* m_snow = nullptr;
    std::array<PlayerCartridge*, kCartridgeCount> m_cartridges{};
    MenuUtils::MyTextLabel* m_round = nullptr;
    // Hidden until the game starts.
    bool m_pauseVisible = false;
    bool m_pauseEnabled = false;
};
