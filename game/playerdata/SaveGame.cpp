#include "game/playerdata/SaveGame.h"

SaveGame& SaveGame::get() {
    static SaveGame saveGame;
    return saveGame;
}

void SaveGame::saveAll(bool) { ++m_saves; }
