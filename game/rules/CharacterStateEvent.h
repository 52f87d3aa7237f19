#pragma once
// The state of a character as it is sent between peers.

#include "engine/core/math/Vector2.h"

#include <cstdint>

constexpr uint32_t kInvalidActorGuid = 0xFFFFFFFFu;

struct CharacterStateEvent {
    uint16_t senderSlot = 0;
    uint16_t targetSlot = 0xFFFF;
    uint16_t value = 0xFFFF;
    int64_t timeStamp = 0;
    uint32_t guid = kInvalidActorGuid;
    Kesto::Vector2 position;
    int32_t stateCode = 2;
};
