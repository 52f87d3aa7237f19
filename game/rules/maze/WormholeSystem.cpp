/*
 * Keeps one filter of the entities that hold both a TransformCpt and a WormholeCpt, and works
 * through it for the level-start setup and for the queries. The filter lives from userActivate to
 * userDeactivate; without it the level start does nothing and the queries answer null or false.
 * The cube skin's hash from the rules engine links the setup to the closing: onLevelStart creates
 * a child under that hash, and disableWormhole spares the child stored under it.
 */
#include "game/rules/maze/WormholeSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/movement/Direction.h"
#include "game/rules/RulesEngine.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldSystems.h"

#include <limits>
#include <vector>

using namespace Kesto;

bool WormholeSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Wormhole filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<WormholeCpt>::GetTypeId());
    return true;
}

bool WormholeSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

float WormholeSystem::orientationOf(int32_t direction) {
    const Direction d = isAxisDirection(direction) ? static_cast<Direction>(direction) : NONE;
    return directionToAngle(d) + 90.0f;
}

void WormholeSystem::onLevelStart() {
    if (!m_filter) return;
    RulesEngine* engine = RulesEngine::getInstance();
    const uint32_t decoration = engine ? engine->getCubeSkinValue() : 0;
    ChildTransformSystem* children = getWorld()->find<ChildTransformSystem>();
    // The loop walks a copy of the entity list, because createChild brings new entities into the
    // world while the loop runs.
    for (Entity* entity : std::vector<Entity*>(m_filter->getEntities())) {
        const WormholeCpt* wormhole = entity->getComponent<WormholeCpt>();
        TransformCpt* transform = entity->getComponent<TransformCpt>();
        if (!wormhole || !transform) continue;
        transform->orientation = orientationOf(wormhole->direction);
        // A skin value of 0 means there is no decoration to attach; the wormhole is still turned.
        if (children && decoration != 0) children->createChild(entity, decoration);
    }
}

Entity* WormholeSystem::findNearestWormhole(const Vector2& position, float range) const {
    if (!m_filter) return nullptr;
    Entity* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    // Distances are compared squared, which saves the square root. With range 3 the limit is 9: an
    // offset of (1, 2) gives 5 and qualifies, while (0, 3) gives 9 and does not.
    const float limit = range * range;
    for (Entity* entity : m_filter->getEntities()) {
        const TransformCpt* transform = entity->getComponent<TransformCpt>();
        if (!transform) continue;
        const Vector2 d = transform->position - position;
        const float d2 = d.x * d.x + d.y * d.y;
        if (d2 < best && d2 < limit) {
            best = d2;
            nearest = entity;
        }
    }
    return nearest;
}

void WormholeSystem::disableWormhole(Entity* entity) {
    WormholeCpt* wormhole = entity ? entity->getComponent<WormholeCpt>() : nullptr;
    if (!wormhole || !wormhole->m_active) return;
    // The flag goes down before the engine and the children are looked up, so the wormhole closes
    // even when there is nothing to destroy.
    wormhole->m_active = false;
    RulesEngine* engine = RulesEngine::getInstance();
    ChildTransformCpt* children = entity->getComponent<ChildTransformCpt>();
    if (!engine || !children) return;
    const uint32_t decoration = engine->getCubeSkinValue();
    // The children are collected first and destroyed afterwards, so the map is not changed by a
    // destruction while it is being walked.
    std::vector<Entity*> doomed;
    for (const auto& [templateHash, entry] : children->children) {
        if (templateHash != decoration && entry.entity) doomed.push_back(entry.entity);
    }
    for (Entity* child : doomed) engine->destroyActor(child);
}

bool WormholeSystem::hasWormholes() const { return m_filter && m_filter->size() > 0; }
