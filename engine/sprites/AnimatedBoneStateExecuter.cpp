#include "engine/sprites/AnimatedBoneStateExecuter.h"

#include "engine/core/math/TRSTransform.h"
#include "engine/sprites/ASMState.h"
#include "engine/sprites/AnimatedBone.h"
#include "engine/sprites/AnimatedBoneState.h"

#include <cmath>

namespace Kesto {
namespace Sprites {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;

TransformComponents decomposed(const Matrix44& m) {
    TransformComponents c;
    decompose(c, m, true, false);
    c.xyzOrder = false;
    return c;
}

float columnLength(const Matrix44& m, int column) {
    return std::sqrt(m[column] * m[column] + m[4 + column] * m[4 + column] + m[8 + column] * m[8 + column]);
}

void scaleColumn(Matrix44& m, int column, float factor) {
    m[column] *= factor;
    m[4 + column] *= factor;
    m[8 + column] *= factor;
}

const Matrix44 kIdentity;
} // namespace

AnimatedBoneStateExecuter::AnimatedBoneStateExecuter(const AnimatedBoneState* state, AnimatedBoneStateExecuter* parent)
    : m_state(state), m_parent(parent), m_pose(&kIdentity), m_loop(false), m_duration(state ? state->getDuration() : 0) {
    if (!state) return;
    if (const AnimatedBone* bone = state->getBone()) m_pose = &bone->getPoseMatrix();
    if (const ASMState* spriteState = state->getSpriteState()) m_loop = spriteState->loop;
    if (const AffineTranslateXY* path = state->getPath()) m_pathExecuter = path->createExecuter(this);
    m_executers.build(*state, this);
}

AnimatedBoneStateExecuter::~AnimatedBoneStateExecuter() = default;

void AnimatedBoneStateExecuter::start() {
    setActive(true);
    setVisible(true);
    m_elapsed = 0;
    m_rotationSpeed = 0.0f;
    if (m_pathExecuter) m_pathExecuter->start();
    m_executers.start();
    updatePose();
}

void AnimatedBoneStateExecuter::runTransformers(int64_t dt) {
    if (m_pathExecuter) m_pathExecuter->execute(dt);
    m_executers.execute(dt);
}

void AnimatedBoneStateExecuter::computeWorld() {
    m_world = *m_pose * m_transform;
    if (m_parent) m_world = m_parent->m_world * m_world;
}

int32_t AnimatedBoneStateExecuter::execute(int64_t dt) {
    m_elapsed += dt;
    m_transform = Matrix44();
    if (m_loop && m_duration > 0) m_elapsed %= m_duration;
    runTransformers(dt);
    computeWorld();
    return -1;
}

void AnimatedBoneStateExecuter::updatePose() {
    // Rebuilt from the identity like a frame: applying the zero-length step on top of the last
    // frame's transform would apply the pose twice.
    m_transform = Matrix44();
    runTransformers(0);
    computeWorld();
}

bool AnimatedBoneStateExecuter::isFinished() { return !m_loop && m_elapsed >= m_duration; }

void AnimatedBoneStateExecuter::translate(float x, float y, float z) {
    const float d[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0f) continue;
        m_transform[3] += d[axis] * m_transform[axis];
        m_transform[7] += d[axis] * m_transform[4 + axis];
        m_transform[11] += d[axis] * m_transform[8 + axis];
    }
}

void AnimatedBoneStateExecuter::rotateZ(float angle) {
    if (angle == 0.0f) return;
    const float c = std::cos(angle * kDegreesToRadians), s = std::sin(angle * kDegreesToRadians);
    for (int row = 0; row < 3; ++row) {
        const float a = m_transform[4 * row], b = m_transform[4 * row + 1];
        m_transform[4 * row] = c * a + s * b;
        m_transform[4 * row + 1] = -s * a + c * b;
    }
}

void AnimatedBoneStateExecuter::scaleX(float factor) {
    if (factor != 1.0f) scaleColumn(m_transform, 0, factor);
}

void AnimatedBoneStateExecuter::scaleY(float factor) {
    if (factor != 1.0f) scaleColumn(m_transform, 1, factor);
}

void AnimatedBoneStateExecuter::scaleXY(float factor) {
    if (factor == 1.0f) return;
    scaleColumn(m_transform, 0, factor);
    scaleColumn(m_transform, 1, factor);
}

void AnimatedBoneStateExecuter::cancelRotations() {
    TransformComponents c = decomposed(m_transform);
    c.rotation = Vector3();
    m_transform = c.toMatrix();
}

void AnimatedBoneStateExecuter::setAngleZ(float angle) {
    TransformComponents c = decomposed(m_transform);
    c.rotation.z = angle;
    m_transform = c.toMatrix();
}

void AnimatedBoneStateExecuter::setScaleX(float value) {
    const float length = columnLength(m_transform, 0);
    if (length != 0.0f && value / length != 1.0f) scaleColumn(m_transform, 0, value / length);
}

void AnimatedBoneStateExecuter::setScaleY(float value) {
    const float length = columnLength(m_transform, 1);
    if (length != 0.0f && value / length != 1.0f) scaleColumn(m_transform, 1, value / length);
}

float AnimatedBoneStateExecuter::getScaleX() { return columnLength(m_transform, 0); }

float AnimatedBoneStateExecuter::getScaleY() { return columnLength(m_transform, 1); }

float AnimatedBoneStateExecuter::getAngleZ() { return decomposed(m_transform).rotation.z; }

} // namespace Sprites
} // namespace Kesto
