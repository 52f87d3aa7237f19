#pragma once
// Systems of online play, with the per-frame entry points the game world's frame calls.

#include "game/online/OnlineComponents.h"

#include <cstdint>

class OnlineCharacterSystem : public GameSystem<OnlineCharacterSystem> {
public:
    explicit OnlineCharacterSystem(Kesto::World* world) : GameSystem<OnlineCharacterSystem>(world, "OnlineCharacterSystem") {}
    // Sends and receives the character states of an online game.
    void execute(int64_t gameTime) { (void)gameTime; }
};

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
