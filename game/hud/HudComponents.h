#pragma once
// Component types of the in-game heads-up display.

#include "game/world/GameComponent.h"

GULPER_COMPONENT(PowerDownOverPlayerCpt)
