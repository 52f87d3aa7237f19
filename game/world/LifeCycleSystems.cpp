/*
 * Ends entities in two stages. AutoKillSystem counts lifetimes down and, when one runs out, asks
 * the engine to destroy the actor and puts the follow-up entity in its place. DestroyEntityMgr
 * later finds the entities carrying DestroyEntityCpt, detaches them from the engine's lists, view
 * and links, and destroys them. Both work through filters created in userActivate, and their
 * updates do nothing without them.
 */
#include "game/world/LifeCycleSystems.h"

#include "engine/graphics/GameElement.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/world/ActorFactory.h"
#include "game/world/WorldEngine.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"
#include "game/world/OnlineComponents.h"
#include "game/world/TiledWorld.h"
#include "game/world/ViewPresence.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldLinks.h"
#include "game/world/WorldSystems.h"

using namespace Kesto;

namespace {

void markForDestruction(Entity* entity) {
    if (WorldEngine* engine = WorldEngine::getInstance()) engine->destroyActor(entity);
}

} // namespace

// --- AutoKillSystem --------------------------------------------------------------------------

bool AutoKillSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("AutoKill Filter", 1);
    m_filter->addRequiredComponent(Component<AutoKillCpt>::GetTypeId());
    return true;
}

bool AutoKillSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void AutoKillSystem::update(int64_t ms) {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getJustAdded()) {
        AutoKillCpt* component = entity->getComponent<AutoKillCpt>();
        if (!component) continue;
        const auto* gd = static_cast<const AutoKillCptGD*>(component->getGD());
        const float timeOut = gd ? gd->timeOut : 0.0f;
        // Seconds become whole milliseconds with the fraction cut off: 0.0625 gives 62.5, stored
        // as 62. A missing definition gives 0, which ends the entity at its first tick.
        component->countdown = static_cast<float>(static_cast<int64_t>(timeOut * 1000.0f));
    }
    // Cleared before the walk, so the entities set up above already count down in this same
    // update, and whatever the list holds during the walk joined after this point.
    m_filter->getJustAdded().clear();

    // Kills create entities that may join the filter: the walk goes over a copy, and an entity
    // that joined meanwhile waits for its countdown to be set at the next update.
    m_walk.assign(m_filter->getEntities().begin(), m_filter->getEntities().end());
    const EntityMgr& entities = m_world->getEntityMgr();
    for (Entity* entity : m_walk) {
        // The copy holds plain pointers, so each entity must be checked as live before it is
        // touched.
        if (!entities.isLive(entity) || m_filter->getJustAdded().contains(entity)) continue;
        if (AutoKillCpt* component = entity->getComponent<AutoKillCpt>()) tick(*component, ms);
    }
}

void AutoKillSystem::tick(AutoKillCpt& component, int64_t ms) {
    const auto* gd = static_cast<const AutoKillCptGD*>(component.getGD());
    const int32_t type = gd ? gd->type : 0;
    if (type == 1) {
        Entity* entity = component.getEntity();
        // While the view is missing or unfinished the method returns before subtracting, so the
        // time is held, not lost: a timeOut of 0.5 still has its full 500 ms when the view
        // finishes. An entity without a drawable counts down at once.
        if (hasDrawable(entity)) {
            GameElement* view = GameViewServices::get().getEntityView(entity);
            if (!view || !view->isFinished()) return;
        }
    } else if (type != 0 && type != 2) {
        return;
    }
    component.countdown -= static_cast<float>(ms);
    // Reaching exactly 0 is enough: 32 ms left ends at the second update of 16 ms.
    if (!(component.countdown > 0.0f)) kill(component);
}

void AutoKillSystem::kill(AutoKillCpt& component) {
    Entity* old = component.getEntity();
    // A marked entity has had its end; its follow-up entity exists already.
    if (old->getComponent<DestroyEntityCpt>()) return;
    const auto* gd = static_cast<const AutoKillCptGD*>(component.getGD());
    const uint32_t next = gd ? gd->nextEntityHash : 0u;
    // The lines below still read the old entity's transform and parent link, so they rely on this
    // being a mark and not an immediate destruction.
    markForDestruction(old);
    if (next == 0) return;
    Entity* created = ActorFactory::getInstance()->createActor(next);
    if (!created) return;
    const TransformCpt* from = old->getComponent<TransformCpt>();
    // Only the position is carried over, and it is set before the engine takes the new actor in.
    if (TransformCpt* to = created->getComponent<TransformCpt>(); to && from) to->setPosition(from->position);
    if (WorldEngine* engine = WorldEngine::getInstance()) engine->addSpawnedActor(created);
    const ParentTransformCpt* link = old->getComponent<ParentTransformCpt>();
    ChildTransformSystem* children = m_world->find<ChildTransformSystem>();
    if (link && link->parent && children) {
        // Parent and child id are copied out first because removing the old entity may change its
        // link. The old child goes before the new one is added under the same id.
        Entity* parent = link->parent;
        const uint32_t childId = link->childId;
        children->removeChildEntity(parent, old);
        children->addChild(parent, childId, created);
    }
}

