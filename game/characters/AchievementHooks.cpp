#include "game/characters/AchievementHooks.h"
#include "game/world/GameServices.h"

namespace {
} // namespace

AchievementHooks& AchievementHooks::get() { return GameServices::current().serviceOf<AchievementHooks>(); }

void AchievementHooks::install(AchievementHooks* hooks) { GameServices::current().install(hooks); }
