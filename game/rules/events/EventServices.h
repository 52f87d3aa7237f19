#pragma once
// What the game events ask of the rest of the game: the session and its player slots, the meta
// state's clocks, ping and heartbeat, the setup menus, and the game systems that handle the
// setup, flow, gameplay and power events. Each call has a small default here; the default keeps
// the session values in a plain record so that a device without the meta state still works.
// The subsystems replace the calls as they arrive.

#include "game/world/EventPayloads.h"

#include <cstdint>

class EventMgr;

// Power systems in the order of their end events.
enum class PowerSystemKind : int32_t {
    Energized,
    ElectricField,
    Laser,
    AirStrike,
    OppositeControls,
    SlowDown,
    Bait,
    Muzzle
};
// The two pellet systems.
enum class PelletKind : int32_t { PowerUp,
                                  PowerDown };

// Status of a player slot.
enum SlotStatus : int32_t { kSlotNone = 0,
                            kSlotActive = 1,
                            kSlotBackground = 2,
                            kSlotLost = 3,
                            kSlotLeft = 4 };

constexpr int32_t kPlayerSlotCount = 4;
// A slot field of a payload names a player slot.
inline bool isPlayerSlot(int32_t slot) { return slot >= 0 && slot < kPlayerSlotCount; }

// The session's values as the default services keep them.
struct EventSessionState {
    struct Slot {
        int32_t status = kSlotNone;
        int64_t lastHeard = 0;
        uint8_t value = 0;
        bool present = false;
        char alias[PlayerConnection::kAliasBytes] = {};
    };
    bool onlineGame = false;
    // 1 online game, 2 couch game, 3 battle arena.
    int32_t gameKind = 0;
    int64_t timeMs = 0;
    int64_t gameClock = 0;
    int64_t referenceClock = 0;
    float timeScale = 1.0f;
    uint32_t ping = 0;
    int64_t lastPongTime = 0;
    int32_t aliveTimerResets = 0;
    int32_t frameTimingRestarts = 0;
    uint8_t setupPopupState = 0;
    int32_t gameMode = 0;
    int16_t playerCount = 0;
    BattleGameSetupRecord battle;
    uint8_t powerUps[4] = {};
    uint8_t powerDowns[4] = {};
    Slot slots[kPlayerSlotCount];
};

class EventServices {
public:
    virtual ~EventServices() = default;

    // The process-wide services used by event managers that have none of their own.
    static EventServices& getDefault();

    EventSessionState& state() { return m_state; }
    const EventSessionState& state() const { return m_state; }

    // Session and meta state.
    virtual bool isOnlineGame() { return m_state.onlineGame; }
    virtual int32_t getGameKind() { return m_state.gameKind; }
    // The device's millisecond clock.
    virtual int64_t getTimeMs();
    virtual int64_t getGameClock() { return m_state.gameClock; }
    // Sets the game clock and the reference clock.
    virtual void setGameClock(int64_t t) { m_state.gameClock = m_state.referenceClock = t; }
    virtual void setGameClockReference(int64_t t) { m_state.referenceClock = t; }
    // The next frame's step counts from now.
    virtual void restartFrameTiming() { ++m_state.frameTimingRestarts; }
    virtual void setTimeScale(float scale) { m_state.timeScale = scale; }
    virtual void storePing(uint32_t roundTrip, int64_t now) { m_state.ping = roundTrip, m_state.lastPongTime = now; }
    // The next heartbeat 150 ms from now.
    virtual void resetAliveTimer() { ++m_state.aliveTimerResets; }
    virtual uint8_t getSetupPopupState() { return m_state.setupPopupState; }
    virtual void fillCurrentSetup(GameSetupEvent& setup);