// --- DestroyEntityMgr ------------------------------------------------------------------------

bool DestroyEntityMgr::userActivate() {
    EntityFilterMgr& filters = m_world->getFilterMgr();
    m_readyFilter = filters.createFilter("Destroy ReadyForDestruction Entities Filter", 0);
    m_readyFilter->addRequiredComponent(Component<DestroyEntityCpt>::GetTypeId());
    m_allFilter = filters.createFilter("Destroy All Entities Filter", 0);
    // No component is required, so the filter covers every entity and its callback also sees those
    // destroyed outside this manager.
    m_allFilter->onRemoved = [](Entity* entity, const EntityFilter::CallbackInfos& info) {
        // An entity that leaves the filter for another reason keeps its place in the grid.
        if (info.kind != EntityFilter::CallbackInfos::kCreatedOrDestroyed) return;
        if (WorldEngine* engine = WorldEngine::getInstance()) engine->getActorGrid().remove(entity);
    };
    return true;
}

bool DestroyEntityMgr::userDeactivate() {
    EntityFilterMgr& filters = m_world->getFilterMgr();
    if (m_readyFilter) filters.destroyFilter(m_readyFilter);
    if (m_allFilter) filters.destroyFilter(m_allFilter);
    // Null pointers make update return early and keep a repeated deactivation from destroying a
    // filter twice.
    m_readyFilter = m_allFilter = nullptr;
    return true;
}

void DestroyEntityMgr::update(bool immediate) {
    m_work.clear();
    if (!m_readyFilter) return;
    for (Entity* entity : m_readyFilter->getEntities()) {
        DestroyEntityCpt* mark = entity->getComponent<DestroyEntityCpt>();
        const int32_t seen = mark->waitCounter;
        mark->waitCounter = seen + 1;
        // A fresh mark has counter 0: the first update sees 0 and only raises it to 1, the second
        // sees 1 and destroys the entity. Immediate skips that wait. Entities are collected first
        // because destroying them changes the filter being walked.
        if (immediate || seen >= 1) m_work.push_back(entity);
    }
    const EntityMgr& entities = m_world->getEntityMgr();
    entities.forEachFetchingAhead(m_work, [&](Entity* entity) {
        // One destruction may have taken another marked entity with it.
        if (entities.isLive(entity) && entity->getComponent<DestroyEntityCpt>()) destroyEntity(entity, true);
    });
}

// The order matters: each step needs the entity and its components intact, so the actual
// destruction comes last.
void DestroyEntityMgr::destroyEntity(Entity* entity, bool notify) {
    WorldEngine* engine = WorldEngine::getInstance();
    if (entity->hasTag(kTagCulled)) {
        if (engine) engine->deactivateActor(entity);
        // The tag is asked for again because deactivating the actor may have cleared it. Without
        // an engine it is still set, and the view is released here.
        if (entity->hasTag(kTagCulled) && hasViewLayer(entity)) GameViewServices::get().releaseEntityView(entity);
    }
    if (engine) {
        // A parked actor leaves the entity grid, and a tile still in its cell leaves the tiled world.
        engine->getActorGrid().remove(entity);
        if (TiledWorld* tiles = engine->getTiledWorld(); tiles && entity->hasTag(kTagTile)) tiles->forgetTile(entity);
    }
    // The hook is optional, and it runs while the entity's components are still there to be read.
    if (const WorldLinks* links = worldLinksOf(m_world); links && links->releaseDestroyedHook) links->releaseDestroyedHook(entity);
    if (entity->getComponent<OnlinePlayerCpt>()) {
        entity->removeComponent<CharacterSenderCpt>(true);
        entity->removeComponent<CharacterReceiverCpt>(true);
    }
    ActorFactory::destroyActor(entity, notify);
}
