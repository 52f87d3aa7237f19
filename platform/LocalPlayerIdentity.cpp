/*
 * Supplies the local player's id and alias, drawn at random once per object or looked up from the
 * account on each call.
 */
#include "platform/LocalPlayerIdentity.h"

#include "engine/services/LeaderBoardRecords.h"
#include "engine/services/PlayersDataMgr.h"

#include <cstdio>
#include <random>

namespace Kesto {

DefaultLocalPlayerIdentity::DefaultLocalPlayerIdentity() {
    std::random_device device;
    const uint64_t value = (static_cast<uint64_t>(device()) << 32) ^ device();
    char id[32];
    std::snprintf(id, sizeof(id), "P:%016llx", static_cast<unsigned long long>(value));
    m_player.playerId = id;
    // The id is 18 characters long, so offset 14 starts its last four digits.
    m_player.alias = std::string("Player ") + (id + 14);
}

MatchPlayer AccountPlayerIdentity::getLocalPlayer() const {
    PlayersDataMgr* players = PlayersDataMgr::getSingleton();
    const Player* player = players ? players->getLocalPlayer() : nullptr;
    // Asked anew each time, so signing in or out changes the answer, while the fallback id stays
    // the same.
    if (!player || !player->connected || player->playerId.empty()) return m_fallback.getLocalPlayer();
    return MatchPlayer{player->playerId, player->name};
}

} // namespace Kesto
