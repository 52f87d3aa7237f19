#pragma once
// Shakes the game camera around the position it had at the start: each step moves it by a random
// offset within the current amplitude, which goes from the start amplitude down to the end
// amplitude over the duration. Amplitudes are in sprite units (51 per world unit). Everything but
// the shake itself is forwarded to the wrapped element.

#include "engine/core/math/Vector2.h"
#include "engine/sprites/ElementEffects.h"

#include <cstdint>

namespace Game {
class Camera;
}

class ShakeFX : public Kesto::GameElementFX {
public:
    static constexpr float kSpriteUnitsPerWorldUnit = 51.0f;

    ShakeFX() = default;

    // The camera shaken; the game engine's current camera when none is set.
    void setCamera(Game::Camera* camera) { m_camera = camera; }
    void setShape(float startAmplitude, int32_t duration) {
        this->startAmplitude = startAmplitude;
        this->duration = duration;
    }

    // Saves the camera's position and takes the first step.
    void start() override;
    // Puts the camera back where the shake started; nothing moves for a shake never started.
    void stop() override;
    // Starts again from the camera's rest, ending at the amplitude of the fraction already run.
    void resume() override;
    // Not started, or the duration has elapsed.
    bool isFinished() override;
    // A finished shake stops and reports 0. Otherwise time passes, one step is taken, the wrapped
    // element runs, and 0 comes back once the duration has elapsed, -1 before.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    // One step: the amplitude for the time elapsed (the whole way when the duration is 0 or less),
    // a fresh random offset within it, the camera at the saved position plus the offset.
    void shakeStep();

    Kesto::Vector2 savedPosition{0.0f, 0.0f};
    float startAmplitude = 0.0f;
    float amplitude = 0.0f;
    int32_t duration = 300;
    float endAmplitude = 0.0f;
    int64_t elapsed = -1;
    Kesto::Vector2 offset{0.0f, 0.0f};

private:
    Game::Camera* camera();

    Game::Camera* m_camera = nullptr;
    // The saved position is the camera's only after a start.
    bool m_started = false;
};
