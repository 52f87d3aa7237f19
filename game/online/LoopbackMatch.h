#pragma once
// A loopback session whose devices may each have a game of their own: its game engine and world,
// its match services and the match records of that device (player slots, battle setup,
// statistics, actor identifiers). Activating a device makes its game the current one, as if each
// device ran in a process of its own.

#include "game/online/LoopbackSession.h"

#include <map>
#include <memory>

class GameEngine;
class MatchEventServices;
class MatchServices;
struct DeviceMatchRecords;

class LoopbackMatch : public LoopbackSession {
public:
    LoopbackMatch(std::initializer_list<int16_t> slots, int16_t hostSlot);
    ~LoopbackMatch() override;

    // Gives the device a game and makes the device current: the engine works with the device's
    // online manager, the device's events go to the match's event services (an instance of its
    // own) and reach the engine's world, and the device starts with match records of its own,
    // as a device of its own would. match (not owned; null for the defaults) is installed whenever
    // the device is current. A game with an event manager of its own (gameEvents, not owned, made
    // on the device's online manager) keeps its event services; it is the global manager while
    // the device is current.
    void attachGame(int16_t slot, GameEngine& engine, MatchServices* match = nullptr, EventMgr* gameEvents = nullptr);
    // The device's game is forgotten (call it, with the device current, before its engine goes).
    void detachGame(int16_t slot);
    GameEngine* engine(int16_t slot);

protected:
    void onSwitch(int16_t from, int16_t to) override;
    EventMgr& frameEvents(int16_t slot) override;

private:
    struct Game {
        GameEngine* engine = nullptr;
        MatchServices* match = nullptr;
        EventMgr* events = nullptr;
        std::unique_ptr<MatchEventServices> matchEvents;
        // The device's match records while another device is current.
        std::unique_ptr<DeviceMatchRecords> records;
    };
    Game* game(int16_t slot);
    void saveGame(int16_t slot);
    void restoreGame(int16_t slot);

    std::map<int16_t, Game> m_games;
};
