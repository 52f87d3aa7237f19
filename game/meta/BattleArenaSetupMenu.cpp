/*
 * Keeps the state of the match search, which start clears and execute advances.
 */
#include "game/meta/BattleArenaSetupMenu.h"

void BattleArenaSetupMenu::start() {
    MetaMenu::start();
    m_rouletteRolling = false;
    m_createMatchShown = false;
    m_searchTimeMs = 0;
    m_searchLimitMs = kSearchLimitMs;
}

int32_t BattleArenaSetupMenu::execute(int64_t dt) {
    const int32_t result = MetaMenu::execute(dt);
    // A zero or negative step is ignored, so the search time cannot shrink.
    if (m_createMatchShown && dt > 0) m_searchTimeMs += dt;
    return result;
}

void BattleArenaSetupMenu::showCreateMatch() {
    m_createMatchShown = true;
    m_searchTimeMs = 0;
}
