#include "game/meta/WhatsNewMenu.h"

#include "game/playerdata/SaveGame.h"

void WhatsNewMenu::start() {
    MetaMenu::start();
    SaveGame& save = SaveGame::get();
    save.getProgression().m_version = SaveProgressionData::kCurrentVersion;
    save.saveProgression(false);
    m_finished = true;
}
