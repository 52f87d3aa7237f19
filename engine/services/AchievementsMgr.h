#pragma once
// The platform's achievements.

#include <cstdint>

namespace Kesto {

class AchievementsMgr {
public:
    // Publishes this manager; a later one replaces it.
    AchievementsMgr();
    virtual ~AchievementsMgr() = 0;

    static AchievementsMgr* getSingleton() { return s_singleton; } // process-wide by nature: the device player's services

    virtual void init() {}
    virtual void close() {}
    virtual void unlockAchievement(int32_t achievementId) = 0;
    virtual bool areAllAchieved() { return false; }

private:
    static AchievementsMgr* s_singleton;
};

} // namespace Kesto
