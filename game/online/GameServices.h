#pragma once
// The online services created at launch: achievements and the players' data. This platform has
// no online player service: the stand-ins keep everything local and report that no service is
// there, so callers take their offline paths.

#include "engine/services/AchievementsMgr.h"
#include "engine/services/PlayersDataMgr.h"

#include <cstdint>
#include <set>

class AchievementManager : public Kesto::AchievementsMgr {
public:
    void unlockAchievement(int32_t achievementId) override { m_unlocked.insert(achievementId); }
    bool isUnlocked(int32_t achievementId) const { return m_unlocked.count(achievementId) != 0; }

private:
    std::set<int32_t> m_unlocked;
};

class GameCenterPlayersDataMgr : public Kesto::PlayersDataMgr {
public:
    void init() override { m_observing = true; }
    void setPresentingViewController(void* controller) { m_presenter = controller; }
    bool isObserving() const { return m_observing; }

    bool readCloudData(const char*, uint8_t**, uint32_t*) override { return false; }
    bool writeCloudData(const char*, const uint8_t*, uint32_t) override { return false; }
    void reportAchievement(const char*, float) override {}
    void showPlayerUi(int32_t) override {}
    bool isOnline() override { return false; }
    bool isServiceAvailable() override { return false; }
    bool canShowPlayerUi() override { return false; }
    void showAccessPoint() override {}
    void hideAccessPoint() override {}
    bool isAccessPointAvailable() override { return false; }
    bool isPresentingAccessPoint() override { return false; }
    void triggerAccessPoint() override {}
    Kesto::AARectangle getAccessPointFrame() override { return Kesto::AARectangle(0, 0, 0, 0); }
    Kesto::Vector2 getPresentingViewSize() override;

private:
    void* m_presenter = nullptr;
    bool m_observing = false;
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
