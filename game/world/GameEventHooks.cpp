#include "game/world/GameEventHooks.h"

namespace {
GameEventHooks* s_installed = nullptr;
}

GameEventHooks& GameEventHooks::get() {
    static GameEventHooks defaults;
    return s_installed ? *s_installed : defaults;
}

void GameEventHooks::install(GameEventHooks* hooks) { s_installed = hooks; }
bool GameEventHooks::isInstalled() { return s_installed != nullptr; }
