#include "game/meta/SaveSlotsMenu.h"

#include "game/playerdata/SaveGame.h"

void SaveSlotsMenu::start() {
    MetaMenu::start();
    SaveGame& save = SaveGame::get();
    save.getExtra().loadAndMerge();
    const int32_t crashSlot = save.hasLastSlotBeforeCrash() ? save.getExtra().m_lastSaveSlotUsedBeforeACrash : 0;
    m_chosenSlot = crashSlot >= 1 && crashSlot <= 3 ? crashSlot : 1;
}
