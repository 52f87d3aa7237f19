#pragma once
// Systems of the in-game heads-up display.

#include "game/hud/HudComponents.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

// The power-down icons above the players. A pick-up makes a child "fx_iconPowerDown" of the victim
// (replacing the icon it already carries), lifted by its definition's vertical offset; the next
// update shows the power-down's type on the first running icon, and an icon whose view has played
// out is removed from its parent.
class PowerDownOverPlayerSystem : public GameSystem<PowerDownOverPlayerSystem> {
public:
    // The child's name and its actor.
    static const uint32_t kIconName;

    explicit PowerDownOverPlayerSystem(Kesto::World* world)
        : GameSystem<PowerDownOverPlayerSystem>(world, "PowerDownOverPlayerSystem") {}

    // "PowerDownOverPlayer Filter": PowerDownOverPlayerCpt on active, culled entities; no pending
    // power-down.
    bool userActivate() override;
    bool userDeactivate() override;

    // The icon of the power-down type (0 to 3, -1 none) above the victim. A type out of range or
    // no victim makes nothing (logged).
    void create(Kesto::Entity* victim, int32_t powerDownType);
    // Each icon of the filter in its order: skipped without a view; removed once its view stopped;
    // else it takes the pending type, once.
    void update(int64_t ms);

    int32_t getPendingPowerDown() const { return m_pendingPowerDown; }
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    void removeIcon(Kesto::Entity* icon);

    Kesto::EntityFilter* m_filter = nullptr;
    int32_t m_pendingPowerDown = -1;
};
