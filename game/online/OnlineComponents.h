#pragma once
// Component types of online play: the actor's network identity, the player it stands for and
// the replication of character states.

#include "game/rules/CharacterStateEvent.h"
#include "game/world/GameComponent.h"

struct CharacterSenderState {
    CharacterStateEvent event;
};

struct CharacterReceiverState {
    CharacterStateEvent event;
    int64_t startTime = 0;
    int64_t lastReceivedTime = 0;
};

// The actor identifier of an entity, the same on every device.
struct OnlineState {
    uint32_t onlineId = 0;
};

GULPER_COMPONENT_WITH(OnlineCpt, OnlineState)
GULPER_COMPONENT(OnlinePlayerCpt)
GULPER_COMPONENT_WITH(CharacterSenderCpt, CharacterSenderState)
GULPER_COMPONENT_WITH(CharacterReceiverCpt, CharacterReceiverState)
