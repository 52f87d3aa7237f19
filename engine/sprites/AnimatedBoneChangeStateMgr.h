#pragma once
// The blend of one bone from one state into the next: position and scale are interpolated
// linearly between the two states' transforms, and the angles after unwrapping each against its
// own previous value, so that a blend never takes the long way round.

#include "engine/core/math/Matrix44.h"

#include <cstdint>

namespace Kesto {
namespace Sprites {

class AnimatedBoneExecuter;
class AnimatedBoneStateExecuter;

class AnimatedBoneChangeStateMgr {
public:
    explicit AnimatedBoneChangeStateMgr(AnimatedBoneExecuter* owner) : m_owner(owner) {}
    virtual ~AnimatedBoneChangeStateMgr() = default;

    virtual void update(int64_t dt);
    // True when no blend is set up or its time has run out.
    virtual bool isDone() const;
    // A blend is set up and its time has not run out.
    bool isRunning() const { return !isDone(); }

    // Forgets the blend.
    void clear();
    // Sets up a blend (the elapsed time and the previous angles start at 0).
    void begin(AnimatedBoneStateExecuter* from, AnimatedBoneStateExecuter* to, int64_t duration, bool executeCurrent,
               bool executeNext);
    void setElapsed(int64_t elapsed) { m_elapsed = elapsed; }

    AnimatedBoneStateExecuter* getFrom() const { return m_from; }
    AnimatedBoneStateExecuter* getTo() const { return m_to; }
    int64_t getElapsed() const { return m_elapsed; }
    int64_t getDuration() const { return m_duration; }
    float getFactor() const { return m_factor; }
    int32_t getStateValue() const { return m_stateValue; }
    const Matrix44& getLocalMatrix() const { return m_local; }
    const Matrix44& getWorldMatrix() const { return m_world; }
    float getBlendedAngle() const { return m_angle; }

    // The unwrapping rule: angle moved by whole turns towards previous, then within half a turn
    // of it.
    static float unwrap(float angle, float previous);

private:
    AnimatedBoneExecuter* m_owner;
    AnimatedBoneStateExecuter* m_from = nullptr;
    AnimatedBoneStateExecuter* m_to = nullptr;
    bool m_executeCurrent = false;
    bool m_executeNext = false;
    int64_t m_duration = 0;
    int64_t m_elapsed = 0;
    float m_previousFrom = 0.0f;
    float m_previousTo = 0.0f;
    float m_factor = 0.0f;
    float m_angle = 0.0f;
    int32_t m_stateValue = 0;
    Matrix44 m_local;
    Matrix44 m_world;
};

} // namespace Sprites
} // namespace Kesto
