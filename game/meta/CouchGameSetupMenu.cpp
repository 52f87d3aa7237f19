#include "game/meta/CouchGameSetupMenu.h"

#include "game/characters/PlayerServices.h"
#include "game/meta/MetaStateMgr.h"

void CouchGameSetupMenu::start() {
    MetaMenu::start();
    m_launch.reset();
    PlayerServices& players = PlayerServices::get();
    players.setPlayerDevice(1, kKeyboardDevice);
    // As "Go" does for a lone player: every free place takes a bot.
    if (players.getPlayerCount() <= 1 && players.getPlayerWithDeviceCount() <= 1) {
        for (int32_t n = 2; n <= PlayerServices::kPlayerCount; ++n) {
            if (players.getPlayerDevice(n) == PlayerServices::kNoDevice) players.setPlayerDevice(n, PlayerServices::kBotDevice);
        }
    }
    if (MetaStateMgr* meta = MetaStateMgr::getInstance()) meta->sendGameStart(true);
    m_launch.request();
}

int32_t CouchGameSetupMenu::execute(int64_t dt) {
    const int32_t result = MetaMenu::execute(dt);
    m_launch.execute(dt);
    if (m_launch.isLaunchRequested()) setFlag(kLaunchFlag);
    return result;
}
