#pragma once
// Systems of the game world proper.

#include "game/world/WorldComponents.h"

GULPER_SYSTEM(TransformSystem)
GULPER_SYSTEM(DeadSystem)
GULPER_SYSTEM(ChildTransformSystem)
GULPER_SYSTEM(AutoKillSystem)
GULPER_SYSTEM(DestroyEntityMgr)
