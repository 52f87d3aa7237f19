/*
 * Keeps a character in one movement state at a time by swapping components on its entity, with
 * stateTypeId recording which one is current. The three switch methods share one template, and the
 * scare radius comes from the definition.
 */
#include "game/characters/CharacterComponents.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"

using namespace Kesto;

namespace {

// Makes T the character's state component; see CharacterCpt::switchToMoveState.
template <class T>
T* switchState(CharacterCpt& character) {
    Entity* entity = character.getEntity();
    const uint32_t type = Component<T>::GetTypeId();
    if (character.stateTypeId == type) {
        if (T* current = entity->getComponent<T>()) return current;
    } else if (character.stateTypeId != kNoComponentType) {
        entity->removeComponent(character.stateTypeId, true);
    }
    // Written before the add, so it names T even if no component results; the next switch to T
    // then finds none, removes nothing and tries the add again.
    character.stateTypeId = type;
    return static_cast<T*>(entity->addComponentFromGD(type));
}

} // namespace

StopStateCpt* CharacterCpt::switchToStopState(CharacterCpt& character) { return switchState<StopStateCpt>(character); }
BumpStateCpt* CharacterCpt::switchToBumpState(CharacterCpt& character) { return switchState<BumpStateCpt>(character); }

float CharacterCpt::getFrightenedScareRadius() const {
    const auto* gd = static_cast<const CharacterCptGD*>(getGD());
    return gd ? gd->frightenedScareRadius : CharacterCptGD().frightenedScareRadius;
}

void CharacterCptGD::reflect(ReflectiveFunctor& functor) { reflectField(functor, frightenedScareRadius, "frightenedScareRadius"); }
