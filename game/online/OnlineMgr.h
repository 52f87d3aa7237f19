#pragma once
// The one online manager: players, the local player and the transport to the peers. It sends
// the game events posted on this device by their routing mode and, in its receive step, checks
// the events that peers sent, relays them when this device is the host and handles them.

#include "game/rules/events/EventQueue.h"

#include <cstdint>
#include <string>
#include <vector>

class ComMgr;
class EventMgr;
class GameEngine;
struct PlayerConnection;

class OnlineMgr {
public:
    // Largest payload the receive step takes.
    static constexpr uint32_t kReceiveBufferBytes = 504;

    // A player of the match, sorted by slot.
    struct PlayerRecord {
        int16_t slot = -1;
        std::string alias;
        uint16_t ready = 0;
        uint64_t playerValue = 0;
    };

    OnlineMgr();
    virtual ~OnlineMgr();

    static OnlineMgr* getInstance() { return s_instance; }
    // Makes another manager the global one (one process that stands for several devices).
    static void setInstance(OnlineMgr* online) { s_instance = online; }

    // The game engine that uses this manager, or null.
    GameEngine* getGameEngine() const { return m_gameEngine; }
    void setGameEngine(GameEngine* engine) { m_gameEngine = engine; }
    // The transport's debug window; nothing without a transport.
    void showDebugWindow();

    // Disconnects an open match, when there is one.
    void close();
    bool wasClosed() const { return m_closed; }

    void setTransport(ComMgr* transport) { m_transport = transport; }
    ComMgr* getTransport() const { return m_transport; }
    // The transport reports this device as the host; without a transport, the host flag set here
    // (false until set).
    bool isHost() const;
    void setHost(bool host) { m_host = host; }
    // The sender slot of every event posted here.
    int16_t getLocalPlayerIndex() const { return m_localPlayerIndex; }
    void setLocalPlayerIndex(int16_t index) { m_localPlayerIndex = index; }

    // The event manager that handles received events (the global one when none is set).
    EventMgr* getEventMgr() const;
    void setEventMgr(EventMgr* mgr) { m_eventMgr = mgr; }

    // Hands the payload to the transport when the type's routing mode is 3 to 7.
    void sendEvent(uint16_t typeId, const void* payload, uint32_t length);
    template <class T>
    void sendEvent(const T& payload);

    // The receive step: reads the transport's records, checks them, relays them on the host and
    // handles them; the checks of one record are those of acceptReceivedRecord.
    void manageReceivedData();
    uint64_t getReceiveCallCount() const { return m_receiveCalls; }

    // Inserts the player of the connection's slot, or replaces the record with that slot.
    void addOrUpdatePlayer(const PlayerConnection& connection);
    PlayerRecord* findPlayer(int16_t slot);
    // Erases the record of the player of that slot, when there is one.
    void removePlayer(int16_t slot);
    const std::vector<PlayerRecord>& getPlayers() const { return m_players; }

    // Records refused by the receive step since the manager was made.
    uint32_t getRefusedRecords() const { return m_refusedRecords; }

private:
    static OnlineMgr* s_instance;
    ComMgr* m_transport = nullptr;
    GameEngine* m_gameEngine = nullptr;
    EventMgr* m_eventMgr = nullptr;
    int16_t m_localPlayerIndex = 0;
    bool m_closed = false;
    uint32_t m_refusedRecords = 0;
    uint64_t m_receiveCalls = 0;
    bool m_host = false;
    std::vector<PlayerRecord> m_players;
    EventQueue m_received;
    alignas(16) uint8_t m_receiveBuffer[kReceiveBufferBytes];
};

#include "game/rules/events/EventDescriptor.h"

template <class T>
void OnlineMgr::sendEvent(const T& payload) {
    sendEvent(BaseEvent<T>::getTypeId(), &payload, T::kPostedSize);
}
