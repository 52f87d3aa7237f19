#pragma once
// The running game's systems the character code reaches beyond the system it runs in. The game
// world (the composition root, the one place that knows every system) wires them when it creates
// its systems; the game engine hands the running world's links on. The character code declares
// what it needs here and never looks the game world up itself.

#include <cstdint>
#include <functional>

namespace Kesto {
class Entity;
}
class CharacterSystem;
class ChildTransformSystem;
class GhostSystem;
class GulperSystem;
class LocalPlayerControllerSystem;
class MovementSystem;

struct CharacterLinks {
    CharacterSystem* characters = nullptr;
    GulperSystem* gulpers = nullptr;
    GhostSystem* ghosts = nullptr;
    LocalPlayerControllerSystem* localPlayers = nullptr;
    MovementSystem* movement = nullptr;
    ChildTransformSystem* childTransforms = nullptr;
    // Questions and notices for the rules above, answered by whatever the root wires; unwired, the
    // radius is 0 and the notice goes nowhere.
    // The electric field's current radius around its holder (0 while none is up).
    std::function<float()> electricFieldRadius;
    // A killed character may be a power-down pellet (the cause is its DeathCause).
    std::function<void(Kesto::Entity* victim, int32_t cause)> powerDownPelletKilled;
};

// The running game's links; links to nothing (all null) without a running game.
const CharacterLinks& runningCharacterLinks();
