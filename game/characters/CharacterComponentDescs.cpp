// The class descriptions of the definition classes of the component types the characters declares,
// each named "XGD" with the definitions' base as its parent; they exist from start-up.

#include "game/characters/CharacterComponents.h"
#include "game/characters/ai/GhostAIComponents.h"
#include "game/characters/ai/GulperAIControllerCpt.h"
#include "game/characters/ai/PowerUpPelletAIControllerCpt.h"
#include "game/characters/collisions/CollisionComponents.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/hooks/HeroInteractionCpt.h"
#include "game/characters/hooks/HookComponents.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/paths/PathComponents.h"

// Expands one macro per component type at namespace scope, so no function has to be called to set
// the descriptions up. Each line takes the component's own name, not that of its definition class:
// the entry for CharacterCpt stands for CharacterCptGD, whose reflect names the field to read. The
// list includes MoveStateCpt, BumpStateCpt and StopStateCpt, the three state components that
// CharacterCpt's switch methods create from the entity's definition by type id.
GULPER_DEFINE_COMPONENT_GD(CollisionCpt)
GULPER_DEFINE_COMPONENT_GD(HeroInteractionCpt)
GULPER_DEFINE_COMPONENT_GD(TeleportColliderCpt)
GULPER_DEFINE_COMPONENT_GD(HookCpt)
GULPER_DEFINE_COMPONENT_GD(HookableCpt)
GULPER_DEFINE_COMPONENT_GD(LinearMoveCpt)
GULPER_DEFINE_COMPONENT_GD(PathFollowerCpt)
GULPER_DEFINE_COMPONENT_GD(DirectionCpt)
GULPER_DEFINE_COMPONENT_GD(GhostCpt)
GULPER_DEFINE_COMPONENT_GD(CharParticlesCpt)
GULPER_DEFINE_COMPONENT_GD(GulperCpt)
GULPER_DEFINE_COMPONENT_GD(CharacterCpt)
GULPER_DEFINE_COMPONENT_GD(MoveStateCpt)
GULPER_DEFINE_COMPONENT_GD(BumpStateCpt)
GULPER_DEFINE_COMPONENT_GD(StopStateCpt)
GULPER_DEFINE_COMPONENT_GD(LocalPlayerControllerCpt)
GULPER_DEFINE_COMPONENT_GD(GhostControllerCpt)
GULPER_DEFINE_COMPONENT_GD(GulperAIControllerCpt)
GULPER_DEFINE_COMPONENT_GD(PowerUpPelletAIControllerCpt)
