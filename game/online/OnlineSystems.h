#pragma once
// Systems of online play, with the per-frame entry points the game world's frame calls.

#include "game/online/MasterClientSystem.h"
#include "game/online/OnlineCharacterSystem.h"
#include "game/world/OnlineComponents.h"
#include "game/online/OnlineSystem.h"
