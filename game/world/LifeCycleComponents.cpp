/*
 * Reads the auto-kill and killer definitions, derives the follow-up entity's hash from its name,
 * and answers whether an entity is dead.
 */
#include "game/world/LifeCycleComponents.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "game/world/PowerPelletCpt.h"

using namespace Kesto;

void AutoKillCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, type, "type");
    reflectField(functor, timeOut, "timeOut");
    reflectField(functor, nextEntity, "nextEntity");
    // A functor that is not reading leaves the hash as it was.
    if (functor.isReading()) nextEntityHash = nextEntity.empty() ? 0u : HashedName(nextEntity.c_str()).value;
}

void AutoKillCptGD::setNextEntity(const char* name) {
    nextEntity = name ? name : "";
    nextEntityHash = nextEntity.empty() ? 0u : HashedName(nextEntity.c_str()).value;
}

void KillerCptGD::reflect(ReflectiveFunctor& functor) { reflectField(functor, infiniteKiller, "infiniteKiller"); }

// Carrying DeadCpt is what counts as dead; a null entity is not dead.
bool isEntityDead(const Kesto::Entity* entity) { return entity && entity->getComponent<DeadCpt>() != nullptr; }
