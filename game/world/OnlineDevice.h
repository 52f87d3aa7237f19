#pragma once
// This device's part in the online match, for the code below the online layer: the game engine's
// online manager answers, or the one named below. The online layer answers through the
// OnlineDevice it installs with its first online manager; before that there is no online manager
// and the answers are a device's without one (not the host, indexes none, no name, nothing done).

#include <cstdint>

class WorldEngine;
struct CharacterStateEvent;

// This device hosts the online match.
bool isOnlineHost(WorldEngine& engine);
// The local player's index in the online match.
int16_t getLocalOnlineIndex(WorldEngine& engine);
// The zero-terminated name of the match's player with the online index; null for none.
const char* getOnlinePlayerName(WorldEngine& engine, uint16_t index);
// The local player index of the process's online manager (the one event payloads name their
// sender by); none without one.
int16_t processLocalOnlineIndex(int16_t none);

// The online manager a match uses: the running engine's, else the process's. Whether there is one,
// its local player index (none without one), and a player leaving it (nothing without one).
bool hasMatchOnlineManager();
int16_t matchLocalOnlineIndex(int16_t none);
void removeMatchOnlinePlayer(uint16_t index);

// The running game's replication takes a character's state received from its device (nothing
// without a running game or without replication).
void applyReceivedCharacterState(const CharacterStateEvent& e);

class OnlineDevice {
public:
    virtual ~OnlineDevice() = default;
    virtual bool isOnlineHost(WorldEngine& engine) = 0;
    virtual int16_t getLocalOnlineIndex(WorldEngine& engine) = 0;
    virtual const char* getOnlinePlayerName(WorldEngine& engine, uint16_t index) = 0;
    virtual int16_t processLocalOnlineIndex(int16_t none) = 0;
    virtual bool hasMatchOnlineManager() = 0;
    virtual int16_t matchLocalOnlineIndex(int16_t none) = 0;
    virtual void removeMatchOnlinePlayer(uint16_t index) = 0;
    virtual void applyReceivedCharacterState(const CharacterStateEvent& e) = 0;

    // The answers (not owned; stateless: what they answer comes from the engine asked or the
    // running game, so one set serves every game of the process).
    static void install(OnlineDevice* device);
};
