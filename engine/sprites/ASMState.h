#pragma once
// One state of a skinned sprite: whether it repeats, the state that follows it and how the bones
// blend into that state.

#include "engine/reflection/Reflective.h"

#include <cstdint>

namespace Kesto {

class AnimatedSkinedMeshSprite;

namespace Sprites {

class ASMState : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Keys "lastSameAsFirst", "loop", "nextState", "changeStateDuration",
    // "executeCurrentStateDuringTransition", "executeNextStateDuringTransition".
    void reflect(ReflectiveFunctor& functor);

    void link(AnimatedSkinedMeshSprite* sprite, int32_t index, ASMState* next) {
        m_sprite = sprite, m_index = index, m_next = next;
    }
    AnimatedSkinedMeshSprite* getSprite() const { return m_sprite; }
    int32_t getIndex() const { return m_index; }
    // The state that follows this one; none when nextState is negative.
    ASMState* getNext() const { return m_next; }

    bool lastSameAsFirst = false;
    bool loop = false;
    int16_t nextState = -1; // negative: no successor
    int32_t changeStateDuration = 0;
    bool executeCurrentStateDuringTransition = false;
    bool executeNextStateDuringTransition = false;

private:
    AnimatedSkinedMeshSprite* m_sprite = nullptr;
    int32_t m_index = -1;
    ASMState* m_next = nullptr;
};

} // namespace Sprites
} // namespace Kesto
