#pragma once
// Systems of the level editor and the debug tools.

#include "game/world/EditorComponents.h"

GULPER_SYSTEM(EditorCellSystem)
GULPER_SYSTEM(DebugHeroSystem)
GULPER_SYSTEM(DebugGraphicSystem)
GULPER_SYSTEM(DebugOnlineSystem)
GULPER_SYSTEM(EntityGizmoSystem)
