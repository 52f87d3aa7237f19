#pragma once
// A player's cartridge in the battle HUD: the view of the cartridge's layout with the player's
// name, the character icon (a state of "BattleGulperIcon_bun") and three gauges (power-up,
// power-down and carried dots). The HUD gives it a player slot (-1: no player, not painted) and a
// position 0 to 3; every frame it reads the player's character from the running game and sets the
// icon state, which power gauge shows, and the fills.
//
// Icon states: s (the slot), s + 8 while someone holds a power-up, s + 4 holding one, s + 42
// suffering a power-down, s + 12 as a ghost (s + 16 while someone is powered), 20 with neither
// character nor ghost; a disconnected player outside the battle arena adds 21.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>

namespace MenuUtils {
class MyTextLabel;
}
class PlayerGauge;

class PlayerCartridge : public Kesto::DynamicDrawableView {
public:
    static constexpr int32_t kNoPlayer = -1;
    static constexpr int32_t kIconOut = 20;
    static constexpr int32_t kDisconnectedOffset = 21;
    static constexpr int32_t kPoweredOffset = 4;
    static constexpr int32_t kScaredOffset = 8;
    static constexpr int32_t kGhostOffset = 12;
    static constexpr int32_t kScaredGhostOffset = 16;
    static constexpr int32_t kPowerDownOffset = 42;

    // What the cartridge reads of the game for its player.
    struct Facts {
        int32_t slot = 0;
        // A living title character or, failing that, a living ghost of the player.
        bool hasCharacter = false;
        // The character is a title character (a ghost has no GulperCpt).
        bool isGulper = false;
        int32_t powerUpType = -1;
        int32_t powerDownType = -1;
        int32_t powerPhase = 0;
        float phaseProgress = 0.0f;
        // Some title character holds a power-up.
        bool someonePowered = false;
        // The character carries dots (it has a CharacterCpt).
        bool hasDots = false;
        float carriedDots = 0.0f;
        int32_t maxDots = 0;
        // The player's connection is lost and the game is not the battle arena.
        bool disconnectedOutsideArena = false;
    };
    // What the cartridge shows for those facts. A fill that is not set keeps the gauge's fill.
    struct Look {
        int32_t iconState = kIconOut;
        bool energizedVisible = false;
        bool powerDownVisible = false;
        bool setEnergizedFill = false;
        float energizedFill = 0.0f;
        bool setPowerDownFill = false;
        float powerDownFill = 0.0f;
        bool setDotsFill = false;
        float dotsFill = 0.0f;
    };
    static Look computeLook(const Facts& facts);
    // The gauge of a power in its phase: 1 coming in, 1 - progress while active, 0 going out.
    static float powerFill(int32_t phase, float progress);
    // Carried dots over the maximum, within 0..1; 0 for a maximum of 0 or less.
    static float dotsFill(float carried, int32_t maxDots);
    // The horizontal shift of a cartridge at a position for a number of players taking part.
    static float shiftFor(int32_t playerCount, int32_t position);

    // layout: the drawable of the cartridge's element (none: an empty cartridge).
    explicit PlayerCartridge(Kesto::Drawable* layout);
    ~PlayerCartridge() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Reads the running game for the player and applies the look; nothing without a player.
    void update();
    void applyLook(const Look& look);
    // The player's name: the peer transport's local name for this device's player of an online
    // game, else the name in the player's slot. Nothing without a player.
    void refreshName();
    // Without a player nothing; else the layout shifted by shiftFor.
    void paint(Kesto::Graphic* graphic) override;

    void setSlot(int32_t slot) { m_slot = slot; }
    int32_t getSlot() const { return m_slot; }
    void setPosition(int32_t position) { m_position = position; }
    int32_t getPosition() const { return m_position; }
    MenuUtils::MyTextLabel* getNameLabel() const { return m_name; }
    Kesto::GameElement* getIcon() const { return m_icon; }
    PlayerGauge* getEnergizedGauge() const { return m_energized; }
    PlayerGauge* getPowerDownGauge() const { return m_powerDown; }
    PlayerGauge* getDotsGauge() const { return m_dots; }

private:
    // The facts of the running game; false without a running game.
    bool readFacts(Facts& facts) const;

    int32_t m_slot = kNoPlayer;
    int32_t m_position = 0;
    // Owned by the layout.
    MenuUtils::MyTextLabel* m_name = nullptr;
    Kesto::GameElement* m_icon = nullptr;
    PlayerGauge* m_energized = nullptr;
    PlayerGauge* m_powerDown = nullptr;
    PlayerGauge* m_dots = nullptr;
};
