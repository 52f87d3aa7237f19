/*
 * Reads a missile definition's explosion settings and, on request, turns a missile's explosion
 * into an event posted through the game's event hooks. The caller supplies the position and cause;
 * the value and network id come from the missile entity itself.
 */
#include "game/world/MissileCpt.h"

#include "engine/ecs/Entity.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/ActorFactory.h"
#include "game/world/WorldEngine.h"
#include "game/world/GameEventHooks.h"

void MissileCptGD::reflect(Kesto::ReflectiveFunctor& functor) {
    Kesto::reflectField(functor, explosionRadius, "explosionRadius");
    Kesto::reflectField(functor, explosionDuration, "explosionDuration");
}

// An entity without a MissileCpt still explodes, with the value 0 handed to make.
bool postMissileExplosion(Kesto::Entity* missile, const Kesto::Vector2& position, int32_t cause) {
    WorldEngine* engine = WorldEngine::getInstance();
    if (!engine || !engine->isGameStarted() || engine->isGameOver() || !missile) return false;
    const MissileCpt* component = missile->getComponent<MissileCpt>();
    int32_t reserved[4];
    // Ids are reserved only after the checks above pass, so a refused call uses none up.
    for (int32_t& id : reserved) id = ActorFactory::reserveActorGuid();
    MissileExplosionEvent event = MissileExplosionEvent::make(component ? component->value : 0, static_cast<int32_t>(getEntityGuid(missile)),
                                                              reserved, position.x, position.y, cause);
    event.value = 0;
    GameEventHooks::get().postEvent(BaseEvent<MissileExplosionEvent>::getTypeId(), &event, MissileExplosionEvent::kPostedSize);
    return true;
}
