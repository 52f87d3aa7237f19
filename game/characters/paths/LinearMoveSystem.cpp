/*
 * Moves entities along straight lines by computing each position from the start point and the
 * elapsed time, so uneven frames add no drift. Activation creates the filter that the update
 * reads, and deactivation destroys it; without a filter the update does nothing.
 */
#include "game/characters/paths/LinearMoveSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/BoundingBoxSystems.h"
#include "game/world/GameTags.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

bool LinearMoveSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Linear move filter", EntityFilter::kTrackAddedMask);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<LinearMoveCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool LinearMoveSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void LinearMoveSystem::initMover(Entity* entity) {
    const LinearMoveCpt* mover = entity->getComponent<LinearMoveCpt>();
    if (TransformCpt* transform = entity->getComponent<TransformCpt>(); transform && mover) {
        // A velocity of zero or straight up or down leaves the entity unflipped.
        transform->horizontalFlipped = mover->velocity.x > 0.0f;
    }
    BoundingBoxSystem::ensureBox(entity, false);
}

void LinearMoveSystem::update(int64_t t) {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getJustAdded()) initMover(entity);
    // Clearing the list makes the setup run once per addition instead of on every update.
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
    for (Entity* entity : m_filter->getEntities()) {
        LinearMoveCpt* mover = entity->getComponent<LinearMoveCpt>();
        TransformCpt* transform = entity->getComponent<TransformCpt>();
        if (!mover || !transform) continue;
        if (entity->getComponent<DeadCpt>()) {
            // The position is left as last computed. The velocity is lost for good: if DeadCpt
            // were removed, the next update would put the entity back at its start position.
            mover->velocity = Vector2();
        } else {
            // At 0.002 tiles per ms, 1500 ms after the start the entity is 3 tiles away.
            transform->position = transform->startPosition + mover->velocity * static_cast<float>(t - mover->startTime);
        }
        mover->pushTime(t);
    }
}
