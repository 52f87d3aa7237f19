/*
 * Keeps the session's activated powers as sorted id lists without duplicates. Every change to them
 * goes through set, and the queries rely on that order for their binary search.
 */
#include "game/rules/battle/NetworkableBattleGameSetupInfo.h"

#include <algorithm>

NetworkableBattleGameSetupInfo& NetworkableBattleGameSetupInfo::get() {
    static NetworkableBattleGameSetupInfo info;
    return info;
}

bool NetworkableBattleGameSetupInfo::isPowerUpActivated(int32_t id) const {
    return std::binary_search(m_powerUps.begin(), m_powerUps.end(), id);
}

bool NetworkableBattleGameSetupInfo::isPowerDownActivated(int32_t id) const {
    return std::binary_search(m_powerDowns.begin(), m_powerDowns.end(), id);
}

void NetworkableBattleGameSetupInfo::set(std::vector<int32_t>& list, int32_t id, bool flag) {
    if (id < 0 || id >= kPowerCount) return;
    // Gives both the place of a present id and the place where a missing one belongs: for 2 in {0,
    // 1, 3} it points at 3, and inserting there keeps the order.
    const auto it = std::lower_bound(list.begin(), list.end(), id);
    const bool present = it != list.end() && *it == id;
    if (flag && !present) list.insert(it, id);
    if (!flag && present) list.erase(it);
}

void NetworkableBattleGameSetupInfo::apply(const GameSetupEvent& event) {
    battle = event.battle;
    playerCount = event.playerCount;
    gameMode = event.gameMode;
    m_powerUps.clear();
    m_powerDowns.clear();
    // Only a flag of exactly 1 activates an id; any other value leaves it out.
    for (int32_t id = 0; id < kPowerCount; ++id) setPowerUp(id, event.powerUps[id] == 1);
    for (int32_t id = 0; id < kPowerCount; ++id) setPowerDown(id, event.powerDowns[id] == 1);
}
