#pragma once
// The run-time of one bone: its state executers (one per bone state), its child bones' executers
// and the blend between states. Each frame it yields the bone's local matrix L, its world matrix
// W in the sprite's space and its state value, which the sprite's references draw with. A state
// index outside the bone's states means no state: the bone stays at rest.

#include "engine/core/math/Matrix44.h"
#include "engine/sprites/AnimatedBoneChangeStateMgr.h"
#include "engine/sprites/AnimatedBoneStateExecuter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesto {
namespace Sprites {

class AnimatedBone;

class AnimatedBoneExecuter {
public:
    // Builds the state executers, then the children's executers; parent: none for the root.
    AnimatedBoneExecuter(AnimatedBone* bone, AnimatedBoneExecuter* parent);
    virtual ~AnimatedBoneExecuter();
    AnimatedBoneExecuter(const AnimatedBoneExecuter&) = delete;
    AnimatedBoneExecuter& operator=(const AnimatedBoneExecuter&) = delete;

    // Advances the current state (or the blend), follows the chain of states, then the children.
    virtual void execute(int64_t dt);
    // Switches this bone and its children to state i at once, ending a blend; nothing when the
    // bone is already in state i.
    void setState(int32_t index);
    // State 0 for this bone and every bone below it.
    void restart();
    // Moves on to state next: at once for a duration of 0 (the time carried is dropped), else
    // through a blend of that length.
    void changeState(int32_t next, int64_t duration, int64_t carried, bool executeCurrent, bool executeNext);
    // Recomputes the matrices of this bone and its children without advancing time.
    void updatePose();
    // L = identity, W = (parent's W) P, state value 0, for this bone and every bone below it.
    void setRestPose();

    const Matrix44& getLocalMatrix() const { return m_local; }
    const Matrix44& getWorldMatrix() const { return m_world; }
    // Another skeleton's bones are placed by setting W (a nested sprite drawn in this one's space).
    void setWorldMatrix(const Matrix44& world) { m_world = world; }
    float getRed() const { return m_color[0]; }
    float getGreen() const { return m_color[1]; }
    float getBlue() const { return m_color[2]; }
    float getAlpha() const { return m_color[3]; }
    int32_t getStateValue() const { return m_stateValue; }
    int32_t getCurrentState() const { return m_current; }
    AnimatedBone* getBone() const { return m_bone; }
    AnimatedBoneExecuter* getParent() const { return m_parent; }
    int32_t getChildCount() const { return static_cast<int32_t>(m_children.size()); }
    AnimatedBoneExecuter* getChild(int32_t i) const { return m_children[static_cast<size_t>(i)].get(); }
    int32_t getStateCount() const { return static_cast<int32_t>(m_states.size()); }
    AnimatedBoneStateExecuter* getStateExecuter(int32_t i) const;
    const AnimatedBoneChangeStateMgr& getChangeStateMgr() const { return m_change; }

private:
    // The executer of the current state; none when the index names no state.
    AnimatedBoneStateExecuter* current() const { return getStateExecuter(m_current); }
    bool isCurrentFinished(AnimatedBoneStateExecuter& state) const;
    void takeResults(AnimatedBoneStateExecuter& state);

    AnimatedBone* m_bone;
    AnimatedBoneExecuter* m_parent;
    std::vector<std::unique_ptr<AnimatedBoneStateExecuter>> m_states;
    std::vector<std::unique_ptr<AnimatedBoneExecuter>> m_children;
    AnimatedBoneChangeStateMgr m_change;
    Matrix44 m_local;
    Matrix44 m_world;
    float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_current = 0;
    int32_t m_stateValue = 0;
};

} // namespace Sprites
} // namespace Kesto
