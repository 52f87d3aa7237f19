/*
 * Keeps the installed services in the current GameServices, so a look-up follows whichever one is
 * current, and answers two defaults from the online engine and the user data.
 */
#include "game/online/OnlineSetupServices.h"
#include "game/world/GameServices.h"

#include "game/playerdata/UserData.h"
#include "game/online/OnlineEngine.h"

OnlineSetupServices& OnlineSetupServices::get() { return GameServices::current().serviceOf<OnlineSetupServices>(); }

void OnlineSetupServices::install(OnlineSetupServices* services) { GameServices::current().install(services); }

bool OnlineSetupServices::isGameRunning() {
    const OnlineEngine* engine = OnlineEngine::getInstance();
    return engine && engine->isGameStarted();
}

int32_t OnlineSetupServices::getSetupKind() { return UserData::get().gameKind; }
