#pragma once
// Systems of online play.

#include "game/online/OnlineComponents.h"

GULPER_SYSTEM(OnlineCharacterSystem)
GULPER_SYSTEM(OnlineSystem)
GULPER_SYSTEM(MasterClientSystem)
