#include "game/hud/GameUIBattle.h"
