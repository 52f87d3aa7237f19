#pragma once
// Component types of online play: the actor's network identity, the player it stands for and
// the replication of character states.

#include "game/world/CharacterStateEvent.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>

struct CharacterSenderState {
    // The last state built for the character, and the game time it was built (0: never).
    CharacterStateEvent event;
    int64_t lastSendTime = 0;
};

struct CharacterReceiverState {
    // The last state taken, the game time the receiver was started and the state taken.
    CharacterStateEvent event;
    int64_t startTime = 0;
    int64_t lastReceivedTime = 0;
    // No state taken yet.
    bool waiting = true;
};

// The actor identifier of an entity, the same on every device.
struct OnlineState {
    uint32_t onlineId = 0;
};

GULPER_COMPONENT_WITH(OnlineCpt, OnlineState)
// A character played from another device: its online player index and the player's name.
struct OnlinePlayerState {
    uint16_t playerIndex = 0;
    std::string name;
};

GULPER_COMPONENT_WITH(OnlinePlayerCpt, OnlinePlayerState)
GULPER_COMPONENT_WITH(CharacterSenderCpt, CharacterSenderState)
GULPER_COMPONENT_WITH(CharacterReceiverCpt, CharacterReceiverState)
