/*
 * Keeps one process-wide configuration record, built on first use; loading only marks it loaded.
 */
#include "game/online/GameServices.h"

ConfigEntry& getConfigEntry() {
    static ConfigEntry entry;
    return entry;
}

void loadConfigEntry(ConfigEntry& entry) { entry.loaded = true; }
