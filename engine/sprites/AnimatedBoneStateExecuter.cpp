/*
 * Plays one bone state on its own clock. The path and transformer executers get this object as
 * their target and call back into translate(), rotateZ() and the other operations, which edit
 * m_transform; computeWorld() then combines it with the pose and the parent. The parent's matrix
 * is read as it stands, so the parent's executer has to run first in a frame.
 */
#include "engine/sprites/AnimatedBoneStateExecuter.h"

#include "engine/core/math/TRSTransform.h"
#include "engine/sprites/ASMState.h"
#include "engine/sprites/AnimatedBone.h"
#include "engine/sprites/AnimatedBoneState.h"
#include "engine/sprites/MatrixTransformTarget.h"

#include <cmath>

namespace Kesto {
namespace Sprites {

namespace {
const Matrix44 kIdentity;
} // namespace

AnimatedBoneStateExecuter::AnimatedBoneStateExecuter(const AnimatedBoneState* state, AnimatedBoneStateExecuter* parent)
    : m_state(state), m_parent(parent), m_pose(&kIdentity), m_loop(false), m_duration(state ? state->getDuration() : 0) {
    if (!state) return;
    // The pose is kept by pointer, the loop flag and the duration by value, so
    // AnimatedBone::resolve() has to come first and the bone has to outlive this object.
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
    // A blend that does not execute the incoming state still reads its transform, so the first
    // pose has to be ready here.
    updatePose();
}

void AnimatedBoneStateExecuter::runTransformers(int64_t dt) {
    // The path goes first: the other transformers work on the transform it leaves.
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
    // Wrapped before the transformers run, as they can read getTime(): 990 + 30 with a duration of
    // 1000 becomes 20.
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

// A state of 0 ms that does not loop is finished at once.
bool AnimatedBoneStateExecuter::isFinished() { return !m_loop && m_elapsed >= m_duration; }

// This and the operations below touch only M, so their effect is relative to the rest pose.
void AnimatedBoneStateExecuter::translate(float x, float y, float z) {
    MatrixTarget::translate(m_transform, x, y, z);
}

void AnimatedBoneStateExecuter::rotateZ(float angle) {
    MatrixTarget::rotateZ(m_transform, angle);
}

void AnimatedBoneStateExecuter::scaleX(float factor) {
    MatrixTarget::scaleColumn(m_transform, 0, factor);
}

void AnimatedBoneStateExecuter::scaleY(float factor) {
    MatrixTarget::scaleColumn(m_transform, 1, factor);
}

void AnimatedBoneStateExecuter::scaleXY(float factor) {
    MatrixTarget::scaleColumn(m_transform, 0, factor);
    MatrixTarget::scaleColumn(m_transform, 1, factor);
}

void AnimatedBoneStateExecuter::cancelRotations() {
    MatrixTarget::cancelRotations(m_transform);
}

void AnimatedBoneStateExecuter::setAngleZ(float angle) {
    MatrixTarget::setAngleZ(m_transform, angle);
}

void AnimatedBoneStateExecuter::setScaleX(float value) {
    MatrixTarget::setColumnLength(m_transform, 0, value);
}

void AnimatedBoneStateExecuter::setScaleY(float value) {
    MatrixTarget::setColumnLength(m_transform, 1, value);
}

float AnimatedBoneStateExecuter::getScaleX() { return MatrixTarget::columnLength(m_transform, 0); }

float AnimatedBoneStateExecuter::getScaleY() { return MatrixTarget::columnLength(m_transform, 1); }

float AnimatedBoneStateExecuter::getAngleZ() { return MatrixTarget::angleZ(m_transform); }

} // namespace Sprites
} // namespace Kesto
