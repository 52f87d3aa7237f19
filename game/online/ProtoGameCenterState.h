#pragma once

#include "engine/app/GameState.h"

// A test state for the online services; the application's state of kind 2.
class ProtoGameCenterState : public Kesto::GameState {};
