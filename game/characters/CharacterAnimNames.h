#pragma once
// The hashed names of the title characters' 2D animation states, by which the character views
// pick their states: standing and walking in each direction, dying, and the halo of a death.

#include "engine/core/hash/HashedName.h"

#include <cstdint>

namespace CharacterAnimNames {
constexpr uint32_t kIdleUp = Kesto::djb2Hash("Idle_Up");
constexpr uint32_t kIdleDown = Kesto::djb2Hash("Idle_Down");
constexpr uint32_t kIdleLeft = Kesto::djb2Hash("Idle_Left");
constexpr uint32_t kIdleRight = Kesto::djb2Hash("Idle_Right");
constexpr uint32_t kWalkUp = Kesto::djb2Hash("Walk_Up");
constexpr uint32_t kWalkDown = Kesto::djb2Hash("Walk_Down");
constexpr uint32_t kWalkLeft = Kesto::djb2Hash("Walk_Left");
constexpr uint32_t kWalkRight = Kesto::djb2Hash("Walk_Right");
constexpr uint32_t kDieAndBlink = Kesto::djb2Hash("DieAndBlink");
constexpr uint32_t kHaloDie = Kesto::djb2Hash("Halo_Die");

// Records the ten names in the name database (once is enough; again changes nothing).
void registerAll();
} // namespace CharacterAnimNames
