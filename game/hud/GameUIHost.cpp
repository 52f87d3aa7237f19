#include "game/hud/GameUIHost.h"

namespace {
GameUIHost* s_installed = nullptr;
}

GameUIHost& GameUIHost::get() {
    static GameUIHost defaults;
    return s_installed ? *s_installed : defaults;
}

void GameUIHost::install(GameUIHost* host) { s_installed = host; }
