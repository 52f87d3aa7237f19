/*
 * Creates the system's entity filter on activation and gives it back on deactivation. The filter
 * is destroyed through the same manager that made it, and clearing the pointer lets a repeated
 * deactivation pass without destroying it twice.
 */
#include "game/presentation/ViewTransformSystem.h"

#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/world/ViewTransformCpt.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

bool ViewTransformSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("ViewTransform filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<ViewTransformCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool ViewTransformSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}
