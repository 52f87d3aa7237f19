#pragma once
// The podium scene behind the win screen: one block per player, as high as the player's round
// wins, the characters on the blocks, the cup of a decided match and the arena badges. This form
// keeps the scene's state and the heights it lays out, and notes every call the screen makes of
// it (the log), but draws nothing: the models come with the 3D podium.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class WinScreenMenu;

class WinScreenMenu3D {
public:
    static constexpr int32_t kSlots = 4;
    // Gap between two blocks.
    static constexpr float kBlockSpacing = 3.6f;
    // A character's feet stand this far above its block's top.
    static constexpr float kCharacterHeight = 3.872016f;
    static constexpr float kFeetOffset = 0.12f;

    explicit WinScreenMenu3D(WinScreenMenu& screen) : m_screen(screen) {}
    virtual ~WinScreenMenu3D() = default;

    virtual void showBadge(int32_t slot);
    virtual void showCharacter(int32_t slot);

    // Step 0: the blocks laid out for the results (aspect factor k from the display) and every
    // part hidden; each slot below the player count gets the animation counter counterBase + slot.
    void layOut(float aspect, int32_t counterBase);
    // A block comes in.
    void reveal(int32_t slot);
    // The slot's character is shown; with cup, the cup comes into the winner's hands.
    void react(int32_t slot, bool cup);
    // Step 5 of the battle arena: every player's badge.
    void showBadges();
    // Every badge, character and block below the player count stops, and the cup.
    void stop();
    // The characters whose bot look changed are made again (at load and at every start).
    void refreshCharacters();
    // A remote player left during the screen.
    void refold(int32_t slot);

    // The block's x, its height and its character's feet height (for the slot's last layout).
    float getBlockX(int32_t slot) const { return m_blockX[index(slot)]; }
    float getBlockHeight(int32_t slot) const { return m_blockHeight[index(slot)]; }
    float getTopHeight(int32_t slot) const { return m_topHeight[index(slot)]; }
    int32_t getAnimationCounter(int32_t slot) const { return m_counters[index(slot)]; }
    bool isBlockShown(int32_t slot) const { return m_blockShown[index(slot)]; }
    bool isCharacterShown(int32_t slot) const { return m_characterShown[index(slot)]; }
    bool isBadgeShown(int32_t slot) const { return m_badgeShown[index(slot)]; }
    bool isCupShown() const { return m_cupShown; }
    const std::vector<std::string>& getLog() const { return m_log; }

    // k = 1 - u^2 with u = (2.35 - aspect) / 1.0166665: 0 on a 4:3 display, 1 at 2.35.
    static float aspectFactor(float aspect);
    // The light value of the menu shader block for the winner (15 without one).
    static float lightValue(int32_t playerCount, int32_t winner);

private:
    static size_t index(int32_t slot) { return static_cast<size_t>(slot < 0 ? 0 : slot >= kSlots ? kSlots - 1
                                                                                                 : slot); }
    void note(const std::string& line) { m_log.push_back(line); }

    WinScreenMenu& m_screen;
    std::array<float, kSlots> m_blockX{};
    std::array<float, kSlots> m_blockHeight{};
    std::array<float, kSlots> m_topHeight{};
    std::array<int32_t, kSlots> m_counters{};
    std::array<bool, kSlots> m_blockShown{};
    std::array<bool, kSlots> m_characterShown{};
    std::array<bool, kSlots> m_badgeShown{};
    std::array<bool, kSlots> m_botLook{};
    bool m_cupShown = false;
    std::vector<std::string> m_log;
};
