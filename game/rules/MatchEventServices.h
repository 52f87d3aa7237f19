#pragma once
// The event services of a match: the network events update the player slots, a leaving player
// and the end of a game go to the game-mode dispatch, and the next game's parameters reset the
// match record and give the title characters their spawn points. The gameplay events (deaths,
// character states, pushes, pick-ups, dot refills, the glitch zone, ghost respawns) go to the
// running game's systems once its level has started, and are dropped before and after. Everything
// else keeps the event services' defaults.

#include "game/rules/events/EventServices.h"

#include <functional>
#include <string>

class MatchEventServices : public EventServices {
public:
    // What the game-flow events leave for the meta state: the next game's seed, level path, skin
    // variant and player order, and how often the match was started or the game end was shown.
    struct MatchSession {
        int32_t matchSeed = 0;
        std::string nextLevelName;
        uint32_t skinVariant[2] = {};
        uint16_t playerOrder[4] = {0, 1, 2, 3};
        int32_t matchStarts = 0;
        int32_t rulesReveals = 0;
        int32_t gameStartsReceived = 0;
        int32_t endOfGameShown = 0;
        int32_t setupRefreshes = 0;
    };

    // The process-wide instance the game application installs on its event manager.
    static MatchEventServices& get();

    bool isOnlineGame() override;
    int32_t getGameKind() override;

    int32_t getSlotStatus(int32_t slot) override;
    void setSlotStatus(int32_t slot, int32_t status) override;
    void touchSlot(int32_t slot) override;
    void setSlotInfo(const PlayerConnection& connection) override;
    void setSlotValue(int32_t slot, uint8_t value) override;
    void onPlayerLeft(int32_t slot, int64_t deathTime) override;

    // Setup and game flow (game/rules/MatchSetupEvents.cpp; their checks are in
    // game/rules/events/SetupFlowEvents.cpp). Each refuses, with a log
    // line, a payload whose fields are out of range (the checks of checkEvent).
    void onPauseEvent(EventMgr& mgr, const PauseEvent& e) override;
    void onReadingRulesEvent(EventMgr& mgr, const ReadingRulesEvent& e) override;
    void onPlayerReadyEvent(EventMgr& mgr, const PlayerReadyEvent& e) override;
    // Copies the setup into the user data's current setup and player index pool.
    void onGameSetupEvent(EventMgr& mgr, const GameSetupEvent& e) override;
    // The game clock, then the user data's game mode, player count, rules and power flags.
    void fillCurrentSetup(GameSetupEvent& setup) override;
    void onArenaMatchmakingOverEvent(EventMgr& mgr, const ArenaMatchmakingOverEvent& e) override;
    void onNextGameParamsEvent(EventMgr& mgr, const NextGameParamsEvent& e) override;
    void onEndGameEvent(EventMgr& mgr, const EndGameEvent& e) override;

    // The battle-arena setup menu is open (it is a menu of its own; none here).
    virtual bool isArenaSetupMenuActive() { return false; }
    virtual void showMatchReady() {}
    // The setup menu of the game kind learns that the setup changed.
    virtual void onSetupChanged(int32_t gameKind) { (void)gameKind, ++session.setupRefreshes; }

    MatchSession session;
    // The meta state takes the next game's level name and seed as they arrive (each may be empty).
    std::function<void(const std::string&)> levelNameTarget;
    std::function<void(uint32_t)> matchSeedTarget;

    // The meta state that keeps the game clock and the heartbeat and leads the setup screens into
    // the match. Without one the services keep the clock in their own record.
    class MetaHost {
    public:
        virtual ~MetaHost() = default;
        virtual int64_t getGameClock() = 0;
        virtual void setGameClock(int64_t ms) = 0;
        virtual void setGameClockReference(int64_t ms) = 0;
        virtual void resetAliveTimer() = 0;
        // The host's start of a party match, and of a battle-arena match, has arrived.
        virtual void onGameStartReceived() = 0;
        virtual void revealBattleArenaRules() = 0;
    };
    // Not owned; null for none.
    MetaHost* metaHost = nullptr;
    int64_t getGameClock() override;
    void setGameClock(int64_t ms) override;
    void setGameClockReference(int64_t ms) override;
    void resetAliveTimer() override;
    // Character states and pick-ups are messages from their sender: its slot is touched (and the
    // heartbeat re-armed when the sender is this device's player).
    void onCharacterStateEvent(EventMgr& mgr, const CharacterStateEvent& e) override;
    // A pick-up named by network id or by cell that exists and is not pickable (a wall, a wormhole,
    // a character) is refused; one already gone passes (its handling changes nothing).
    bool checkPickableEvent(EventMgr& mgr, const PickableEvent& e) override;
    // On the host, a peer's state is taken (and relayed) only for that peer's own player.
    bool checkCharacterStateEvent(EventMgr& mgr, const CharacterStateEvent& e) override;
    // On the host, a peer's push or respawn of a character is taken only from that character's
    // player (the host speaks for the bots and ghosts).
    bool checkOwnCharacterEvent(EventMgr& mgr, int32_t senderSlot, int32_t character, const char* event) override;
    void onPickableEvent(EventMgr& mgr, const PickableEvent& e) override;
    // A death is valid once the level has started, for a known, active, living victim, a cause
    // the character rules know other than 0, and a known killer unless the cause is the glitch.
    bool checkPlayerDeathEvent(EventMgr& mgr, const PlayerDeathEvent& e) override;
    // Deaths and pushes go to the running game's character system, which checks them first.
    void onPlayerDeathEvent(EventMgr& mgr, const PlayerDeathEvent& e) override;
    void onGulperPushedEvent(EventMgr& mgr, const GulperPushedEvent& e) override;
    // The end of a kind of power goes to the running game's power system of that kind.
    void onPowerEndEvent(EventMgr& mgr, PowerSystemKind kind, const PowerEndPayload& e) override;
    // A dead character's respawn goes to the running game's ghost system, which checks it first.
    void onRespawnGhostEvent(EventMgr& mgr, const RespawnGhostEvent& e) override;
    // A power-up pellet's panic flag follows the event.
    void onPowerPelletPanicEvent(EventMgr& mgr, const PowerPelletPanicPayload& e) override;
    void onSpawnGulpDotsEvent(EventMgr& mgr, const SpawnGulpDotsEvent& e) override;
    void onSpawnGlitchEvent(EventMgr& mgr, const SpawnGlitchEvent& e) override;
    // Pellet events go to the running game's pellet system of their kind; without a running game
    // they are refused and change nothing.
    bool canAcceptSpawn(EventMgr& mgr, PelletKind kind, const SpawnPowerPelletPayload& e) override;
    void onSpawnPowerPelletEvent(EventMgr& mgr, PelletKind kind, const SpawnPowerPelletPayload& e) override;
    bool canAcceptEaten(EventMgr& mgr, PelletKind kind, const PowerPelletEatenPayload& e) override;
    void onPowerPelletEatenEvent(EventMgr& mgr, PelletKind kind, const PowerPelletEatenPayload& e) override;
};
