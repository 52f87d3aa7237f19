#pragma once
// The one online manager: the players of the match, the local player's online index and the
// transport to the peers. It sends the game events posted on this device by their routing mode
// and, once a frame, takes the events that peers sent, checks them, relays them when this device
// is the host and hands them to their type's received-event handler.

#include "game/playerdata/LeagueRanking.h"
#include "game/playerdata/SkinCostume.h"
#include "game/rules/events/EventLink.h"
#include "game/rules/events/EventQueue.h"

#include <cstdint>
#include <vector>

class ComMgr;
class EventMgr;
class OnlineEngine;
struct PlayerConnection;

// One other player of the match.
struct OnlinePlayerInfo {
    static constexpr uint32_t kNameBytes = 128;
    // Zero-terminated.
    char name[kNameBytes] = {};
    uint16_t onlineIndex = 0xFFFF;
    // Set by the player's ready event, back to 0 when the next game's parameters come.
    int16_t state = 0;
    SkinCostume costume;
    // Material and rank.
    LeagueRanking ranking;

    // The player a connection event announces: at most 126 characters of its name, always
    // terminated, its costume names, ranking and online index; state 0.
    static OnlinePlayerInfo fromConnection(const PlayerConnection& connection);
};

class OnlineMgr : public EventLink {
public:
    static constexpr uint16_t kNoIndex = 0xFFFF;
    // The buffer one received record is copied into; longer records are dropped.
    static constexpr uint32_t kReceiveBufferBytes = 512;

    // A record of the players table, sorted by key (the player's online index).
    struct PlayerRecord {
        uint16_t key = kNoIndex;
        OnlinePlayerInfo info;
    };

    explicit OnlineMgr(uint16_t localIndex = kNoIndex);
    virtual ~OnlineMgr();
    OnlineMgr(const OnlineMgr&) = delete;
    OnlineMgr& operator=(const OnlineMgr&) = delete;

    // The running game's online manager, else the process's one.
    static OnlineMgr* getInstance() { return dynamic_cast<OnlineMgr*>(EventLink::running()); }
    // Makes another manager the global one (one process that stands for several devices).
    static void setInstance(OnlineMgr* online) { EventLink::setProcessLink(online); }

    // The game engine that uses this manager, or null.
    OnlineEngine* getGameEngine() const { return m_gameEngine; }
    void setGameEngine(OnlineEngine* engine) { m_gameEngine = engine; }
    // The transport's debug window; nothing without a transport.
    void showDebugWindow();

    // Disconnects the transport when it is connected.
    virtual void closeSession();
    bool wasClosed() const { return m_closed; }

    // The transport (not owned); null until set.
    void setComMgr(ComMgr* transport) { m_transport = transport; }
    ComMgr* getComMgr() const { return m_transport; }
    // The transport's answer; without a transport the flag set here (false unless set: a game
    // without a transport plays offline).
    bool isHost() const override;
    void setHost(bool host) { m_host = host; }
    // This device's online index, the transport's slot of this device (kNoIndex until set); the
    // sender slot of every event posted here.
    uint16_t getLocalIndex() const override { return m_localIndex; }
    void setLocalIndex(uint16_t index) { m_localIndex = index; }
    // The local index as a signed slot (-1 for kNoIndex).
    int16_t getLocalPlayerIndex() const override { return static_cast<int16_t>(m_localIndex); }
    void setLocalPlayerIndex(int16_t index) { m_localIndex = static_cast<uint16_t>(index); }

    // The event manager that handles received events (the global one when none is set).
    EventMgr* getEventMgr() const override;
    void setEventMgr(EventMgr* mgr) override { m_eventMgr = mgr; }

    // Hands the payload to the transport when the type's routing mode is 3 to 7 (unreliably when
    // the type is not reliable); otherwise, or without a transport, nothing.
    void sendEvent(uint16_t typeId, const void* payload, uint32_t length) override;
    using EventLink::sendEvent;

    // The receive step: takes the transport's records, checks them, relays them on the host and
    // hands them to their handlers, in arrival order.
    void manageReceivedData();
    void resetEventBuffer() { m_received.clear(); }
    uint64_t getReceiveCallCount() const { return m_receiveCalls; }
    // Records refused by the receive step since the manager was made.
    uint32_t getRefusedRecords() const { return m_refusedRecords; }
    // Received events of the type that their validity check refused (neither relayed nor handled).
    uint32_t getRefusedEvents(uint16_t typeId) const {
        return typeId < m_refusedEvents.size() ? m_refusedEvents[typeId] : 0;
    }

    // --- Match ----------------------------------------------------------------------------------
    bool isMatchStarted() const { return m_matchStarted; }
    // Marks the match started and tells the transport.
    void startMatch() override;
    // Whether this device may start the match now: a transport, the host, a setup menu shown, no
    // level running, joined, at most 3 other players (2 unless allowFour), and the setup of the
    // current kind (online party or battle arena) ready.
    bool canStartMatch(bool allowFour) const;

    // --- Players --------------------------------------------------------------------------------
    // Stores the connection's player under its online index, replacing a record with that key.
    void addOrUpdatePlayer(const PlayerConnection& connection) override;
    OnlinePlayerInfo* findPlayer(uint16_t index);
    // Erases the record with that key, when there is one.
    void removePlayer(uint16_t index);
    // Empties the table and clears the match-started flag.
    void clearPlayers();
    // The smallest of 1, 2, 3 that no player's online index takes; -1 when all three are taken.
    int32_t getFirstFreeOnlineIndex() const;
    const std::vector<PlayerRecord>& getPlayers() const { return m_players; }
    // The ready state of the player with that online index (nothing for an unknown one); every
    // player's state back to 0.
    void setPlayerState(uint16_t index, int16_t state) override;
    void resetPlayerStates() override;

    // --- What the events ask of the transport ---------------------------------------------------
    bool hasTransport() const override { return m_transport != nullptr; }
    // True without a transport or while it knows no host.
    bool isSentByHost(int32_t senderSlot) const override;
    bool isOwnSlot(int32_t slot) const override;
    // A client's transport disconnects; a host's stays.
    void leaveAsClient() override;

private:
    void dispatchReceived(uint16_t typeId, const uint8_t* payload);

    ComMgr* m_transport = nullptr;
    OnlineEngine* m_gameEngine = nullptr;
    EventMgr* m_eventMgr = nullptr;
    uint16_t m_localIndex = kNoIndex;
    bool m_closed = false;
    bool m_host = false;
    bool m_matchStarted = false;
    uint32_t m_refusedRecords = 0;
    std::vector<uint32_t> m_refusedEvents;
    uint64_t m_receiveCalls = 0;
    std::vector<PlayerRecord> m_players;
    // The events taken from the transport during one receive step.
    EventQueue m_received;
    alignas(16) uint8_t m_receiveBuffer[kReceiveBufferBytes];
};
