/*
 * Holds an entity filter from activation to deactivation and answers id look-ups by walking it, at
 * a cost that grows with the number of online entities.
 */
#include "game/online/OnlineSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"

using Kesto::Entity;

bool OnlineSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Online filter", 0);
    m_filter->addRequiredComponent(Kesto::Component<OnlineCpt>::GetTypeId());
    return true;
}

bool OnlineSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    // Cleared so that later look-ups answer null instead of walking a destroyed filter.
    m_filter = nullptr;
    return true;
}

Entity* OnlineSystem::getOnlineEntityById(uint32_t id) const {
    if (!m_filter) return nullptr;
    for (Entity* entity : m_filter->getEntities()) {
        const OnlineCpt* online = entity->getComponent<OnlineCpt>();
        if (online && online->onlineId == id) return entity;
    }
    return nullptr;
}
