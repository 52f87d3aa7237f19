#pragma once
// Where the game world hands its game events: the queue that posts them and the dispatch that
// the game world's frame runs once per frame, right after the received network data is taken in.
// The default posts and dispatches nothing; the game's event manager installs itself here.

#include <cstdint>

class GameEventHooks {
public:
    virtual ~GameEventHooks() = default;

    // The installed hooks (the defaults when none is installed).
    static GameEventHooks& get();
    // Installs hooks (not owned); null restores the defaults.
    static void install(GameEventHooks* hooks);
    // Whether hooks other than the defaults are installed.
    static bool isInstalled();

    // Queues an event of the 16-bit type; its payload begins with the sender and target slots.
    virtual void postEvent(uint16_t type, const void* payload, uint32_t size) { (void)type, (void)payload, (void)size; }
    // Hands every queued event to its handlers.
    virtual void dispatchEvents() {}
};
