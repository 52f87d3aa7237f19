#include "game/online/GameServices.h"

#include "engine/core/device/DeviceMgr.h"

Kesto::Vector2 GameCenterPlayersDataMgr::getPresentingViewSize() {
    Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton();
    if (!device) return Kesto::Vector2(0.0f, 0.0f);
    return Kesto::Vector2(float(device->getPhysicalWidth()), float(device->getPhysicalHeight()));
}

ConfigEntry& getConfigEntry() {
    static ConfigEntry entry;
    return entry;
}

void loadConfigEntry(ConfigEntry& entry) { entry.loaded = true; }
