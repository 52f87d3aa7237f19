#pragma once
// The transport between the devices of a match, as the game uses it: rooms, the host, and the game
// events between peers. A game event travels as one packet: the kind byte 1, the type id in one
// byte, then the payload. The transport picks the recipients: a client sends to the host alone;
// the host sends to every other player, except that an event of routing mode 3 skips the player
// named by its sender slot and a ping goes back to that player alone. Received packets wait in the
// transport as records (type id, length, the slot of the peer it came from, payload) until the
// online manager's receive step reads them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The head of the received records.
struct ReceivedRecordInfo {
    uint16_t typeId = 0;
    uint32_t length = 0;
    // The slot of the peer the packet came from.
    int16_t fromSlot = -1;
};

class ComMgr {
public:
    static constexpr uint16_t kNoSlot = 0xFFFF;

    // Told of the outcome of a matchmaking request, in the order the listeners were added.
    class ComMgrListener {
    public:
        virtual ~ComMgrListener() = default;
        virtual void onComMgrEvent() {}
        virtual void onMatchRequestFailed() = 0;
        virtual void onMatchRequestCanceled() = 0;
        virtual void onMatchRequestSucceed() = 0;
    };

    virtual ~ComMgr() = default;

    // --- Rooms ----------------------------------------------------------------------------------
    // The room id is derived from the name, or the name from the id. The defaults keep nothing.
    virtual void setRoomName(const std::string& name) { (void)name; }
    virtual void setRoomId(uint64_t id) { (void)id; }
    virtual std::string getRoomName() const { return std::string(); }
    virtual uint64_t getRoomId() const { return 0; }
    // The rooms known to the transport.
    virtual const std::vector<std::string>& getRoomList() const {
        static const std::vector<std::string> none;
        return none;
    }

    // --- Host -----------------------------------------------------------------------------------
    virtual bool isHost() const { return m_isHost; }
    virtual bool isHostSlot(uint16_t slot) const { return m_hostSlot == slot; }
    virtual void setHostClient(bool host) { m_isHost = host; }
    virtual void setHostSlot(uint16_t slot) { m_hostSlot = slot; }
    // The host's slot; kNoSlot while no host is known.
    uint16_t getHostSlot() const { return m_hostSlot; }
    // This device's slot; kNoSlot when it has none.
    virtual uint16_t getLocalSlot() const = 0;

    // --- Session --------------------------------------------------------------------------------
    virtual void setProtocolVersion(uint32_t version) { (void)version; }
    // The local player's display name and a status line for the debug panel.
    virtual std::string getLocalName() const { return std::string(); }
    virtual std::string getStatusText() const { return std::string(); }
    // Prepares the transport for a session.
    virtual void connect() {}
    virtual bool hasConnectionFailed() const { return false; }
    virtual bool isConnected() const = 0;
    // Joins the current room, as its host when this device was made host (setHostClient) before.
    virtual void joinRoom() {}
    // Leaves the room and stays connected.
    virtual void exitRoom() {
        disconnect();
        connect();
    }
    // The local account's restrictions, and whether online play is possible now.
    virtual bool isUnderage() const { return false; }
    virtual bool canPlayOnline() const { return true; }
    virtual bool isMultiplayerGamingRestricted() const { return false; }
    virtual bool isJoined() const = 0;
    // -1 pending; 1 version inferior; 2 version superior; 3 party full; 4 network error; 5 joined.
    virtual int32_t getConnectionState() const { return isJoined() ? 5 : -1; }
    // The outcome of the last join, as the connection state gives it (values other than 1 to 5
    // are pending).
    int32_t getJoinResult() const { return getConnectionState(); }
    // The matchmaking value of the next join (a room code's number, 0 for the battle arena, -1
    // none) and its decimal text.
    virtual void setPlayerId(int64_t id) {
        m_playerId = id;
        m_playerIdText = std::to_string(id);
    }
    int64_t getPlayerId() const { return m_playerId; }
    const std::string& getPlayerIdText() const { return m_playerIdText; }
    virtual void startMatch() {}
    // The other devices of the match.
    virtual int32_t getOtherPlayerCount() const { return 0; }
    // Matchmaking: n more players, an automatic request, the cancel of a request in progress.
    virtual void requestAddPlayers(int32_t count) { (void)count; }
    virtual void sendAutoMatch(int32_t players) { (void)players; }
    virtual void cancelPendingInvitation() {}
    virtual bool isMatchRequested() const { return false; }
    virtual bool hasPendingInvitation() const { return false; }
    virtual void disconnect() = 0;
    // Empties the received records.
    virtual void clearSession() = 0;
    // Per-frame work of the transport.
    virtual void exec() {}

    // --- Game events ----------------------------------------------------------------------------
    // Sends one game event reliably.
    virtual void send(uint16_t typeId, const void* payload, uint32_t size) { (void)typeId, (void)payload, (void)size; }
    // Sends one game event, unreliably when asked; the base sends it reliably.
    virtual void send(uint16_t typeId, const void* payload, uint32_t size, bool unreliable) {
        (void)unreliable;
        send(typeId, payload, size);
    }
    // False when no record is pending; the head record's type, length and peer otherwise, left in
    // place.
    virtual bool peekReceived(ReceivedRecordInfo& info) = 0;
    // Copies the head record's payload (at most capacity bytes), removes the record and returns
    // the bytes copied.
    virtual uint32_t popReceived(void* buffer, uint32_t capacity) = 0;
    // Drops the head record.
    virtual void discardPendingData() = 0;

    // A debug window with the transport's state (host flag and slots), drawn in the current
    // Dear ImGui frame; nothing outside one.
    virtual void showDebugWindow();

    // Listeners are not owned; one that dies before the transport takes itself out.
    void addListener(ComMgrListener* listener) { m_listeners.push_back(listener); }
    // Every entry of the listener.
    void removeListener(ComMgrListener* listener) {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    }
    const std::vector<ComMgrListener*>& getListeners() const { return m_listeners; }

protected:
    bool m_isHost = false;
    uint16_t m_hostSlot = kNoSlot;
    int64_t m_playerId = -1;
    std::string m_playerIdText = "-1";
    std::vector<ComMgrListener*> m_listeners;
};
