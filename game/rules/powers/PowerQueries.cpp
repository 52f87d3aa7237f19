/*
 * Turns one component on an entity into a plain value for callers that know neither the component
 * types nor the beam and danger arithmetic, which stay in LaserSystem and AirStrikeSystem. A null
 * entity and one without the component end in the same neutral answer.
 */
#include "game/rules/powers/PowerQueries.h"

#include "engine/ecs/Entity.h"
#include "game/rules/RulesComponents.h"
#include "game/rules/powers/AirStrikeSystem.h"
#include "game/rules/powers/LaserSystem.h"

#include <cfloat>

using namespace Kesto;

namespace {

// The power component of the entity (any of the four power-ups), or null.
const PowerCptBase* powerOf(const Entity* entity) {
    if (!entity) return nullptr;
    // The first match wins, so the order of these lookups decides the result if an entity carries
    // two powers.
    if (const auto* c = entity->getComponent<LaserCpt>()) return c;
    if (const auto* c = entity->getComponent<ElectricFieldCpt>()) return c;
    if (const auto* c = entity->getComponent<AirStrikeCpt>()) return c;
    if (const auto* c = entity->getComponent<EnergizedPowerupCpt>()) return c;
    return nullptr;
}

} // namespace

Entity* findPowerHolder(const Entity* power) {
    const PowerCptBase* cpt = powerOf(power);
    // Null also comes back for a power whose holder is unset, as after reset() or copyFrom().
    return cpt ? cpt->holder : nullptr;
}

float laserBeamDistance(const Entity* laser, const Vector2& point) {
    const LaserCpt* beam = laser ? laser->getComponent<LaserCpt>() : nullptr;
    return beam ? LaserSystem::distanceToBeam(*beam, point) : FLT_MAX;
}

float electricFieldRadius(const Entity* field) {
    const ElectricFieldCpt* c = field ? field->getComponent<ElectricFieldCpt>() : nullptr;
    return c ? c->radius : 0.0f;
}

float airStrikeDanger(const Entity* strike, const Vector2& point, float radius) {
    const AirStrikeCpt* component = strike ? strike->getComponent<AirStrikeCpt>() : nullptr;
    return component ? AirStrikeSystem::getDangerScore(*component, point, radius) : 0.0f;
}
