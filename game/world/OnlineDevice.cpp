/*
 * Forwards questions about the online match to the one installed OnlineDevice. Each function tests
 * the shared pointer first and falls back to a fixed answer when it is null, so callers need no
 * check of their own. Installing a device changes the answers from the next call on.
 */
#include "game/world/OnlineDevice.h"

namespace {
// The online layer's answers: stateless, one set for the process (see install).
OnlineDevice* s_device = nullptr;
} // namespace

// Replaces the earlier device without deleting it; null brings the fallback answers back. The
// installed object must outlive its use here.
void OnlineDevice::install(OnlineDevice* device) { s_device = device; }

bool isOnlineHost(WorldEngine& engine) { return s_device && s_device->isOnlineHost(engine); }

int16_t getLocalOnlineIndex(WorldEngine& engine) { return s_device ? s_device->getLocalOnlineIndex(engine) : int16_t(-1); }

const char* getOnlinePlayerName(WorldEngine& engine, uint16_t index) {
    return s_device ? s_device->getOnlinePlayerName(engine, index) : nullptr;
}

int16_t processLocalOnlineIndex(int16_t none) { return s_device ? s_device->processLocalOnlineIndex(none) : none; }

bool hasMatchOnlineManager() { return s_device && s_device->hasMatchOnlineManager(); }

int16_t matchLocalOnlineIndex(int16_t none) { return s_device ? s_device->matchLocalOnlineIndex(none) : none; }

void removeMatchOnlinePlayer(uint16_t index) {
    if (s_device) s_device->removeMatchOnlinePlayer(index);
}

void applyReceivedCharacterState(const CharacterStateEvent& e) {
    if (s_device) s_device->applyReceivedCharacterState(e);
}
