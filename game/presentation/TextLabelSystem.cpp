/*
 * Keeps text label views running by way of an entity filter. update first starts the newcomers'
 * views and then executes the views of the filtered entities, so a new label can start and run in
 * the same call. Without a filter, before userActivate or after userDeactivate, it does nothing.
 */
#include "game/presentation/TextLabelSystem.h"

#include "engine/graphics/GameElement.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/presentation/TextLabelCpt.h"

#include <vector>

using namespace Kesto;

bool TextLabelSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("TextLabel filter", 4);
    m_filter->addRequiredComponent(Component<TextLabelCpt>::GetTypeId());
    return true;
}

bool TextLabelSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void TextLabelSystem::update(int64_t ms) {
    KESTO_PROFILE_SCOPE("TextLabelSystem::update");
    if (!m_filter) return;
    EntitySet& added = m_filter->getJustAdded();
    // The newcomers are copied and the set emptied before any view starts, so an entity that joins
    // during startView stays listed for the next update.
    const std::vector<Entity*> newcomers(added.begin(), added.end());
    added.clear();
    for (Entity* entity : newcomers) {
        if (TextLabelCpt* label = entity->getComponent<TextLabelCpt>()) label->startView();
    }
    // A label's view may add or remove entities while it runs: the filter defers those changes.
    EntityFilterLock lock(m_filter);
    for (Entity* entity : m_filter->getEntities()) {
        TextLabelCpt* label = entity->getComponent<TextLabelCpt>();
        if (label && label->getView()) label->getView()->execute(ms);
    }
}
