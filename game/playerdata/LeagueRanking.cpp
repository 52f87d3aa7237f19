#include "game/playerdata/LeagueRanking.h"

LeagueRanking LeagueRanking::next() const {
    if (m_material <= NONE) return LeagueRanking(BRONZE, 1);
    if (m_material >= LEGENDARY) return LeagueRanking(LEGENDARY, m_rank + 1);
    if (m_rank >= kRanksPerMaterial) return LeagueRanking(m_material + 1, 1);
    return LeagueRanking(m_material, m_rank + 1);
}
