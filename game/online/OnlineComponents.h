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

GULPER_COMPONENT(OnlineCpt)
GULPER_COMPONENT(OnlinePlayerCpt)
GULPER_COMPONENT_WITH(CharacterSenderCpt, CharacterSenderState)
GULPER_COMPONENT_WITH(CharacterReceiverCpt, CharacterReceiverState)
