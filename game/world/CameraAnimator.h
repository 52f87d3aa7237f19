#pragma once
// Glides a camera of its own from a start position and zoom to a target camera, handing over to
// the target when done, or changes a camera's zoom along a logarithmic curve; both ease out with
// a quartic. Driven with the game clock in milliseconds; a glide takes precedence over a zoom.

#include "game/world/Camera.h"

#include <cstdint>

class CameraAnimator {
public:
    CameraAnimator();
    ~CameraAnimator();
    CameraAnimator(const CameraAnimator&) = delete;
    CameraAnimator& operator=(const CameraAnimator&) = delete;

    static CameraAnimator* getInstance() { return s_instance; } // process-wide by nature: the one the meta state owns

    // 1 - (t - 1)^4.
    static float easeOutQuart(float t);

    // Starts a glide at `now` from (start position, start zoom) towards the target over the
    // duration; the animator's own camera follows it.
    void startGlide(int64_t now, int32_t durationMs, const Kesto::Vector2& startPosition, float startZoom, Game::Camera* target);
    // Starts a logarithmic zoom of the target camera from its current zoom to endZoom.
    void startZoom(int64_t now, int32_t durationMs, Game::Camera* target, float endZoom);

    // One step. A glide past its duration makes its target the game engine's current camera; a
    // duration of 0 ends at the target on the first step past the start.
    void update(int64_t now);
    // Both animations off, no targets.
    void stop();

    bool isGliding() const { return m_gliding; }
    bool isZooming() const { return m_zooming; }
    float getProgress() const { return m_progress; }
    Game::Camera& getCamera() { return m_camera; }

private:
    static CameraAnimator* s_instance;

    bool m_gliding = false;
    bool m_zooming = false;
    int64_t m_startTime = 0;
    int32_t m_duration = 0;
    Game::Camera m_camera;
    float m_progress = 0.0f;
    Game::Camera* m_zoomTarget = nullptr;
    Game::Camera* m_glideTarget = nullptr;
    Kesto::Vector2 m_startPosition;
    float m_startZoom = Game::Camera::kDefaultZoom;
    float m_endZoom = Game::Camera::kDefaultZoom;
};
