/*
 * Translates power numbers into text keys and smoke effect hashes through constant maps. The type
 * tables start at -1 and the choice tables at 0, so the same key sits one number higher as a
 * choice: the laser is type 2 but choice 3. A new power therefore needs an entry in both tables of
 * its kind, and a power-down also needs one in the smoke table.
 */
#include "game/rules/powers/PowerTextKeys.h"

#include "engine/core/hash/HashedName.h"

#include <map>

namespace {

using KeyMap = std::map<int32_t, const char*>;

// Uses find because the maps are const and a miss must not add an entry. The result points to a
// string literal, so it stays valid for the whole run and is not the caller's to free.
const char* lookUp(const KeyMap& keys, int32_t number) {
    const auto it = keys.find(number);
    return it == keys.end() ? nullptr : it->second;
}

const KeyMap kPowerUpKeys = {{-1, "STR_POWERUP_NONE"},
                             {0, "STR_POWERUP_ENERGIZER"},
                             {1, "STR_POWERUP_ELECTRIC_FIELD"},
                             {2, "STR_POWERUP_LASER"},
                             {3, "STR_POWERUP_AIRSTRIKE"}};
const KeyMap kPowerDownKeys = {{-1, "STR_POWERDOWN_NONE"},
                               {0, "STR_POWERDOWN_OPPOSITE_CONTROLS"},
                               {1, "STR_POWERDOWN_SLOW"},
                               {2, "STR_POWERDOWN_BAIT"},
                               {3, "STR_POWERDOWN_MUZZLE"}};
const KeyMap kPowerUpChoiceKeys = {{0, "STR_POWERUP_NONE"}, {1, "STR_POWERUP_ENERGIZER"}, {2, "STR_POWERUP_ELECTRIC_FIELD"}, {3, "STR_POWERUP_LASER"}, {4, "STR_POWERUP_AIRSTRIKE"}, {5, "STR_POWERUP_RANDOM"}};
const KeyMap kPowerDownChoiceKeys = {{0, "STR_POWERDOWN_NONE"}, {1, "STR_POWERDOWN_OPPOSITE_CONTROLS"}, {2, "STR_POWERDOWN_SLOW"}, {3, "STR_POWERDOWN_BAIT"}, {4, "STR_POWERDOWN_MUZZLE"}, {5, "STR_POWERUP_RANDOM"}};

} // namespace

const char* powerUpTextKey(int32_t type) { return lookUp(kPowerUpKeys, type); }
const char* powerDownTextKey(int32_t type) { return lookUp(kPowerDownKeys, type); }
const char* powerUpChoiceTextKey(int32_t choice) { return lookUp(kPowerUpChoiceKeys, choice); }
const char* powerDownChoiceTextKey(int32_t choice) { return lookUp(kPowerDownChoiceKeys, choice); }

uint32_t powerDownSmokeEffect(int32_t type) {
    // Built on the first call and kept. The effect names count from 1 while the types count from
    // 0, so type 2 takes the name ending in powerdown3.
    static const std::map<int32_t, uint32_t> kSmoke = {{-1, Kesto::djb2Hash("")},
                                                       {0, Kesto::djb2Hash("gulper_over_smoke_powerdown1")},
                                                       {1, Kesto::djb2Hash("gulper_over_smoke_powerdown2")},
                                                       {2, Kesto::djb2Hash("gulper_over_smoke_powerdown3")},
                                                       {3, Kesto::djb2Hash("gulper_over_smoke_powerdown4")}};
    const auto it = kSmoke.find(type);
    return it == kSmoke.end() ? 0u : it->second;
}
