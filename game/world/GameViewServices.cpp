#include "game/world/GameViewServices.h"

namespace {
GameViewServices* s_installed = nullptr;
}

GameViewServices& GameViewServices::get() {
    static GameViewServices defaults;
    return s_installed ? *s_installed : defaults;
}

void GameViewServices::install(GameViewServices* services) { s_installed = services; }

bool GameViewServices::isInstalled() { return s_installed != nullptr; }
