#pragma once
// The text keys of the power types and of the menus' power choices, and the smoke effect shown
// over a title character suffering a power-down. Each lookup reads a fixed table: a number that
// is not in it gives no key (null) and the table never changes.

#include <cstdint>

// Power types: -1 none, 0 to 3 (power-ups: Energizer, electric field, laser, air strike;
// power-downs: inverted controls, slow-down, bait, muzzle).
const char* powerUpTextKey(int32_t type);
const char* powerDownTextKey(int32_t type);
// Menu choices: 0 none, 1 to 4 the types 0 to 3, 5 random.
const char* powerUpChoiceTextKey(int32_t choice);
const char* powerDownChoiceTextKey(int32_t choice);
// The menu choice of a type: type + 1.
inline int32_t powerUpChoiceOf(int32_t type) { return type + 1; }
inline int32_t powerDownChoiceOf(int32_t type) { return type + 1; }
// The hashed name of the smoke effect of a power-down type (-1: the empty name, hash 0); 0 for
// a number that is not a type.
uint32_t powerDownSmokeEffect(int32_t type);
