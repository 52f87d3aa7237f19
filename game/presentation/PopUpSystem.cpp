/*
 * Advances icon popups once per update: userActivate builds the filter that picks the entities,
 * update passes the engine's frame time to each one's PopUpMgrCpt, and userDeactivate gives the
 * filter back. Before activation, or without a running game engine, update does nothing.
 */
#include "game/presentation/PopUpSystem.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/presentation/PopUpMgrCpt.h"
#include "game/presentation/PresentationEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

bool PopUpSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("Icon PopUp filter", 0);
    m_filter->addRequiredComponent(Component<PopUpMgrCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool PopUpSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    // Cleared so that a second deactivation or a later update finds no filter instead of a
    // destroyed one.
    m_filter = nullptr;
    return true;
}

// The step comes from the engine's frame time; gameTime has no effect on the popups.
void PopUpSystem::update(int64_t gameTime) {
    (void)gameTime;
    KESTO_PROFILE_SCOPE("PopUpSystem::update");
    PresentationEngine* engine = PresentationEngine::getInstance();
    if (!m_filter || !engine) return;
    const int64_t ms = engine->getFrameTime();
    // A popup may spawn or remove entities while it plays: the filter defers those changes.
    EntityFilterLock lock(m_filter);
    for (Entity* entity : m_filter->getEntities()) {
        if (PopUpMgrCpt* popups = entity->getComponent<PopUpMgrCpt>()) popups->play(ms);
    }
}
