#pragma once
// What a power-up's entity shows of itself to those who keep away from it (the bots): who holds
// it and how far its danger reaches. Each answers "none" for an entity without that power.

#include "engine/core/math/Vector2.h"

namespace Kesto {
class Entity;
}

// The title character holding the power (any of the four power-ups' components), or null.
Kesto::Entity* findPowerHolder(const Kesto::Entity* power);
// The distance from the point to the laser's beam; the largest float without a LaserCpt.
float laserBeamDistance(const Kesto::Entity* laser, const Kesto::Vector2& point);
// The electric field's current radius; 0 without an ElectricFieldCpt.
float electricFieldRadius(const Kesto::Entity* field);
// The air strike's danger score at the point within the radius; 0 without an AirStrikeCpt.
float airStrikeDanger(const Kesto::Entity* strike, const Kesto::Vector2& point, float radius);
