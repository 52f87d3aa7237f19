#pragma once
// In-memory layouts of the maze's two kinds of character for test worlds that spawn them by name:
// a title character and a ghost, each with a place, a direction and the character state. A test
// adds what its own case needs (a controller, a body, a bounding box) to the returned prototype.

#include "game/characters/CharacterComponents.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/world/WorldComponents.h"
#include "tests/support/GameTestWorld.h"

namespace KestoTest {

// The layout `name` of a title character: TransformCpt, DirectionCpt, CharacterCpt and GulperCpt.
inline Kesto::Entity* makeTitleCharacterLayout(GameTestWorld& game, const char* name) {
    Kesto::Entity* layout = game.makeLayout(name);
    layout->addComponent<TransformCpt>(nullptr, false);
    layout->addComponent<DirectionCpt>(nullptr, false);
    layout->addComponent<CharacterCpt>(nullptr, false);
    layout->addComponent<GulperCpt>(nullptr, false);
    return layout;
}

// The layout `name` of a ghost: TransformCpt, DirectionCpt, CharacterCpt and GhostCpt.
inline Kesto::Entity* makeGhostLayout(GameTestWorld& game, const char* name) {
    Kesto::Entity* layout = game.makeLayout(name);
    layout->addComponent<TransformCpt>(nullptr, false);
    layout->addComponent<DirectionCpt>(nullptr, false);
    layout->addComponent<CharacterCpt>(nullptr, false);
    layout->addComponent<GhostCpt>(nullptr, false);
    return layout;
}

} // namespace KestoTest
