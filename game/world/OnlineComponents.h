#pragma once
// Component types of online play: the entity's online id (the same on every device), the remote
// player a character stands for, and which device simulates a character (the sender) while the
// others follow it (the receivers).

#include "engine/core/math/Vector2.h"
#include "game/world/CharacterStateEvent.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
}

struct CharacterSenderState {
    // The game time of the last send (0: never sent) and the last state built for the character.
    int64_t lastSendTime = 0;
    CharacterStateEvent lastSentState;
};

struct CharacterReceiverState {
    static constexpr int32_t kModeFollowing = 0;
    static constexpr int32_t kModeWaiting = 2;
    static constexpr int32_t kStatFrames = 1000;

    // Events received in one frame.
    struct FrameStat {
        uint64_t frameTime = 0;
        float events = 0.0f;
    };

    // kModeWaiting until a state has been taken.
    int32_t mode = kModeWaiting;
    CharacterStateEvent lastState;
    // Game time the last state was taken, and the time the receiver was made.
    int64_t receiveTime = 0;
    int64_t startTime = 0;
    // Where the character should be now, extrapolated from the last state.
    Kesto::Vector2 predictedPosition;
    Kesto::Vector2 wishedDirection;
    // Set by a snap: no correction until the next state.
    bool snapped = true;
    // Received events per frame over the last 1000 frames.
    FrameStat stats[kStatFrames];
    int32_t statIndex = 0;
    bool statsFull = false;
    float statSum = 0.0f;
    uint64_t statsFullTime = 0;

    // The prediction minus the position, (0, 0) once snapped.
    Kesto::Vector2 getPositionError(const Kesto::Vector2& position) const {
        return snapped ? Kesto::Vector2(0.0f, 0.0f) : predictedPosition - position;
    }
};

// The entity's online id; kInvalidActorGuid for none.
struct OnlineState {
    uint32_t onlineId = kInvalidActorGuid;
};

class OnlineCpt : public GameComponent<OnlineCpt, OnlineState> {
public:
    OnlineCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent(entity, gd) {}
    static const char* GetName() { return "OnlineCpt"; }
    // With option bit 4: the id as "OnlineId : %u".
    int32_t drawDebug(uint32_t options) override;
};
GULPER_COMPONENT_GD(OnlineCpt, ::Kesto::ComponentGD<OnlineCpt>)

// A character played from another device: the player's online index and name.
struct OnlinePlayerState {
    static constexpr uint32_t kNameBytes = 128;
    int16_t onlineIndex = -1;
    // Zero-terminated.
    char name[kNameBytes] = {};
};

GULPER_COMPONENT_WITH(OnlinePlayerCpt, OnlinePlayerState)
GULPER_COMPONENT_WITH(CharacterSenderCpt, CharacterSenderState)
GULPER_COMPONENT_WITH(CharacterReceiverCpt, CharacterReceiverState)

// The id in the entity's OnlineCpt, -1 without one.
int32_t getOnlineIdOfEntity(const Kesto::Entity* entity);
