/*
 * Resolves the view services through the running game's services, so an installation reaches that
 * game alone.
 */
#include "game/world/GameViewServices.h"
#include "game/world/GameServices.h"

GameViewServices& GameViewServices::get() { return GameServices::current().serviceOf<GameViewServices>(); }

// Outside any running game this installs for the application.
void GameViewServices::install(GameViewServices* services) { GameServices::current().install(services); }

bool GameViewServices::isInstalled() { return GameServices::current().find<GameViewServices>() != nullptr; }
