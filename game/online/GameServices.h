#pragma once
// The online services created at launch: the achievements manager (the players' data manager is
// the platform's, platform/GameCenterPlayersDataMgr.h).

#include "engine/services/AchievementsMgr.h"

#include <cstdint>
#include <set>

class AchievementManager : public Kesto::AchievementsMgr {
public:
    void unlockAchievement(int32_t achievementId) override { m_unlocked.insert(achievementId); }
    bool isUnlocked(int32_t achievementId) const { return m_unlocked.count(achievementId) != 0; }

private:
    std::set<int32_t> m_unlocked;
};

// The configuration record read from the Lua configuration on the first tick.
struct ConfigEntry {
    bool ignoreAssert = false;
    bool useDevMenu = false;
    bool debugLogin = false;
    bool loaded = false;
};

ConfigEntry& getConfigEntry();
void loadConfigEntry(ConfigEntry& entry);
