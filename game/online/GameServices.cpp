#include "game/online/GameServices.h"

AchievementManager* AchievementManager::s_instance = nullptr;
GameCenterPlayersDataMgr* GameCenterPlayersDataMgr::s_instance = nullptr;

AchievementManager::AchievementManager() { s_instance = this; }
AchievementManager::~AchievementManager() {
    if (s_instance == this) s_instance = nullptr;
}

GameCenterPlayersDataMgr::GameCenterPlayersDataMgr() { s_instance = this; }
GameCenterPlayersDataMgr::~GameCenterPlayersDataMgr() {
    if (s_instance == this) s_instance = nullptr;
}

ConfigEntry& getConfigEntry() {
    static ConfigEntry entry;
    return entry;
}

void loadConfigEntry(ConfigEntry& entry) { entry.loaded = true; }
