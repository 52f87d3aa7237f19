#pragma once
// Where a league ranking stands among the medals: its place on the medal strip and its flat badge
// state. Rankings come from the saves, which a player may have edited by hand, so every index here
// is brought into its table first: a material outside NONE to LEGENDARY is taken as the nearest
// one, a rank outside 1 to 3 below LEGENDARY as the nearest of them, and a LEGENDARY rank is capped
// so that its position (rank + 14) stays far from overflowing and exact as a float coordinate.

#include "game/playerdata/LeagueRanking.h"

#include <algorithm>
#include <cstdint>

namespace LeagueMedalIndex {

// The position of LEGENDARY 1, the first ring slot of the strip.
inline constexpr int32_t kLegendaryOnePosition = 15;
// The largest LEGENDARY rank placed on the strip; higher ranks stand where it does.
inline constexpr uint32_t kMaxLegendaryRank = 99985;
// The largest position a ranking or its next one can have.
inline constexpr int32_t kMaxPosition = int32_t(kMaxLegendaryRank) + 15;
// The flat badge states: BRONZE 1 is 0, DIAMOND 3 is 14, LEGENDARY (any rank) 15.
inline constexpr int32_t kBadgeStateCount = 16;

// The ranking with its material and rank inside the medals' tables (NONE has rank 0).
inline LeagueRanking displayable(const LeagueRanking& r) {
    const int32_t material = std::clamp(r.m_material, int32_t(LeagueRanking::NONE), int32_t(LeagueRanking::LEGENDARY));
    if (material == LeagueRanking::NONE) return LeagueRanking(LeagueRanking::NONE, 0);
    if (material == LeagueRanking::LEGENDARY) return LeagueRanking(material, std::clamp(r.m_rank, 1u, kMaxLegendaryRank));
    return LeagueRanking(material, std::clamp(r.m_rank, 1u, LeagueRanking::kRanksPerMaterial));
}

// 3 x material + rank - 4 (LEGENDARY n is n + 14); NONE stands just before BRONZE 1, at -1.
inline int32_t position(const LeagueRanking& r) {
    const LeagueRanking d = displayable(r);
    if (d.m_material == LeagueRanking::NONE) return -1;
    return 3 * d.m_material + int32_t(d.m_rank) - 4;
}

// The flat badge's state: the position below LEGENDARY, 15 for every LEGENDARY rank, -1 for NONE.
inline int32_t badgeState(const LeagueRanking& r) {
    const LeagueRanking d = displayable(r);
    if (d.m_material == LeagueRanking::NONE) return -1;
    return d.m_material == LeagueRanking::LEGENDARY ? kBadgeStateCount - 1 : position(d);
}

} // namespace LeagueMedalIndex
