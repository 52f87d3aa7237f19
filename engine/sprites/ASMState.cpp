/*
 * Binds the settings of a skinned sprite state to their keys; the sprite, index and successor
 * pointer are not stored with them and have to be set through link.
 */
#include "engine/sprites/ASMState.h"

namespace Kesto {
namespace Sprites {

KESTO_DEFINE_CLASS_DESC(ASMState, "Kesto::Sprites::ASMState", nullptr)

void ASMState::reflect(ReflectiveFunctor& f) {
    reflectField(f, lastSameAsFirst, "lastSameAsFirst");
    reflectField(f, loop, "loop");
    reflectField(f, nextState, "nextState");
    reflectField(f, changeStateDuration, "changeStateDuration");
    reflectField(f, executeCurrentStateDuringTransition, "executeCurrentStateDuringTransition");
    reflectField(f, executeNextStateDuringTransition, "executeNextStateDuringTransition");
}

} // namespace Sprites
} // namespace Kesto
