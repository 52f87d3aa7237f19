#include "engine/ecs/DebugEntitySystem.h"

namespace Kesto {

DebugEntitySystem::DebugEntitySystem(World* world) : SystemT<DebugEntitySystem>(world, djb2Hash("DebugEntity System")) {}

bool DebugEntitySystem::userActivate() {
    // The entity list labels the entities that entered: only the just-added list is kept.
    m_filter = m_world->getFilterMgr().createFilter("Debug entity sytem", 1);
    return true;
}

bool DebugEntitySystem::userDeactivate() {
    m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void DebugEntitySystem::update(float elapsedMs) {
    (void)elapsedMs;
    ++m_updates;
    // The entity list labels the entities that entered; the windows are drawn here later.
    if (m_filter) m_filter->getJustAdded().clear();
}

} // namespace Kesto
