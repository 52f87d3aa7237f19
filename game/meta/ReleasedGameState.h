#pragma once

#include "engine/app/GameState.h"

// A plain state that runs its root element; the application's state of kind 1.
class ReleasedGameState : public Kesto::GameState {};
