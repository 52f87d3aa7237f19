/*
 * Pairs each state text with the djb2 hash that the header's constants also use, so the two lists
 * must stay in step.
 */
#include "game/characters/CharacterAnimNames.h"

void CharacterAnimNames::registerAll() {
    static const char* const kNames[] = {"Idle_Up", "Idle_Down", "Idle_Left", "Idle_Right", "Walk_Up",
                                         "Walk_Down", "Walk_Left", "Walk_Right", "DieAndBlink", "Halo_Die"};
    for (const char* name : kNames) Kesto::registerHashedName(Kesto::djb2Hash(name), name);
}
