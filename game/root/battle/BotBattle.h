#pragma once
// A whole battle of bots played headless: the game engine and its world with every system, the
// shipped templates and layouts, the battle rules and the match's event services, the players named
// by their colours, the setup and next-game events posted through the event manager as the match
// start posts them, a battle level laid out, one bot title character per player, and fixed-step
// frames with the one seeded game random state until the end of the game and its outro. Nothing is drawn. The battle reports its
// winner, how it ended, the simulated match time and the game events in the order they were
// handled, each with the match clock.
//
// The resource root must be set (FileMgr) before set-up. One battle at a time per process: it
// installs the process's game engine, event manager, battle rules and services while it lives, and
// gives back the event manager, game-event hooks, battle rules, player devices and the parameters it
// changed when it goes.
//
// The phases can be run one by one (prepare, postMatchStart, loadLevel, startMatch, step) for a
// device that takes part in an online battle: a device that does not simulate the bots leaves the
// setup events to the host (postSetupEvents false), installs its online manager and match services
// before prepare, and receives the events instead of deciding them.

#include "game/rules/events/EventMgr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GameEngine;
class Level;
class OnlineMgr;

struct BotBattleOptions {
    // The game's random state at the match start.
    uint32_t seed = 1;
    // Bots, 1 to 4: slots 0 to players - 1.
    int32_t players = 4;
    // The battle level index, 0 to 21; -1 draws it from the battle level bag with the seed.
    int32_t levelIndex = -1;
    // A level (resource path) played instead of the shipped battle level of the index.
    std::string levelPath;
    // The battle configuration's "glitchEnabled" for this battle.
    bool glitchEnabled = true;
    // The one match duration offered (the setup's duration index names it).
    int32_t durationMs = 120000;
    // Power-up and power-down ids 0 to 3 given out (1) or not (0).
    uint8_t powerUps[4] = {1, 1, 1, 1};
    uint8_t powerDowns[4] = {1, 1, 1, 1};
    uint8_t enableGhost = 1;
    int16_t firstTo = 3;
    // 0 easy, 1 medium, 2 hard.
    int32_t difficulty = 1;
    // Fixed frame step.
    int64_t frameMs = 16;
    // The play is stopped (and reported as not ended) after this much match time.
    int64_t maxMatchMs = 10 * 60 * 1000;
    // Frames still run after the end of the game, for the outro.
    int64_t outroMs = 3200;
    // This device posts the game setup and the next game's parameters (offline or the host).
    bool postSetupEvents = true;
    // Optional online manager for the engine and the event manager (not owned; null: none).
    OnlineMgr* online = nullptr;
    // Nobody looks at the battle (a simulation run for its results): the world computes no view.
    bool drawsNothing = false;
};

struct BotBattleEvent {
    uint16_t type = 0;
    // The event type's name.
    const char* name = "";
    // Match clock (the engine's play time) when the event was handled.
    int64_t matchMs = 0;
    std::vector<uint8_t> payload;
};

struct BotBattleResult {
    // The level could be set up and played.
    bool started = false;
    // An EndGameEvent was handled within the frame limit.
    bool ended = false;
    // The first EndGameEvent's kind (0 winner, 1 no winner, 2 ended by the interface) and slot.
    int32_t endKind = -1;
    int32_t winnerSlot = -1;
    int32_t endGameEvents = 0;
    // Match clock at the end of the game (or where the frame limit stopped it).
    int64_t matchMs = 0;
    int64_t frames = 0;
    // Match ms after the end at which every character was frozen and the interface told (-1: not seen).
    int64_t outroFreezeMs = -1;
    int64_t outroInterfaceMs = -1;
    // The bots' stands against walls, over the frames of play (started, not over, not paused): ms
    // the living bots spent in their move state, ms of that a bot stood still with its wished
    // direction into a blocked tile, and the longest such stand of one bot.
    int64_t botMovingMs = 0;
    int64_t botWallStandMs = 0;
    int64_t longestBotWallStandMs = 0;
    std::string levelPath;
    std::string error;
    std::vector<BotBattleEvent> events;
};

class BotBattle {
public:
    explicit BotBattle(const BotBattleOptions& options = BotBattleOptions());
    ~BotBattle();
    BotBattle(const BotBattle&) = delete;
    BotBattle& operator=(const BotBattle&) = delete;

    // Every phase below, then frames until the end of the game and its outro, or the frame limit.
    // False when the battle could not start or did not end; the result says why.
    bool run();

    // The engine, the world with its systems and data, the rules and the event manager.
    bool prepare();
    // Offline or on the host: the setup and the next game's parameters posted and handled.
    bool postMatchStart();
    // The level of the next game's parameters (or the options' path) loaded and laid out.
    bool loadLevel();
    // The characters made and the level started.
    bool startMatch();
    // One fixed-step frame of the match.
    void step();
    // Frames until the end of the game (false at the frame limit), then the outro's frames.
    bool playToTheEnd();

    const BotBattleOptions& options() const { return m_options; }
    const BotBattleResult& result() const { return m_result; }
    GameEngine& engine() { return *m_engine; }
    EventMgr& events();
    Level* level() { return m_level.get(); }
    // The match clock: the engine's play time.
    int64_t matchClock() const;
    // The living bots' slots.
    std::vector<int32_t> livingSlots() const;

private:
    class Events;
    class Clock;

    void onEventHandled(uint16_t type, const uint8_t* payload, uint32_t length);
    void watchOutro();
    // Adds the frame to the bots' wall-stand figures.
    void measureWallStands(int64_t ms);
    bool fail(const std::string& error);

    BotBattleOptions m_options;
    BotBattleResult m_result;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<GameEngine> m_engine;
    std::unique_ptr<Events> m_events;
    std::unique_ptr<Level> m_level;
    std::unique_ptr<struct BotBattleSaved> m_saved;
    int64_t m_endFrameMatchMs = -1;
    int64_t m_sinceEnd = 0;
    int32_t m_interfaceCallsAtEnd = 0;
    // Per title character: its position at the previous frame and its current wall stand (ms).
    struct BotTrack {
        float x = 0.0f, y = 0.0f;
        int64_t standMs = 0;
        bool seen = false;
    };
    std::unordered_map<const void*, BotTrack> m_botTracks;
};
