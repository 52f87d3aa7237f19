#pragma once
// The online services created at launch: the achievements manager (the players' data manager is
// the platform's, platform/GameCenterPlayersDataMgr.h).

#include "game/online/AchievementManager.h"

// The configuration record read from the Lua configuration on the first tick.
struct ConfigEntry {
    bool ignoreAssert = false;
    bool useDevMenu = false;
    bool debugLogin = false;
    bool loaded = false;
};

ConfigEntry& getConfigEntry();
void loadConfigEntry(ConfigEntry& entry);
