/*
 * Builds and moves trees of entities in which each hook follows one carrier. Level start turns the
 * actors in trigger cells into hooks through attach, which also refuses loops. The per-frame
 * update first releases links that have ended, then walks each remaining tree from its root. The
 * four filters made on activation drive these walks, so activation has to come first.
 */
#include "game/characters/hooks/HookSystem.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/paths/PathComponents.h"
#include "game/world/HookToBoneCpt.h"
#include "game/world/EntityAreaQuery.h"
#include "game/world/LifeCycleComponents.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"

#include <vector>

using namespace Kesto;

namespace {

EntityFilter* makeFilter(World& world, const char* name, uint32_t first, uint32_t second) {
    EntityFilter* filter = world.getFilterMgr().createFilter(name, 0);
    filter->addRequiredComponent(first);
    filter->addRequiredComponent(second);
    return filter;
}

// Takes the pointer by reference so the member itself becomes null, which update and onLevelStart
// test before they walk.
void dropFilter(World& world, EntityFilter*& filter) {
    if (filter) world.getFilterMgr().destroyFilter(filter);
    filter = nullptr;
}

// Returns a copy of the list, because releasing a hook removes it from carrier.hooks while the
// caller is still looping.
std::vector<Entity*> hookEntities(const HookableCpt& carrier) {
    std::vector<Entity*> entities;
    for (size_t i = 0; i < carrier.hooks.size(); ++i) {
        if (carrier.hooks[i]) entities.push_back(carrier.hooks[i]->getEntity());
    }
    return entities;
}

} // namespace

bool HookSystem::userActivate() {
    World& world = *getWorld();
    const uint32_t transform = Component<TransformCpt>::GetTypeId();
    const uint32_t hook = Component<HookCpt>::GetTypeId();
    const uint32_t hookable = Component<HookableCpt>::GetTypeId();
    const uint32_t destroy = Component<DestroyEntityCpt>::GetTypeId();
    m_hookFilter = makeFilter(world, "Hook Filter", transform, hook);
    m_hookableFilter = makeFilter(world, "Hookable Filter", transform, hookable);
    m_killedHooksFilter = makeFilter(world, "Killed Hooks Filter", hook, destroy);
    m_killedHookablesFilter = makeFilter(world, "Killed Hookables Filter", hookable, destroy);
    return true;
}

bool HookSystem::userDeactivate() {
    World& world = *getWorld();
    dropFilter(world, m_hookFilter);
    dropFilter(world, m_hookableFilter);
    dropFilter(world, m_killedHooksFilter);
    dropFilter(world, m_killedHookablesFilter);
    return true;
}

void HookSystem::onLevelStart() {
    if (!m_hookableFilter) return;
    // Attaching may make carriers of entities outside the walk; the changes wait for the unlock.
    const std::vector<Entity*> carriers = m_hookableFilter->getEntities();
    EntityFilterLock lock(m_hookableFilter);
    for (Entity* carrier : carriers) attachTriggers(carrier);
}

bool HookSystem::attach(Entity* hookEntity, Entity* carrierEntity) {
    if (!hookEntity || !carrierEntity) return false;
    // Climbs from the new carrier to its root. If A hangs on B and B on C, attaching C to A visits
    // A, B, then C and is refused. moveHooks recurses without a check of its own, so a loop would
    // never end there.
    for (Entity* up = carrierEntity; up;) {
        if (up == hookEntity) {
            printText("[hooks] warning: an entity cannot hang on itself or on its own hooks; not attached\n");
            return false;
        }
        const HookCpt* link = up->getComponent<HookCpt>();
        up = link && link->hookable ? link->hookable->getEntity() : nullptr;
    }
    // Components are added only after the loop check, so a refused pair is left as it was.
    HookCpt* hook = hookEntity->addComponent<HookCpt>(nullptr, true);
    HookableCpt* carrier = carrierEntity->addComponent<HookableCpt>(nullptr, true);
    if (!hook || !carrier) return false;
    // Already linked: returning here keeps the hook from being listed twice.
    if (hook->hookable == carrier) return true;
    // One carrier at a time: the former one lets go, and stops being a carrier when left empty.
    if (HookableCpt* former = hook->hookable) {
        // Detaching comes first so that the empty test below no longer counts this hook.
        hook->detach();
        if (former->hooks.empty()) former->getEntity()->removeComponent<HookableCpt>(true);
    }
    hook->setHookable(carrier);
    return true;
}

