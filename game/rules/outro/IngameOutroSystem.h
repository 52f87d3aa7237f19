#pragma once
// The end-of-game outro: when a battle game or a tutorial lesson ends, the winner turns to face the
// camera, the camera flies to it, the winner sound plays and the music stops; two seconds later
// every character is frozen in its end-of-game pose and three seconds later the in-game interface
// brings up the win screen or the lesson's result. A level start puts the outro back to idle.

#include "game/world/GameComponent.h"

#include <cstdint>

class IngameOutroSystem : public GameSystem<IngameOutroSystem> {
public:
    static constexpr int64_t kUIDelayMs = 3000;
    static constexpr int64_t kFreezeDelayMs = 2000;

    explicit IngameOutroSystem(Kesto::World* world) : GameSystem<IngameOutroSystem>(world, "IngameOutroSystem") {}

    void onLevelStart() override { reset(); }

    // Both counters idle.
    void reset() { m_uiTimer = m_freezeTimer = 0; }
    // The player's title character (none for -1, or when the player has none) faces down and the
    // camera goes to it with the winner sound; then the game ends, both counters start and the
    // music stops. A second call restarts both counters.
    void startOutro(int32_t playerIndex);
    // dt in ms: runs both counters down; the freeze and the interface call come when each reaches
    // 0 or less.
    void update(int64_t dt);

    int64_t getUITimer() const { return m_uiTimer; }
    int64_t getFreezeTimer() const { return m_freezeTimer; }

private:
    int64_t m_uiTimer = 0;
    int64_t m_freezeTimer = 0;
};
