#include "game/meta/CouchGameSetupMenu.h"

#include "game/characters/PlayerServices.h"
#include "game/meta/MetaStateMgr.h"

void CouchGameSetupMenu::start() {
    MetaMenu::start();
    m_launch.reset();
    PlayerServices::get().setPlayerDevice(1, kKeyboardDevice);
    if (MetaStateMgr* meta = MetaStateMgr::getInstance()) meta->sendGameStart(true);
    m_launch.request();
}

int32_t CouchGameSetupMenu::execute(int64_t dt) {
    const int32_t result = MetaMenu::execute(dt);
    m_launch.execute(dt);
    if (m_launch.isLaunchRequested()) setFlag(kLaunchFlag);
    return result;
}
