#pragma once
// Keeps the filters of the damage zones and the damage droppers; nothing else reads them.

#include "game/rules/maze/DamageZoneCpt.h"
#include "game/world/GameComponent.h"

namespace Kesto {
class EntityFilter;
}

class DamageZoneSystem : public GameSystem<DamageZoneSystem> {
public:
    explicit DamageZoneSystem(Kesto::World* world) : GameSystem<DamageZoneSystem>(world, "DamageZoneSystem") {}

    // "Damage filter" (TransformCpt, DamageZoneCpt) and "Damage dropper filter" (TransformCpt,
    // DamageDropperCpt).
    bool userActivate() override;
    bool userDeactivate() override;

    Kesto::EntityFilter* getDamageFilter() const { return m_damageFilter; }
    Kesto::EntityFilter* getDropperFilter() const { return m_dropperFilter; }

private:
    Kesto::EntityFilter* m_damageFilter = nullptr;
    Kesto::EntityFilter* m_dropperFilter = nullptr;
};
