/*
 * Runs timed camera moves that the caller advances by passing the clock to update. A glide blends
 * a private camera towards the live target and leaves the target untouched; a zoom writes straight
 * into the camera it was given. Both share one start time, duration and start zoom, so starting
 * one replaces the timing of the other. Targets are held as plain pointers and must outlive the
 * animation or be dropped with stop.
 */
#include "game/world/CameraAnimator.h"

#include "game/world/WorldEngine.h"

#include <cmath>

using namespace Kesto;

CameraAnimator* CameraAnimator::s_instance = nullptr;

CameraAnimator::CameraAnimator() : m_camera(0.0f, 0.0f) { s_instance = this; }

CameraAnimator::~CameraAnimator() {
    // A newer animator may have registered itself meanwhile; its pointer must survive this one's
    // destruction.
    if (s_instance == this) s_instance = nullptr;
}

// Fast at first, then settling: 0 gives 0, 0.5 gives 1 - 0.0625 = 0.9375, and 1 gives 1.
float CameraAnimator::easeOutQuart(float t) {
    const float u = t - 1.0f;
    return 1.0f - u * u * u * u;
}

void CameraAnimator::startGlide(int64_t now, int32_t durationMs, const Vector2& startPosition, float startZoom, Game::Camera* target) {
    if (!target) return;
    m_gliding = true;
    m_startTime = now;
    m_duration = durationMs > 0 ? durationMs : 0;
    m_startPosition = startPosition;
    m_startZoom = startZoom;
    m_glideTarget = target;
    m_progress = 0.0f;
    m_camera.setPosition(startPosition);
    m_camera.setZoom(startZoom);
}

void CameraAnimator::startZoom(int64_t now, int32_t durationMs, Game::Camera* target, float endZoom) {
    // The logarithms in update need positive zooms; the negated comparisons also reject NaN.
    if (!target || !(target->getZoom() > 0.0f) || !(endZoom > 0.0f)) return;
    m_zooming = true;
    m_startTime = now;
    m_duration = durationMs > 0 ? durationMs : 0;
    m_zoomTarget = target;
    m_startZoom = target->getZoom();
    m_endZoom = endZoom;
}

void CameraAnimator::update(int64_t now) {
    if (m_gliding) {
        const int64_t e = now - m_startTime;
        // Strictly greater, so a step exactly at the duration still blends with t = 1 before a
        // later step hands over.
        if (e > m_duration) {
            m_gliding = false;
            if (WorldEngine* engine = WorldEngine::getInstance()) engine->setCurrentCamera(m_glideTarget);
            m_glideTarget = nullptr;
            m_zoomTarget = nullptr;
            return;
        }
        // e <= duration; a duration of 0 only gets here at e = 0 and sits at the target.
        const float t = m_duration > 0 ? easeOutQuart(static_cast<float>(e) / static_cast<float>(m_duration)) : 1.0f;
        m_progress = t;
        // The target's zoom and position are read anew at each step, so a target that moves during
        // the glide is still met.
        m_camera.setZoom((1.0f - t) * m_startZoom + t * m_glideTarget->getZoom());
        const Vector2 target = m_glideTarget->getPosition();
        m_camera.setPosition({(1.0f - t) * m_startPosition.x + t * target.x, (1.0f - t) * m_startPosition.y + t * target.y});
        return;
    }
    if (m_zooming) {
        const int64_t e = now - m_startTime;
        if (e > m_duration) {
            m_zooming = false;
            m_zoomTarget = nullptr;
            return;
        }
        // Blending logarithms makes equal eased steps equal zoom ratios: from 25 to 100, an eased
        // value of 0.5 gives 50, not 62.5.
        float v = std::log(m_startZoom);
        if (e < m_duration) {
            v = v + (std::log(m_endZoom) - v) * easeOutQuart(static_cast<float>(e) / static_cast<float>(m_duration));
        } else {
            v = std::log(m_endZoom);
        }
        m_zoomTarget->setZoom(std::exp(v));
    }
}

void CameraAnimator::stop() {
    m_gliding = false;
    m_zooming = false;
    m_zoomTarget = nullptr;
    m_glideTarget = nullptr;
}
