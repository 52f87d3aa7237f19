/*
 * Eases the 3D scene camera from where it stands to chosen targets. startTransition records the
 * start values, the targets and the game clock; update then blends the two sets and writes the
 * result into Display3DSystem until the glide ends. The time passed to update must come from the
 * same game clock, because progress is the difference between the two.
 */
#include "game/presentation/IngameCameraSystem.h"

#include "engine/ecs/World.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameParams.h"

using namespace Kesto;

namespace {

// Fast at first and slow at the end, for t from 0 to 1: at t = 0.5, u is -0.5, its fourth power
// 0.0625 and the result 0.9375.
float easeOutQuart(float t) {
    const float u = t - 1.0f;
    return 1.0f - u * u * u * u;
}

} // namespace

bool IngameCameraSystem::userActivate() {
    m_transitioning = false;
    return true;
}

void IngameCameraSystem::startTransition(int32_t duration, float x, float y, float distance, float angle) {
    m_transitioning = true;
    const PresentationEngine* engine = PresentationEngine::getInstance();
    m_startTime = engine ? engine->getGameTime() : 0;
    // Starting from the scene's present values lets a new glide take over from a running one
    // without a jump.
    if (const Display3DSystem* scene = m_world->find<Display3DSystem>()) {
        m_start[0] = scene->targetX;
        m_start[1] = scene->targetY;
        m_start[2] = scene->capturedDistance;
        m_start[3] = scene->capturedAngle;
    }
    m_target[0] = x;
    m_target[1] = y;
    m_target[2] = distance;
    m_target[3] = angle;
    m_duration = duration;
}

void IngameCameraSystem::focusOn(float x, float y) {
    const BrovaGlobalParams& params = getBrovaGlobalParams();
    startTransition(params.zoomCamDuration, x, y + params.zoomedCamDeltaY, params.zoomedCamDist, params.zoomedCamAngle);
}

void IngameCameraSystem::update(int64_t now) {
    if (!m_transitioning) return;
    float t = 1.0f;
    if (m_duration > 0) {
        int64_t elapsed = now - m_startTime;
        if (elapsed < 0) elapsed = 0; // a clock behind the start holds the start values
        // Strictly greater: with a duration of 500, an elapsed 500 already writes the targets but
        // leaves the glide on, and 501 is cut to 500 and ends it.
        if (elapsed > m_duration) {
            m_transitioning = false;
            elapsed = m_duration;
        }
        t = easeOutQuart(static_cast<float>(elapsed) / static_cast<float>(m_duration));
    } else {
        // A glide without length ends at its targets at once (the ease would divide by 0).
        m_transitioning = false;
    }
    // Holds the eased value, not the linear share of time, and is updated even when there is no
    // scene to write to.
    m_progress = t;
    Display3DSystem* scene = m_world->find<Display3DSystem>();
    if (!scene) return;
    float value[4];
    for (int i = 0; i < 4; ++i) value[i] = (1.0f - t) * m_start[i] + t * m_target[i];
    scene->targetX = value[0];
    scene->targetY = value[1];
    scene->capturedDistance = value[2];
    scene->capturedAngle = value[3];
}
