#pragma once
// What the game engine asks, during a match, of the parts of the game around it: the game mode's
// rules, the players and their devices, the in-game interface, the match setup and the cube
// skin's ground pieces. Each has a small default here (a battle offline, the players of the player slots and their devices, the
// engine's own in-game interface); their own subsystems replace them. The defaults that need the
// layers above the world's base pass the question on to the answers the composition root sets
// (game/root/MatchServices.cpp).

#include <cstdint>

class WorldEngine;
class LevelLayout;

class MatchServices {
public:
    // Game modes (the user data's mode word).
    static constexpr int32_t kModeBattle = 0;
    static constexpr int32_t kModeLearn = 1;
    // Game kind of a battle-arena setup.
    static constexpr int32_t kGameKindBattleArena = 3;
    // Type id and size of the pause event posted when a player is missing.
    static constexpr uint16_t kPauseEventType = 10;
    static constexpr uint32_t kPauseEventSize = 24;

    virtual ~MatchServices() = default;

    // The installed services (the defaults when none is installed).
    static MatchServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(MatchServices* services);
    // The composition root's answers (not owned), which the defaults pass on to when they need a
    // layer above the world's base; set once, before the first match.
    static void setRootAnswers(MatchServices* answers);

    // Game mode.
    // The session setup's game mode (a battle until a setup says otherwise).
    virtual int32_t getGameMode();
    virtual bool areGhostsAllowed();
    // The current mode's level is in its hurry-up phase.
    virtual bool isHurryUp();
    // The game mode's level load.
    virtual void onLevelLoad(WorldEngine& engine, int32_t restart);
    // After the level's cells are laid out: the game mode's level entity.
    virtual void afterInstantiation(WorldEngine& engine);

    // Match setup and players.
    virtual bool isOnlineGame() { return false; }
    // The user data's game kind.
    virtual int32_t getGameKind();
    // Index into the battle configuration's game durations: the current setup's, brought to the
    // last preset when the configuration has fewer.
    virtual int32_t getGameDurationTimer();
    // The title characters of the slots (the engine's own creation of the players).
    virtual void createPlayers(WorldEngine& engine);
    // The first slot waiting for its player, or -1 (the player slots' answer).
    virtual int32_t findWaitingSlot();
    // The slot (0..3) is played by a human on this device (the player slots' answer; false for
    // another number).
    virtual bool isLocalHumanSlot(int32_t slot);
    // The slot that won the round, -1 for none (the player slots' answer).
    virtual int32_t getRoundWinner();
    // The rounds the slot won (the player slots' count; 0 for another number).
    virtual int32_t getRoundsWon(int32_t slot);
    virtual bool areAssignedPadsConnected();
    // The level model to reload on a restart (null: the engine's current level).
    virtual LevelLayout* getCurrentLevel() { return nullptr; }
    // Builds the pause event (sender slot, slot, game clock, state 1) and posts it to the game's events.
    virtual void postPauseEvent(int64_t gameClock, int32_t localPlayerIndex, int32_t slot);

    // In-game interface: the defaults ask the running engine's interface (without an engine: no
    // intro, every state accepted, no outro).
    // Non-zero once the interface lets the game run (the countdown is over).
    virtual int32_t getUIState();
    virtual bool acceptsUIState(int32_t state);
    virtual void enterUIState(int32_t state, int32_t argument);
    virtual void leaveUIState(int32_t state, int32_t argument);
    virtual bool isOutroOver();
    // The in-game pause button shows and is enabled (the game started).
    virtual void showPauseButton();
    // The in-game pause button is hidden and disabled (the game is over).
    virtual void hidePauseButton();
    virtual void onRoundStart();

    // Cube skin: the ground actor of the cell (column, row) with its walls (mask) and, near a
    // teleporter, the teleporter's cell and direction; may clear the near flag. Answers a layout
    // hash (the current cube skin's ground pieces by default).
    virtual uint32_t chooseGroundActor(bool isWall, uint8_t mask, bool& nearTeleporter, int32_t column, int32_t row,
                                       int32_t teleporterColumn, int32_t teleporterRow, int32_t dx, int32_t dy);
    // Cube skin: the ground actor under a teleporter (a layout hash).
    virtual uint32_t teleporterGroundActor();
    // Cube skin: the turn of a ground piece in degrees.
    virtual int32_t groundRotation(bool isWall, uint8_t mask);
};