void HookSystem::releaseHook(Entity* hookEntity) {
    HookCpt* hook = hookEntity ? hookEntity->getComponent<HookCpt>() : nullptr;
    if (!hook) return;
    // Kept in a local because detach clears hook->hookable, and the carrier is needed again at the
    // end.
    HookableCpt* carrier = hook->hookable;
    if (carrier) {
        ++m_released;
        hook->detach();
    }
    hookEntity->removeComponent<HookCpt>(true);
    if (carrier && carrier->hooks.empty()) carrier->getEntity()->removeComponent<HookableCpt>(true);
}

void HookSystem::releaseAll(Entity* carrierEntity) {
    const HookableCpt* carrier = carrierEntity->getComponent<HookableCpt>();
    if (!carrier) return;
    for (Entity* hook : hookEntities(*carrier)) releaseHook(hook);
}

void HookSystem::attachTriggers(Entity* carrierEntity) {
    const HookableCpt* carrier = carrierEntity ? carrierEntity->getComponent<HookableCpt>() : nullptr;
    if (!carrier) return;
    const std::vector<EntityRef> triggers = carrier->triggersRef;
    for (const EntityRef& cell : triggers) {
        // The actors are gathered before any is attached, so the area query has finished when
        // components start to change.
        std::vector<Entity*> found;
        for (ActorAreaQuery q = ActorAreaQuery::begin(EntityArea::ofCell(Vector2i{cell.column, cell.row})); !q.isEnd(); q.next()) {
            found.push_back(q.current());
        }
        for (Entity* entity : found) {
            // A refused actor keeps its path. This happens to the carrier itself when it stands in
            // one of its own trigger cells.
            if (!attach(entity, carrierEntity)) continue;
            entity->removeComponent<PathFollowerCpt>(true);
        }
    }
}

void HookSystem::moveHooks(Entity* entity) {
    const HookCpt* hook = entity->getComponent<HookCpt>();
    if (hook && hook->hookable && !entity->getComponent<HookToBoneCpt>()) {
        TransformCpt* transform = entity->getComponent<TransformCpt>();
        const TransformCpt* carrier = hook->hookable->getEntity()->getComponent<TransformCpt>();
        // The position must be shifted before the children are visited, since they read this
        // entity's displacement in turn. With a root going from 10 to 12, a hook at 20 moves to
        // 22, and its own hook then sees 22 - 20 and also moves by 2.
        if (transform && carrier) transform->position += carrier->position - carrier->previousPosition;
    }
    if (const HookableCpt* carrier = entity->getComponent<HookableCpt>()) {
        // A hook on a bone is not shifted here, but its own hooks are still visited.
        for (Entity* child : hookEntities(*carrier)) moveHooks(child);
    }
}

void HookSystem::update() {
    if (!m_hookableFilter) return;
    {
        // Releases come before the moves, so hooks of a carrier marked for destruction are not
        // dragged along in its last frame.
        EntityFilterLock lock(m_killedHookablesFilter);
        for (Entity* carrier : m_killedHookablesFilter->getEntities()) releaseAll(carrier);
    }
    {
        EntityFilterLock lock(m_killedHooksFilter);
        for (Entity* hook : m_killedHooksFilter->getEntities()) releaseHook(hook);
    }
    EntityFilterLock lock(m_hookableFilter);
    for (Entity* carrier : m_hookableFilter->getEntities()) {
        if (DeadSystem::isDead(carrier)) {
            releaseAll(carrier);
        } else if (!carrier->getComponent<HookCpt>()) {
            // Only carriers that are not hooks themselves start a walk. The others are reached by
            // recursion, and starting from them too would shift their hooks twice.
            moveHooks(carrier);
        }
    }
}
