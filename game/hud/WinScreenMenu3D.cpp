/*
 * Turns the round wins in the win screen's results into block positions and heights, and tracks
 * which podium parts are showing. layOut comes first: it computes the geometry and clears the
 * shown flags, which reveal, react and the badge calls then set until stop clears them. Slot
 * arguments are clamped to 0 to 3 for the arrays, while the log keeps the number as given.
 */
#include "game/hud/WinScreenMenu3D.h"

#include "game/characters/CharacterUtils.h"
#include "game/hud/WinScreenMenu.h"

#include <algorithm>

namespace {

// Light values by player count (rows 1 to 4) and winner slot.
constexpr float kLight[4][4] = {{15, 0, 0, 0}, {10, 10, 10, 10}, {13, 10, 13, 13}, {15, 12, 12, 15}};

} // namespace

// A parabola peaking at 2.35, so a wider display falls below 1 again. At 16:9 (1.778) u is about
// 0.563 and the result about 0.683.
float WinScreenMenu3D::aspectFactor(float aspect) {
    const float u = (2.35f - aspect) / 1.0166665f;
    return 1.0f - u * u;
}

float WinScreenMenu3D::lightValue(int32_t playerCount, int32_t winner) {
    if (winner < 0 || winner >= kSlots || playerCount < 1 || playerCount > kSlots) return 15.0f;
    return kLight[playerCount - 1][winner];
}

void WinScreenMenu3D::layOut(float aspect, int32_t counterBase) {
    const WinScreenResults& results = m_screen.getResults();
    const float k = aspectFactor(aspect);
    const float unit = 1.2f - 0.4f * k, limit = 3.0f - 1.6f * k;
    const int32_t count = std::clamp(results.playerCount, 0, kSlots);
    int32_t most = 0;
    for (int32_t i = 0; i < count; ++i) most = std::max(most, results.roundWins[static_cast<size_t>(i)]);
    // Shrinks all blocks alike so the tallest stays within limit; testing most first avoids a
    // division by zero. At 4:3 unit is 1.2 and limit 3: with 2 wins at most a win is 1.2 high,
    // with 5 the tallest would reach 6, so a win becomes 0.6.
    const float perWin = most > 0 && unit * float(most) > limit ? limit / float(most) : unit;
    for (int32_t i = 0; i < count; ++i) {
        const auto s = static_cast<size_t>(i);
        // Centres the row on 0 with slot 0 at the highest x: four players stand at 5.4, 1.8, -1.8
        // and -5.4, one player at 0.
        m_blockX[s] = float(count - 1) * kBlockSpacing * 0.5f - kBlockSpacing * float(i);
        m_blockHeight[s] = perWin * float(std::max(0, results.roundWins[s]));
        m_topHeight[s] = m_blockHeight[s] + kCharacterHeight + kFeetOffset;
        m_counters[s] = counterBase + i;
    }
    m_cupShown = false;
    m_blockShown.fill(false);
    m_characterShown.fill(false);
    m_badgeShown.fill(false);
    note("layout");
}

void WinScreenMenu3D::reveal(int32_t slot) {
    m_blockShown[index(slot)] = true;
    note("reveal " + std::to_string(slot));
}

void WinScreenMenu3D::showCharacter(int32_t slot) {
    m_characterShown[index(slot)] = true;
    note("character " + std::to_string(slot));
}

void WinScreenMenu3D::react(int32_t slot, bool cup) {
    showCharacter(slot);
    if (cup) {
        m_cupShown = true;
        note("cup " + std::to_string(slot));
    }
}

void WinScreenMenu3D::showBadge(int32_t slot) {
    m_badgeShown[index(slot)] = true;
    note("badge " + std::to_string(slot));
}

void WinScreenMenu3D::showBadges() {
    const int32_t count = std::clamp(m_screen.getResults().playerCount, 0, kSlots);
    for (int32_t i = 0; i < count; ++i) showBadge(i);
}

void WinScreenMenu3D::stop() {
    m_blockShown.fill(false);
    m_characterShown.fill(false);
    m_badgeShown.fill(false);
    m_cupShown = false;
}

void WinScreenMenu3D::refreshCharacters() {
    const WinScreenResults& results = m_screen.getResults();
    for (int32_t i = 0; i < kSlots; ++i) {
        const bool bot = results.slotStates[static_cast<size_t>(i)] == 2 && isNonArenaGame();
        // The looks start as false, so the first call notes a rebuild for bots only, and a call
        // with nothing changed notes none.
        if (bot == m_botLook[static_cast<size_t>(i)]) continue;
        m_botLook[static_cast<size_t>(i)] = bot;
        note("rebuild " + std::to_string(i));
    }
}

void WinScreenMenu3D::refold(int32_t slot) { note("refold " + std::to_string(slot)); }
