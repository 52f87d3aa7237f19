#include "game/meta/WhatsNewMenu.h"

#include "game/playerdata/SaveGame.h"

void WhatsNewMenu::start() {
    MetaMenu::start();
    SaveGame& save = SaveGame::get();
    save.getProgression().setCurrentVersion();
    save.saveProgressionData(false);
    m_finished = true;
}
