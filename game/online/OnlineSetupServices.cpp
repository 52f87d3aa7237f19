#include "game/online/OnlineSetupServices.h"

#include "game/playerdata/UserData.h"
#include "game/world/GameEngine.h"

namespace {
OnlineSetupServices s_defaults;
OnlineSetupServices* s_installed = nullptr;
} // namespace

OnlineSetupServices& OnlineSetupServices::get() { return s_installed ? *s_installed : s_defaults; }

void OnlineSetupServices::install(OnlineSetupServices* services) { s_installed = services; }

bool OnlineSetupServices::isGameRunning() {
    const GameEngine* engine = GameEngine::getInstance();
    return engine && engine->isGameStarted();
}

int32_t OnlineSetupServices::getSetupKind() { return UserData::get().gameKind; }
