#pragma once
// Systems of online play, with the per-frame entry points the game world's frame calls.

#include "game/online/OnlineCharacterSystem.h"
#include "game/online/OnlineComponents.h"

#include <cstdint>

class OnlineSystem : public GameSystem<OnlineSystem> {
public:
    explicit OnlineSystem(Kesto::World* world) : GameSystem<OnlineSystem>(world, "OnlineSystem") {}
    void update() {}
};

class MasterClientSystem : public GameSystem<MasterClientSystem> {
public:
    explicit MasterClientSystem(Kesto::World* world) : GameSystem<MasterClientSystem>(world, "MasterClientSystem") {}
    // Runs and clears the queued deferred calls.
    void runDeferredCalls() {}
};
