/*
 * Creates, on activation, a filter for entities that have a transform and a scale modifier and
 * carry both tags, and destroys it on deactivation.
 */
#include "game/presentation/CameraScaleModifierSystem.h"

#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/presentation/CameraScaleModifierCpt.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

bool CameraScaleModifierSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("CameraScaleModifier filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<CameraScaleModifierCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool CameraScaleModifierSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    // Cleared so that a second deactivation finds nothing to destroy and getFilter returns null.
    m_filter = nullptr;
    return true;
}
