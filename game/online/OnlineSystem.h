#pragma once
// Finds replicated entities by their online id, over the "Online filter" (entities with an
// OnlineCpt).

#include "game/world/OnlineComponents.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class OnlineSystem : public GameSystem<OnlineSystem> {
public:
    explicit OnlineSystem(Kesto::World* world) : GameSystem<OnlineSystem>(world, "OnlineSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    void update() {}

    // The first entity of the filter whose OnlineCpt holds the id; null when none does.
    Kesto::Entity* getOnlineEntityById(uint32_t id) const;
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
