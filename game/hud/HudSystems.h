#pragma once
// Systems of the in-game heads-up display.

#include "game/hud/HudComponents.h"

GULPER_SYSTEM(PowerDownOverPlayerSystem)
