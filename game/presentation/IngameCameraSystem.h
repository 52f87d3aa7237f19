#pragma once
// Glides the 3D scene camera (target point, distance, angle) towards chosen values, easing out,
// on the game clock: the winner close-up at the end of a match.

#include "game/world/GameComponent.h"

#include <cstdint>

class IngameCameraSystem : public GameSystem<IngameCameraSystem> {
public:
    explicit IngameCameraSystem(Kesto::World* world) : GameSystem<IngameCameraSystem>(world, "IngameCameraSystem") {}

    bool userActivate() override;

    // From the scene's current values to (x, y, distance, angle) over duration ms, starting now.
    void startTransition(int32_t duration, float x, float y, float distance, float angle);
    // The close-up: the global parameters' duration, height above the point, distance and angle.
    void focusOn(float x, float y);
    void stopTransition() { m_transitioning = false; }
    bool isTransitioning() const { return m_transitioning; }
    // Writes the eased values to the scene; the first update past the duration (or any update of a
    // transition without length) writes the targets exactly and ends the glide.
    void update(int64_t now);

    float getProgress() const { return m_progress; }
    int64_t getStartTime() const { return m_startTime; }

private:
    bool m_transitioning = false;
    int64_t m_startTime = 0;
    int32_t m_duration = 0;
    float m_progress = 0.0f;
    // Target x, target y, distance, angle.
    float m_start[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_target[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
