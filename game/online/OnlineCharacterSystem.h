#pragma once
// Character replication: a character is simulated on one device, which sends its state
// (CharacterSenderCpt), and followed on the others, which take the states they receive
// (CharacterReceiverCpt). A sender sends when its direction or its movement state changes and at
// least every 100 ms of game time; a receiver takes the newest state at once: the character
// stands on its position, with its directions and movement state, and the movement carries
// it on from there until the next state.

#include "game/online/OnlineComponents.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class OnlineCharacterSystem : public GameSystem<OnlineCharacterSystem> {
public:
    // A state older than this is sent again even when nothing changed (strictly more, in ms).
    static constexpr int64_t kResendMs = 100;

    explicit OnlineCharacterSystem(Kesto::World* world) : GameSystem<OnlineCharacterSystem>(world, "OnlineCharacterSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // Online, every sender whose state changed, or was last sent more than 100 ms ago, posts its
    // state; offline nothing is sent.
    void execute(int64_t gameTime);
    // The state of a character for the events: false when it has no movement state to tell.
    static bool buildState(const Kesto::Entity* entity, int64_t gameTime, CharacterStateEvent& out);
    // A received state: the receiver of the character with its network id takes it unless it is
    // older than the last one taken. Unknown ids are logged and dropped.
    void applyStateEvent(const CharacterStateEvent& e);

    Kesto::EntityFilter* getSenderFilter() const { return m_senders; }
    Kesto::EntityFilter* getReceiverFilter() const { return m_receivers; }

private:
    Kesto::EntityFilter* m_senders = nullptr;
    Kesto::EntityFilter* m_receivers = nullptr;
};
