#pragma once
// Character replication: a character is simulated on one device, which sends its state
// (CharacterSenderCpt), and followed on the others (CharacterReceiverCpt). A sender sends when its
// direction or its movement state changes and at least every 100 ms of game time. A receiver
// takes the newest state, predicts where the character is now by moving it from the state over
// the event's latency (at most "multiSmoothMaxLatencyPrediction" ms), and snaps the character
// there when it is too close, too far or past it; in between the movement system pulls it toward
// the prediction.

#include "engine/core/math/Vector2.h"
#include "game/world/OnlineComponents.h"

#include <cstdint>
#include <memory>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class OnlineCharacterSystem : public GameSystem<OnlineCharacterSystem> {
public:
    // A state older than this is sent again even when nothing changed (strictly more, in ms).
    static constexpr int64_t kResendMs = 100;

    explicit OnlineCharacterSystem(Kesto::World* world);
    ~OnlineCharacterSystem() override;

    // The two filters; the movement system's replication hooks of the running game are this
    // system's from now on (until it deactivates).
    bool userActivate() override;
    bool userDeactivate() override;

    // Receivers count the frame; online, every sender whose state changed, or was last sent more
    // than 100 ms ago, posts its state (offline nothing is sent).
    void execute(int64_t gameTime);
    // The state of a character for the events: false when it has no movement state to tell.
    static bool buildState(const Kesto::Entity* entity, int64_t gameTime, CharacterStateEvent& out);
    // A received state: the receiver of the character with its online id takes it unless it is
    // older than the last one taken, predicts the character's place and snaps it when needed.
    // Unknown ids are logged and dropped; a character simulated here takes no state.
    void applyStateEvent(const CharacterStateEvent& e);
    // Where the state's character is after latency ms (capped by "multiSmoothMaxLatencyPrediction"),
    // moved as a local character would from the state's position, directions and speed; the
    // state's position when it is not moving or the latency is not positive.
    Kesto::Vector2 predictPosition(const Kesto::Entity* entity, const CharacterStateEvent& e, int64_t latency) const;
    // The snap test of a following receiver against its prediction: snaps (and returns true) when
    // the character is closer than "multiSmoothTeleportThresholdMin", farther than
    // "multiSmoothTeleportThresholdMax", passed within the minimum in its last move, has gone past
    // the prediction, or stands still (stopped by a wall, it cannot be pulled).
    static bool snapIfOutsideSmoothing(Kesto::Entity* entity);
    // This device became the host during a game: it simulates the bots' title characters, the AI
    // and unbound ghosts and the power-up pellets from now on. Nothing on a non-host.
    void takeOverCharacters();

    Kesto::EntityFilter* getSenderFilter() const { return m_senders; }
    Kesto::EntityFilter* getReceiverFilter() const { return m_receivers; }

private:
    class ReceiverSmoothing;

    // What the movement system asks of the receivers, installed for the system's game.
    std::unique_ptr<ReceiverSmoothing> m_smoothing;
    Kesto::EntityFilter* m_senders = nullptr;
    Kesto::EntityFilter* m_receivers = nullptr;
};
