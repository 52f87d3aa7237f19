/*
 * Forwards the lookup, installation and presence test of the event hooks to the current
 * GameServices, keeping no state here.
 */
#include "game/world/GameEventHooks.h"
#include "game/world/GameServices.h"

GameEventHooks& GameEventHooks::get() { return GameServices::current().serviceOf<GameEventHooks>(); }

void GameEventHooks::install(GameEventHooks* hooks) { GameServices::current().install(hooks); }
bool GameEventHooks::isInstalled() { return GameServices::current().find<GameEventHooks>() != nullptr; }
