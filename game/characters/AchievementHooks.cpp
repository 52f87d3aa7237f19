/*
 * Forwards lookup and installation of the achievement hooks to whichever GameServices is current.
 */
#include "game/characters/AchievementHooks.h"
#include "game/world/GameServices.h"

AchievementHooks& AchievementHooks::get() { return GameServices::current().serviceOf<AchievementHooks>(); }

void AchievementHooks::install(AchievementHooks* hooks) { GameServices::current().install(hooks); }
