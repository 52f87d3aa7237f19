#include "game/meta/SaveSlotsMenu.h"

#include "game/playerdata/SaveGame.h"

void SaveSlotsMenu::start() {
    MetaMenu::start();
    const int32_t crashSlot = SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash;
    m_chosenSlot = crashSlot >= 1 && crashSlot <= 3 ? crashSlot : 1;
}
