/*
 * Routes the skin services' requests to the network clock, the online engine and the achievement
 * manager. The last two are looked up at each call, as either may be absent. The object installs
 * itself on construction; the clock is held by reference and must outlive it.
 */
#include "game/online/SkinNetworkServices.h"

#include "engine/core/log/Log.h"
#include "game/online/AchievementManager.h"
#include "game/online/NetworkClock.h"
#include "game/online/OnlineEngine.h"

SkinNetworkServices::SkinNetworkServices(const NetworkClock& clock) : m_clock(clock) { install(this); }

SkinNetworkServices::~SkinNetworkServices() {
    // Services installed since then stay in place.
    if (&get() == this) install(nullptr);
}

Kesto::Date SkinNetworkServices::getNetworkDate() { return m_clock.isSynchronised() ? m_clock.getDate() : Kesto::Date(); }

int64_t SkinNetworkServices::secondsUntilWeekEnd() { return m_clock.secondsUntilWeekEnd(); }

uint32_t& SkinNetworkServices::randomState() {
    OnlineEngine* engine = OnlineEngine::getInstance();
    return engine ? *engine->getRandomState() : SkinServices::randomState();
}

void SkinNetworkServices::reportWeeklyChallengeClaimed() {
    AchievementManager* achievements = AchievementManager::getInstance();
    if (!achievements) {
        Kesto::printText("[skins] no achievement manager: the claimed weekly challenge is not reported\n");
        return;
    }
    achievements->onWeeklyChallengeClaimed();
}