    // Player slots (callers pass slots 0 to 3 only).
    virtual int32_t getSlotStatus(int32_t slot);
    // Sets the status and stamps the current time.
    virtual void setSlotStatus(int32_t slot, int32_t status);
    // Status 1 and the current time, unless the slot is in the background.
    virtual void touchSlot(int32_t slot);
    // The slot becomes present with its time and the player's names.
    virtual void setSlotInfo(const PlayerConnection& connection);
    virtual void setSlotValue(int32_t slot, uint8_t value);

    // The game mode forgets the player and ends or removes its character (0: current game time).
    virtual void onPlayerLeft(int32_t slot, int64_t deathTime) { (void)slot, (void)deathTime; }
    // The setup menu of the game kind, when active, learns of a connected player.
    virtual void onSetupMenuPlayerConnection(int32_t gameKind, int32_t slot, const char* alias) {
        (void)gameKind, (void)slot, (void)alias;
    }

    // Setup and game flow (handled by the in-game UI, the setup menus and the meta state).
    virtual void onPauseEvent(EventMgr&, const PauseEvent&) {}
    virtual void onReadingRulesEvent(EventMgr&, const ReadingRulesEvent&) {}
    virtual void onPlayerReadyEvent(EventMgr&, const PlayerReadyEvent&) {}
    virtual void onGameSetupEvent(EventMgr&, const GameSetupEvent&) {}
    virtual void onGameSetupPopupEvent(EventMgr&, const GameSetupPopupEvent&) {}
    virtual void onArenaMatchmakingOverEvent(EventMgr&, const ArenaMatchmakingOverEvent&) {}
    virtual void onNextGameParamsEvent(EventMgr&, const NextGameParamsEvent&) {}
    virtual void onEndGameEvent(EventMgr&, const EndGameEvent&) {}

    // Gameplay (handled by the character, pick-up, dot, glitch and ghost rules).
    virtual bool checkPlayerDeathEvent(EventMgr&, const PlayerDeathEvent&) { return true; }
    virtual void onPlayerDeathEvent(EventMgr&, const PlayerDeathEvent&) {}
    // The validity test of a character's state: on the host, a peer steers only its own player.
    virtual bool checkCharacterStateEvent(EventMgr&, const CharacterStateEvent&) { return true; }
    virtual void onCharacterStateEvent(EventMgr&, const CharacterStateEvent&) {}
    // The validity test of a peer's word on one character (a push, a respawn): on the host, only
    // the host and the character's own player may send it.
    virtual bool checkOwnCharacterEvent(EventMgr&, int32_t senderSlot, int32_t character, const char* event) {
        (void)senderSlot, (void)character, (void)event;
        return true;
    }
    virtual void onGulperPushedEvent(EventMgr&, const GulperPushedEvent&) {}
    // The validity test of a received pick-up.
    virtual bool checkPickableEvent(EventMgr&, const PickableEvent&) { return true; }
    virtual void onPickableEvent(EventMgr&, const PickableEvent&) {}
    virtual void onSpawnGulpDotsEvent(EventMgr&, const SpawnGulpDotsEvent&) {}
    virtual void onSpawnGlitchEvent(EventMgr&, const SpawnGlitchEvent&) {}
    virtual void onRespawnGhostEvent(EventMgr&, const RespawnGhostEvent&) {}

    // Powers (handled by the pellet systems and the eight power systems).
    virtual bool canAcceptSpawn(EventMgr&, PelletKind, const SpawnPowerPelletPayload&) { return true; }
    virtual void onSpawnPowerPelletEvent(EventMgr&, PelletKind, const SpawnPowerPelletPayload&) {}
    virtual bool canAcceptEaten(EventMgr&, PelletKind, const PowerPelletEatenPayload&) { return true; }
    virtual void onPowerPelletEatenEvent(EventMgr&, PelletKind, const PowerPelletEatenPayload&) {}
    virtual void onPowerPelletPanicEvent(EventMgr&, const PowerPelletPanicPayload&) {}
    virtual void onPowerEndEvent(EventMgr&, PowerSystemKind, const PowerEndPayload&) {}

protected:
    EventSessionState m_state;
};
