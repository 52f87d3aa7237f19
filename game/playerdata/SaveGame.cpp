#include "game/playerdata/SaveGame.h"

SaveGame& SaveGame::get() {
    static SaveGame saveGame;
    return saveGame;
}

void SaveGame::saveAll(bool stamp) {
    ++m_saves;
    m_lastStamp = stamp;
}

bool SaveGame::selectSlot(int32_t slot, bool load) {
    if (slot < 1 || slot > kSlotCount) return false;
    m_slot = slot;
    if (load) m_progressionLoaded = true;
    return true;
}

void SaveGame::saveProgression(bool stamp) {
    ++m_progressionSaves;
    m_lastStamp = stamp;
}

void SaveGame::resetProfiles() {
    for (SaveProgressionData& slot : m_slots) slot = SaveProgressionData();
    m_extra = SaveExtra();
    m_slot = 0;
    m_progressionLoaded = false;
    m_lastStamp = false;
}
