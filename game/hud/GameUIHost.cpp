/*
 * Keeps no host itself: both calls go to the current GameServices.
 */
#include "game/hud/GameUIHost.h"
#include "game/world/GameServices.h"

GameUIHost& GameUIHost::get() { return GameServices::current().serviceOf<GameUIHost>(); }

void GameUIHost::install(GameUIHost* host) { GameServices::current().install(host); }
