/*
 * Blends a bone's outgoing state into its incoming one. begin() stores both executers and the
 * length; each update() moves the clock, runs the two states if asked to, mixes their transforms
 * and builds the local and world matrices from the mix. The executers are borrowed and have to
 * stay alive while the blend uses them.
 */
#include "engine/sprites/AnimatedBoneChangeStateMgr.h"

#include "engine/core/math/TRSTransform.h"
#include "engine/sprites/AnimatedBone.h"
#include "engine/sprites/AnimatedBoneExecuter.h"
#include "engine/sprites/AnimatedBoneStateExecuter.h"

#include <algorithm>
#include <cmath>

namespace Kesto {
namespace Sprites {

void AnimatedBoneChangeStateMgr::clear() {
    m_from = m_to = nullptr;
    m_duration = 0;
    m_elapsed = 0;
}

void AnimatedBoneChangeStateMgr::begin(AnimatedBoneStateExecuter* from, AnimatedBoneStateExecuter* to,
                                       int64_t duration, bool executeCurrent, bool executeNext) {
    m_from = from, m_to = to;
    m_duration = duration;
    m_executeCurrent = executeCurrent, m_executeNext = executeNext;
    m_previousFrom = m_previousTo = 0.0f;
    m_elapsed = 0;
}

bool AnimatedBoneChangeStateMgr::isDone() const { return !m_from || !m_to || m_elapsed >= m_duration; }

// Works in degrees. For angle -170 and previous 190 the whole turns are 0, and -170 lies below 190
// - 180 = 10, so the result is 190 rather than a jump of 360.
float AnimatedBoneChangeStateMgr::unwrap(float angle, float previous) {
    const int64_t turns = static_cast<int64_t>(std::trunc(previous)) / 360;
    float a = angle + 360.0f * static_cast<float>(turns);
    if (a > previous + 180.0f) a -= 360.0f;
    if (a < previous - 180.0f) a += 360.0f;
    return a;
}

void AnimatedBoneChangeStateMgr::update(int64_t dt) {
    if (isDone()) return;
    m_elapsed = std::min(m_duration, m_elapsed + dt);
    // The clamp above makes the last factor exactly 1, however long the final frame is.
    const float d = static_cast<float>(m_elapsed) / static_cast<float>(m_duration);
    if (m_executeCurrent) m_from->execute(dt);
    if (m_executeNext) m_to->execute(dt);

    TransformComponents from, to;
    decompose(from, m_from->getTransform(), true, false);
    decompose(to, m_to->getTransform(), true, false);
    const float x = (1.0f - d) * from.translation.x + d * to.translation.x;
    const float y = (1.0f - d) * from.translation.y + d * to.translation.y;
    const float sx = (1.0f - d) * from.scale.x + d * to.scale.x;
    const float sy = (1.0f - d) * from.scale.y + d * to.scale.y;
    m_previousFrom = unwrap(from.rotation.z, m_previousFrom);
    m_previousTo = unwrap(to.rotation.z, m_previousTo);
    m_angle = (1.0f - d) * m_previousFrom + d * m_previousTo;

    m_factor = d;
    // The state value is not mixed: the outgoing state's value holds until the blend ends.
    m_stateValue = m_from->getState();
    m_local = Matrix44::makeTRS(Vector3(x, y, 0.0f), Vector3(0.0f, 0.0f, m_angle), Vector3(sx, sy, 1.0f), false);
    m_world = m_owner->getBone()->getPoseMatrix() * m_local;
    // The parent's own result, which may itself be blended, is used here, so the parent has to be
    // updated earlier in the frame.
    if (const AnimatedBoneExecuter* parent = m_owner->getParent()) m_world = parent->getWorldMatrix() * m_world;
}

} // namespace Sprites
} // namespace Kesto
