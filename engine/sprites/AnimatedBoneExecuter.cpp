/*
 * Drives one bone through the sprite's chain of states, then lets the bones below do the same. A
 * frame either advances a running blend or runs the current state and, once that is finished,
 * moves on to the next. takeResults() copies the matrices before the children run, because they
 * build on this bone's world matrix. Each bone has its own clock and blend, so children follow the
 * chain by themselves unless setState() moves them.
 */
#include "engine/sprites/AnimatedBoneExecuter.h"

#include "engine/sprites/ASMState.h"
#include "engine/sprites/AnimatedBone.h"
#include "engine/sprites/AnimatedBoneState.h"

namespace Kesto {
namespace Sprites {

AnimatedBoneExecuter::AnimatedBoneExecuter(AnimatedBone* bone, AnimatedBoneExecuter* parent)
    : m_bone(bone), m_parent(parent), m_change(this) {
    const int32_t states = bone->getStateCount();
    m_states.reserve(static_cast<size_t>(states));
    // The parent's state executers are complete by now, since children are built last; a parent
    // with fewer states gives null.
    for (int32_t i = 0; i < states; ++i)
        m_states.push_back(std::make_unique<AnimatedBoneStateExecuter>(
            bone->getState(i), parent ? parent->getStateExecuter(i) : nullptr));
    m_children.reserve(static_cast<size_t>(bone->getChildCount()));
    for (int32_t i = 0; i < bone->getChildCount(); ++i)
        m_children.push_back(std::make_unique<AnimatedBoneExecuter>(bone->getChild(i), this));
}

AnimatedBoneExecuter::~AnimatedBoneExecuter() = default;

AnimatedBoneStateExecuter* AnimatedBoneExecuter::getStateExecuter(int32_t i) const {
    return i >= 0 && i < static_cast<int32_t>(m_states.size()) ? m_states[static_cast<size_t>(i)].get() : nullptr;
}

bool AnimatedBoneExecuter::isCurrentFinished(AnimatedBoneStateExecuter& state) const {
    const ASMState* spriteState = state.getBoneState()->getSpriteState();
    const ASMState* next = spriteState ? spriteState->getNext() : nullptr;
    // Here the state has to run to its end; only a transition into another state that keeps this
    // one running starts early. With a duration of 1000 and a change of 200 that is from 800 on.
    if (!next || next == spriteState || !spriteState->executeCurrentStateDuringTransition) return state.isFinished();
    return state.getTime() >= state.getDuration() - spriteState->changeStateDuration;
}

void AnimatedBoneExecuter::takeResults(AnimatedBoneStateExecuter& state) {
    // A blend that has just ended takes the other branch, so its last frame shows the incoming
    // state itself.
    if (m_change.isRunning()) {
        m_world = m_change.getWorldMatrix();
        m_local = m_change.getLocalMatrix();
        m_stateValue = m_change.getStateValue();
    } else {
        m_world = state.getWorldMatrix();
        m_local = state.getTransform();
        m_stateValue = state.getState();
    }
}

void AnimatedBoneExecuter::execute(int64_t dt) {
    AnimatedBoneStateExecuter* state = current();
    if (!state) {
        // This covers the whole subtree, so the children are not executed.
        setRestPose();
        return;
    }
    if (m_change.isRunning()) {
        m_change.update(dt);
    } else {
        state->execute(dt);
        const ASMState* spriteState = state->getBoneState()->getSpriteState();
        const ASMState* next = spriteState ? spriteState->getNext() : nullptr;
        if (next && isCurrentFinished(*state)) {
            const int64_t duration = state->getDuration();
            const int64_t end = spriteState->executeCurrentStateDuringTransition
                                    ? duration - spriteState->changeStateDuration
                                    : duration;
            // The third argument is the time already spent past the switching point: at 830 of
            // 1000 with an overlapping change of 200 it is 830 - 800 = 30.
            changeState(next->getIndex(), spriteState->changeStateDuration, state->getTime() - end,
                        spriteState->executeCurrentStateDuringTransition,
                        spriteState->executeNextStateDuringTransition);
            // changeState() moved m_current, so the results have to come from the new state.
            state = current();
            if (!state) return;
        }
    }
    takeResults(*state);
    for (auto& child : m_children) child->execute(dt);
}

void AnimatedBoneExecuter::setState(int32_t index) {
    if (index == m_current) return;
    m_change.clear();
    m_current = index;
    if (AnimatedBoneStateExecuter* state = current()) state->start();
    for (auto& child : m_children) child->setState(index);
}

void AnimatedBoneExecuter::restart() {
    m_current = 0;
    if (AnimatedBoneStateExecuter* state = current()) state->start();
    for (auto& child : m_children) child->restart();
}

void AnimatedBoneExecuter::changeState(int32_t next, int64_t duration, int64_t carried, bool executeCurrent,
                                       bool executeNext) {
    if (duration <= 0) {
        // setState() ignores the current index; -1 makes it restart a state that follows itself.
        if (next == m_current) m_current = -1;
        setState(next);
        return;
    }
    AnimatedBoneStateExecuter* from = current();
    if (next == m_current) m_current = -1;
    m_current = next;
    m_change.clear();
    AnimatedBoneStateExecuter* to = current();
    if (to) to->start();
    m_change.begin(from, to, duration, executeCurrent, executeNext);
    if (executeNext && to) to->execute(carried);
    m_change.update(0);
    // update(0) gave the matrices for factor 0, so this frame shows the outgoing pose. The carried
    // time counts from the next update: 30 carried plus 16 ms, in a blend of 200, gives 46 / 200 =
    // 0.23.
    m_change.setElapsed(carried);
}

void AnimatedBoneExecuter::updatePose() {
    if (AnimatedBoneStateExecuter* state = current()) {
        state->updatePose();
        takeResults(*state);
    } else {
        setRestPose();
    }
    for (auto& child : m_children) child->updatePose();
}

void AnimatedBoneExecuter::setRestPose() {
    m_local = Matrix44();
    m_world = m_parent ? m_parent->m_world * m_bone->getPoseMatrix() : m_bone->getPoseMatrix();
    m_stateValue = 0;
    for (auto& child : m_children) child->setRestPose();
}

} // namespace Sprites
} // namespace Kesto
