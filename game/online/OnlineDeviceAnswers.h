#pragma once
// The online layer's answers to the device questions of the code below it (game/world/OnlineDevice.h):
// the engine's online manager, the process's, and the running game's replication answer them.

#include "game/world/OnlineDevice.h"

// The one set of answers (stateless); the online manager installs it when it is made.
OnlineDevice& onlineDeviceAnswers();
