/*
 * Maintains the links between parent and child entities, and the previous position that movement
 * is measured from. Children are either queued on the parent's ChildTransformCpt and created by
 * the next update(), or linked at once by addChild. A link has two ends, the parent's entry keyed
 * by template hash and the child's ParentTransformCpt, plus a hook reached through WorldLinks; the
 * removal methods take these apart together. Each system walks a filter made on activation and
 * does no frame work without one.
 */
#include "game/world/WorldSystems.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/world/ActorFactory.h"
#include "game/world/WorldEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldLinks.h"

#include <vector>

using namespace Kesto;

// --- TransformSystem -------------------------------------------------------------------------

bool TransformSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("Transform Filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool TransformSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    // nextFrame tests this pointer, so it must not outlive the filter.
    m_filter = nullptr;
    return true;
}

void TransformSystem::setPosition(Entity* entity, float x, float y) {
    if (!entity) return;
    if (TransformCpt* transform = entity->addComponent<TransformCpt>(nullptr, true)) transform->setPosition({x, y});
}

void TransformSystem::teleport(Entity* entity, const Vector2& p) {
    TransformCpt* transform = entity ? entity->getComponent<TransformCpt>() : nullptr;
    if (!transform) return;
    // Both positions change together, so no movement remains between the old place and the new
    // one. startPosition is kept, and an entity without a transform is not given one, unlike in
    // setPosition.
    transform->previousPosition = p;
    transform->position = p;
}

void TransformSystem::nextFrame() {
    if (!m_filter) return;
    EntityFilterLock lock(m_filter);
    const std::vector<Entity*>& entities = m_filter->getEntities();
    // The filter's column of transforms: arrays read instead of each entity's lookup.
    const EntityFilter::Column<TransformCpt> transforms = m_filter->getColumn<TransformCpt>();
    for (size_t i = 0; i < entities.size(); ++i) {
        if (entities[i]->hasTag(kTagTile)) continue;
        TransformCpt* transform = transforms[i];
        // An entity that went from x = 3 to 3.5 now has 3.5 in both, so its movement reads zero
        // until it moves again.
        transform->previousPosition = transform->position;
    }
}

// --- ChildTransformSystem --------------------------------------------------------------------

