#pragma once
// What the game-mode dispatch asks of the parts of the game around it: the current battle setup,
// the glitch hazard, the player data saved after a battle, achievements, the outro, the setup
// menus and the heads-up display told of a leaving player, and the cube skin's variant. The
// defaults keep the setup in a plain record and count the saves; their subsystems replace them.
// The progression, the leagues and their saves are the save game's.

#include "game/playerdata/SaveProgressionData.h"

#include <cstdint>

class GameModeServices {
public:
    // The current battle setup as the defaults keep it.
    struct BattleSetup {
        bool powerUpsActivated = true;
        bool powerDownsActivated = true;
        bool enableGhost = true;
        bool completeWithBots = false;
    };
    // What the defaults did at the end of games.
    struct Counts {
        int32_t dailyBonusGames = 0;
        int32_t victories = 0;
        int32_t gamesPlayed = 0;
        int32_t skinSaves = 0;
        int32_t leagueSaves = 0;
        int32_t progressionSaves = 0;
        int32_t winnerSounds = 0;
        int32_t cameraFocuses = 0;
        int32_t musicStops = 0;
        int32_t lessonOvers = 0;
        int32_t playStarts = 0;
        int32_t heartBeats = 0;
    };
    virtual ~GameModeServices() = default;

    // The installed services (the defaults when none is installed).
    static GameModeServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(GameModeServices* services);

    // --- Battle setup and hazards ---
    virtual bool hasPowerUpsActivated() { return setup.powerUpsActivated; }
    virtual bool hasPowerDownsActivated() { return setup.powerDownsActivated; }
    virtual bool isGhostEnabled() { return setup.enableGhost; }
    // An online battle fills the slots without a player with bots.
    virtual bool isCompleteWithBots() { return setup.completeWithBots; }
    // Whether the running game's glitch zone is live (false without a game).
    virtual bool isGlitchActive();

    // --- Player data after a battle ---
    virtual void setWeeklyGiftMenuSeen() { weeklyGiftMenuSeen = true; }
    // A battle-arena game for the save game's league daily bonus, and a won one (both counted).
    virtual void countDailyBonusGame();
    virtual void addVictory();
    // The weekly gift's game count.
    virtual void addGamePlayed();
    // The save game's skins and leagues (and counts the saves).
    virtual void saveSkins();
    virtual void saveLeagues();
    // Saves the save game's progression, stamping the time (and counts the save).
    virtual void saveProgressionData();
    // A game outside the lessons came to its end: the progression remembers one meaningful game.
    virtual void markMeaningfulGame();

    // --- Achievements, outro, menus and heads-up display ---
    // The local player won the round (its round wins in the match): the achievements' round end.
    virtual void onRoundWon(int32_t roundsWon);
    // The winner's rounds won, 0 when nobody won.
    virtual void onRoundNotWon(int32_t roundsWon);
    // The running game's end-of-game outro on the player's title character (-1: none).
    virtual void startOutro(int32_t winnerSlot);
    // The setup menu of the game kind and the win screen learn that a slot left; the battle
    // heads-up display refreshes its round labels.
    virtual void onPlayerDisconnected(int32_t gameKind, int32_t slot) { (void)gameKind, (void)slot; }

    // --- Cube skin ---
    // The next battle's cube-skin setting: pickNextSkinVariant of the current setting with the
    // current battle setup's skin type (its rotating pool advanced for the rotating type).
    virtual void pickNextSkinVariant();

    // --- Title characters and the glitch, as the battle and tutorial rules ask of them ---
    // Players still in the game: title characters without DeadCpt (those spawned this frame
    // included) and the player ghosts that will come back (the running ghost system's).
    virtual int32_t countPlayersInGame();
    // Title characters without DeadCpt.
    virtual int32_t countAliveGulpers();
    // The glitch zone's clock (ms since its start; negative before it): kept here and given to the
    // running game's glitch system.
    virtual void setGlitchClock(int64_t clock);

    // --- Presentation of the end of a game and of the tutorial ---
    virtual void playWinnerSound() { ++counts.winnerSounds; }
    virtual void playPlayStart() { ++counts.playStarts; }
    // The in-game camera's close-up of the point (through the game's view services), counted.
    virtual void focusCameraOn(float x, float y);
    virtual void stopMusic() { ++counts.musicStops; }
    // The win screen (battle) or the lesson result (tutorial) is not showing.
    // (The running engine's interface answers; true without one.)
    virtual bool isWinScreenStopped();
    // Battle: starts the win screen; tutorial: shows the lesson's result (the running engine's
    // interface, counted).
    virtual void onLessonOver();
    // The tutorial HUD's timer warning animation.
    virtual void setLessonTimerWarning(bool warning) { lessonTimerWarning = warning; }
    // The music crossed a beat since the last call.
    virtual bool hasMusicBeatElapsed() { return false; }
    // A heart-beat jelly wave at (x, y): counted, then shown by the game's view services.
    virtual void spawnHeartBeatFX(float x, float y);
    // The saved progression: the save game's.
    virtual SaveProgressionData& progression();

    BattleSetup setup;
    Counts counts;
    bool weeklyGiftMenuSeen = false;
    int64_t glitchClock = 0;
    float lastFocusX = 0.0f;
    float lastFocusY = 0.0f;
    bool lessonTimerWarning = false;
};
