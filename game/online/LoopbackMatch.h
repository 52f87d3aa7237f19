#pragma once
// A loopback session whose devices may each have a game of their own: its game engine (made with
// services of its own) and world, its match services and the match records of that device
// (player slots, battle setup, statistics, actor identifiers, the device user's record). Each
// device's game reaches its own through its engine's services, as if each device ran in a
// process of its own; nothing of the process is swapped between the devices.

#include "game/online/LoopbackSession.h"

#include <map>
#include <memory>

class OnlineEngine;
class MatchEventServices;
class MatchServices;
class UserData;

class LoopbackMatch : public LoopbackSession {
public:
    LoopbackMatch(std::initializer_list<int16_t> slots, int16_t hostSlot);
    ~LoopbackMatch() override;

    // Gives the device a game (an engine with services of its own): the engine works with the
    // device's online manager, the device's events go to the match's event services (an instance
    // of its own) and reach the engine's world, and the device's game has a user record of its own,
    // as a device of its own would. match (not owned; null for the defaults) is the game's match
    // services. A game with an event manager of its own (gameEvents, not owned, made on the
    // device's online manager) keeps its event services; it is the game's event manager.
    void attachGame(int16_t slot, OnlineEngine& engine, MatchServices* match = nullptr, EventMgr* gameEvents = nullptr);
    // The device's game is forgotten (call it before its engine goes).
    void detachGame(int16_t slot);
    OnlineEngine* engine(int16_t slot);

protected:
    EventMgr& frameEvents(int16_t slot) override;

private:
    struct Game {
        OnlineEngine* engine = nullptr;
        EventMgr* events = nullptr;
        std::unique_ptr<MatchEventServices> matchEvents;
        // The device user's record while the device has a game.
        std::unique_ptr<UserData> user;
    };
    Game* game(int16_t slot);

    std::map<int16_t, Game> m_games;
};