bool ChildTransformSystem::userActivate() {
    // A tracking filter, because update() needs to know which parents have left it in order to
    // release their children.
    m_filter = m_world->getFilterMgr().createTrackingFilter("ChildTransform filter");
    m_filter->addRequiredComponent(Component<ChildTransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    // A parent marked for destruction stops matching, so its children are released through the
    // removed list.
    m_filter->addExcludedComponent(Component<DestroyEntityCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool ChildTransformSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

namespace {

void destroyDeferred(Entity* entity) {
    // removeChildEntity and destroyChild still use the child after this call, so neither branch
    // may free it before returning.
    if (WorldEngine* engine = WorldEngine::getInstance()) engine->destroyActor(entity);
    else ActorFactory::destroyActor(entity, true);
}

} // namespace

void ChildTransformSystem::releaseHook(Entity* child) {
    if (const WorldLinks* links = worldLinksOf(m_world); links && links->releaseHook) links->releaseHook(child);
}

void ChildTransformSystem::unlinkChild(Entity* child) {
    if (ParentTransformCpt* link = child->getComponent<ParentTransformCpt>()) link->parent = nullptr;
    child->removeComponent<ParentTransformCpt>(true);
}

void ChildTransformSystem::linkChild(Entity* parent, uint32_t id, Entity* child) {
    if (ParentTransformCpt* link = child->addComponent<ParentTransformCpt>(nullptr, true)) {
        link->parent = parent;
        link->childId = id;
    }
    const TransformCpt* parentTransform = parent->getComponent<TransformCpt>();
    if (TransformCpt* transform = child->addComponent<TransformCpt>(nullptr, true); transform && parentTransform) {
        transform->position = parentTransform->position;
    }
    // The hook comes last, when the child already has its parent link and position.
    if (const WorldLinks* links = worldLinksOf(m_world); links && links->hookChild) links->hookChild(child, parent);
}

void ChildTransformSystem::update() {
    if (!m_filter) return;
    EntityFilterLock lock(m_filter);
    const EntityMgr& entities = m_world->getEntityMgr();

    // This is a copy because releaseAllChildren removes components, which can change the filter's
    // own lists during the walk.
    const std::vector<Entity*> removed = m_filter->getJustRemoved().items();
    for (Entity* parent : removed) releaseAllChildren(parent);

    const std::vector<Entity*>& parents = m_filter->getEntities();
    for (size_t i = 0; i < parents.size(); ++i) {
        Entity* parent = parents[i];
        // A parent can still be in the filter without the active tag; its children are released
        // and its queue is dropped instead of served.
        if (!parent->hasTag(kTagActive)) {
            releaseAllChildren(parent);
            continue;
        }
        ChildTransformCpt* children = parent->getComponent<ChildTransformCpt>();
        for (auto it = children->children.begin(); it != children->children.end();) {
            Entity* child = it->second.entity;
            // A child destroyed at once by its owner is no longer ours to touch.
            if (child && !entities.isLive(child)) child = nullptr;
            if (child && child->hasTag(kTagActive)) {
                ++it;
                continue;
            }
            // A live child that is no longer active is unlinked but not destroyed. An entry
            // without an entity, as a copied component has, is simply erased.
            if (child) unlinkChild(child);
            it = children->children.erase(it);
        }
        // Creation follows the pruning, so a template whose old child has just been dropped can
        // get a new one in the same update.
        createPendingChildren(parent, *children);
    }

    // Emptied at the end, so that the next update() does not handle the same changes again.
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
}

void ChildTransformSystem::createPendingChildren(Entity* parent, ChildTransformCpt& children) {
    if (children.pending.empty()) return;
    std::vector<ChildTransformCpt::PendingChild> pending;
    // The swap leaves the component with an empty queue, so a callable that queues another child
    // cannot reallocate the vector this loop walks.
    pending.swap(children.pending);
    for (ChildTransformCpt::PendingChild& request : pending) {
        auto found = children.children.find(request.templateHash);
        // A parent has one child per template: if the queue names a template twice, the second
        // request is dropped and its callable does not run. An entry without an entity does not
        // block and is filled in below.
        if (found != children.children.end() && found->second.entity) continue;
        Entity* child = ActorFactory::getInstance()->createActor(request.templateHash);
        if (!child) {
            printText("[game] child %08x (%s) of an entity names no loaded layout; request dropped\n",
                      request.templateHash, lookupHashedName(request.templateHash));
            continue;
        }
        ChildTransformCpt::ChildEntry& entry = children.children[request.templateHash];
        entry.entity = child;
        entry.id = request.id;
        if (WorldEngine* engine = WorldEngine::getInstance()) engine->addSpawnedActor(child);
        linkChild(parent, request.id, child);
        // Runs after the entry and the link are set, so the callable can already find the child
        // with getChild.
        if (request.onCreated) request.onCreated(child);
    }
    // Requests queued by the callables wait for the next update.
}

void ChildTransformSystem::createChildWith(Entity* parent, uint32_t id, uint32_t templateHash, const Callback& onCreated) {
    if (!parent) return;
    ChildTransformCpt* children = parent->addComponent<ChildTransformCpt>(nullptr, true);
    if (!children) return;
    // Nothing is created yet, and a duplicate is not refused here: createPendingChildren sorts
    // that out.
    children->pending.push_back({id, templateHash, onCreated});
}

bool ChildTransformSystem::addChild(Entity* parent, uint32_t id, Entity* child) {
    if (!parent || !child) return false;
    ChildTransformCpt* children = parent->addComponent<ChildTransformCpt>(nullptr, true);
    if (!children) return false;
    // The key is the child's template hash, not the id. A second child of the same template is
    // refused even under another id, while children of different templates may share an id. A
    // refused child is left untouched.
    ChildTransformCpt::ChildEntry& entry = children->children[child->getGDHash()];
    if (entry.entity) return false;
    entry.entity = child;
    entry.id = id;
    linkChild(parent, id, child);
    return true;
}

Entity* ChildTransformSystem::getChild(Entity* parent, uint32_t id) {
    ChildTransformCpt* children = parent ? parent->getComponent<ChildTransformCpt>() : nullptr;
    if (!children) return nullptr;
    for (const auto& [hash, entry] : children->children) {
        // Entries without an entity are passed over, so a later entry with the same id can still
        // answer.
        if (entry.id == id && entry.entity) return entry.entity;
    }
    return nullptr;
}

Entity* ChildTransformSystem::findChild(ChildTransformCpt& children, uint32_t id) {
    for (const auto& [hash, entry] : children.children) {
        // Stops at the first entry with the id, so the answer is null when that entry has no
        // entity.
        if (entry.id == id) return entry.entity;
    }
    return nullptr;
}

Entity* ChildTransformSystem::removeChild(Entity* parent, uint32_t id, bool destroy) {
    ChildTransformCpt* children = parent ? parent->getComponent<ChildTransformCpt>() : nullptr;
    if (!children) return nullptr;
    Entity* last = nullptr;
    for (auto it = children->children.begin(); it != children->children.end();) {
        // Ids are not unique, so the walk goes on after a match. If two templates share id 7, both
        // children are removed and the one with the higher template hash is returned.
        if (it->second.id != id) {
            ++it;
            continue;
        }
        if (Entity* child = it->second.entity) {
            // The hook is released before the link is cut, while the child still names its parent.
            releaseHook(child);
            unlinkChild(child);
            if (destroy) destroyDeferred(child);
            last = child;
        }
        it = children->children.erase(it);
    }
    // Requests waiting under the id go too, or the next update() would create the child again.
    std::erase_if(children->pending, [id](const ChildTransformCpt::PendingChild& p) { return p.id == id; });
    return last;
}

void ChildTransformSystem::removeChildEntity(Entity* parent, Entity* child) {
    ChildTransformCpt* children = parent ? parent->getComponent<ChildTransformCpt>() : nullptr;
    if (!children || !child) return;
    for (auto it = children->children.begin(); it != children->children.end();) {
        // Matches the entity itself, so siblings sharing its id stay, and so do queued requests
        // for its template.
        if (it->second.entity != child) {
            ++it;
            continue;
        }
        releaseHook(child);
        destroyDeferred(child);
        unlinkChild(child);
        it = children->children.erase(it);
    }
}

void ChildTransformSystem::destroyChild(Entity* parent, uint32_t templateHash) {
    ChildTransformCpt* children = parent ? parent->getComponent<ChildTransformCpt>() : nullptr;
    if (!children) return;
    auto it = children->children.find(templateHash);
    if (it != children->children.end() && it->second.entity) {
        // Held in a local because the entry, and perhaps the whole component, is gone before
        // unlinkChild needs the child.
        Entity* child = it->second.entity;
        releaseHook(child);
        destroyDeferred(child);
        children->children.erase(it);
        if (children->children.empty()) {
            // The component goes, and its pending requests with it.
            parent->removeComponent<ChildTransformCpt>(true);
            // Null marks the component as gone, so the purge of the queue below does not touch it.
            children = nullptr;
        }
        unlinkChild(child);
    }
    if (children) {
        // Reached when other children remain or when the template had no child; requests for other
        // templates stay queued.
        std::erase_if(children->pending,
                      [templateHash](const ChildTransformCpt::PendingChild& p) { return p.templateHash == templateHash; });
    }
}

void ChildTransformSystem::teleportChildren(ChildTransformCpt& children) {
    const TransformCpt* parentTransform = children.getEntity()->getComponent<TransformCpt>();
    if (!parentTransform) return;
    for (const auto& [hash, entry] : children.children) {
        // teleport sets the previous position as well, so the children follow the parent's jump
        // without showing a movement.
        if (entry.entity) TransformSystem::teleport(entry.entity, parentTransform->position);
    }
}

void ChildTransformSystem::releaseAllChildren(Entity* parent) {
    ChildTransformCpt* children = parent ? parent->getComponent<ChildTransformCpt>() : nullptr;
    if (!children) return;
    for (const auto& [hash, entry] : children->children) {
        Entity* child = entry.entity;
        if (!child || !m_world->getEntityMgr().isLive(child)) continue;
        releaseHook(child);
        unlinkChild(child);
        destroyDeferred(child);
    }
    children->pending.clear();
    // The entries go with the component, so the loop above does not erase them and can walk the
    // map undisturbed.
    parent->removeComponent<ChildTransformCpt>(true);
}
