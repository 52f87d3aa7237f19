#pragma once
// The root's game engine behind a game view manager, for tests that read what only the concrete
// engine keeps (its world, play time, event link).

#include "game/meta/GameViewMgr.h"
#include "game/root/GameEngine.h"

namespace KestoTest {

inline GameEngine& gameEngineOf(GameViewMgr& views) { return static_cast<GameEngine&>(views.getEngine()); }

} // namespace KestoTest
