/*
 * Creates one filter for damage zones and one for damage droppers on activation and destroys both
 * on deactivation, with no per-frame step. It also exposes the zone's delay to reflection.
 */
#include "game/rules/maze/DamageZoneSystem.h"

#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

// Reflection knows the field by the quoted name, so that string has to match the data even if the
// member is renamed.
void DamageZoneCptGD::reflect(ReflectiveFunctor& functor) { reflectField(functor, activationDelay, "activationDelay"); }

bool DamageZoneSystem::userActivate() {
    EntityFilterMgr& filters = getWorld()->getFilterMgr();
    m_damageFilter = filters.createFilter("Damage filter", 0);
    m_damageFilter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_damageFilter->addRequiredComponent(Component<DamageZoneCpt>::GetTypeId());
    m_dropperFilter = filters.createFilter("Damage dropper filter", 0);
    m_dropperFilter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_dropperFilter->addRequiredComponent(Component<DamageDropperCpt>::GetTypeId());
    return true;
}

bool DamageZoneSystem::userDeactivate() {
    EntityFilterMgr& filters = getWorld()->getFilterMgr();
    // Either pointer may be null when activation did not run; clearing both afterwards makes a
    // repeated call harmless.
    if (m_damageFilter) filters.destroyFilter(m_damageFilter);
    if (m_dropperFilter) filters.destroyFilter(m_dropperFilter);
    m_damageFilter = m_dropperFilter = nullptr;
    return true;
}
