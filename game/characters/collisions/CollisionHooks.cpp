#include "game/characters/collisions/CollisionHooks.h"

namespace {
CollisionHooks s_defaults;
CollisionHooks* s_installed = nullptr;
} // namespace

CollisionHooks& CollisionHooks::get() { return s_installed ? *s_installed : s_defaults; }

void CollisionHooks::install(CollisionHooks* hooks) { s_installed = hooks; }
