#pragma once
// A fresh profile on a device that is online, in an online party game: the saves, the user data,
// the player slots and the event types as a meta state test starts from them.

#include "game/playerdata/SaveCopies.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/GameParams.h"

namespace MetaTest {

inline void startOnlinePartyProfile() {
    SaveCopies::clearRefusedNames();
    SaveGame::get().resetProfiles();
    UserData::get().reset();
    UserData::get().m_online.online = 1;
    UserData::get().gameKind = UserData::kKindOnlineParty;
    getConfig().useDevMenu = false;
    for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) PlayerSlots::get()[slot] = PlayerSlot();
    registerEventTypes();
}

} // namespace MetaTest
