/*
 * Prepares the view boxes of entities that have a view layer, all of them at level start and
 * afterwards just the newcomers. Both paths go through orientViewBox, which overwrites an existing
 * box with its turned form. Running it twice for one joining would turn the box twice, so each
 * path empties the tracking lists when it is done.
 */
#include "game/presentation/ViewBoundingBoxSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/characters/collisions/RectRotation.h"
#include "game/presentation/ViewBoundingBoxCpt.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/world/WorldComponents.h"

#include <vector>

using namespace Kesto;

bool ViewBoundingBoxSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createTrackingFilter("ViewBoundingBox Filter");
    m_filter->addRequiredComponent(Component<ViewLayerCpt>::GetTypeId());
    return true;
}

bool ViewBoundingBoxSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void ViewBoundingBoxSystem::orientViewBox(Entity* entity) {
    if (!entity) return;
    if (ViewBoundingBoxCpt* view = entity->getComponent<ViewBoundingBoxCpt>()) {
        const TransformCpt* transform = entity->getComponent<TransformCpt>();
        const float orientation = transform ? transform->orientation : 0.0f;
        const bool flipped = transform && transform->horizontalFlipped;
        view->box = rotateRectRightAngle(view->box, orientation, flipped);
    } else if (const BoundingBoxCpt* collision = entity->getComponent<BoundingBoxCpt>()) {
        // Copied by value first, so that nothing depends on the collision pointer still being
        // valid after addComponent.
        const AARectangle box = collision->box;
        if (ViewBoundingBoxCpt* made = entity->addComponent<ViewBoundingBoxCpt>(nullptr, true)) made->box = box;
    }
}

void ViewBoundingBoxSystem::onLevelStart() {
    if (!m_filter) return;
    // A copy, so the loop does not depend on the filter's list staying unchanged while components
    // are added.
    const std::vector<Entity*> entities = m_filter->getEntities();
    for (Entity* entity : entities) orientViewBox(entity);
    // Entities handled above may also be listed as just added; left there, the next update would
    // turn a box already at 90 degrees by another 90.
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
}

void ViewBoundingBoxSystem::update() {
    if (!m_filter) return;
    const std::vector<Entity*> added(m_filter->getJustAdded().begin(), m_filter->getJustAdded().end());
    for (Entity* entity : added) orientViewBox(entity);
    m_filter->getJustAdded().clear();
    m_filter->getJustRemoved().clear();
}
