#include "game/characters/AchievementHooks.h"

namespace {
AchievementHooks* s_installed = nullptr;
} // namespace

AchievementHooks& AchievementHooks::get() {
    static AchievementHooks defaults;
    return s_installed ? *s_installed : defaults;
}

void AchievementHooks::install(AchievementHooks* hooks) { s_installed = hooks; }
