#pragma once
// The transport over the real-time match layer: rooms by name, a host that gives out slots 0 to 3,
// the host election when no host is known, the hand-over when the host leaves the lobby, becoming
// independent when the host is lost during play, the players' announcements and the receive ring
// that holds the received game events until the online manager's receive step takes them.
//
// Packets between transports (the first byte is the kind; every field little-endian):
//   0 slot given:      slot given to the receiver (u8), the sender's (host's) slot (u16), protocol
//                      version (u32); 8 bytes.
//   1 game event:      event type (u8), payload; 2 + payload bytes.
//   2 announcement:    slot (u8), then arms, hat and legs names each as a u16 length and its bytes,
//                      league material (u16), league rank (u16); 12 + names bytes.
//   3 player left:     slot (u8); 2 bytes.
//   4 server left:     1 byte.
//   5 host status:     is host (u8), 3 bytes ignored, random (i32), id hash (u32), protocol version
//                      (u32); 17 bytes.
//   6 new host:        slot (u16), 2 bytes ignored, protocol version (u32); 9 bytes.
//   7 refused:         protocol version (u32); 5 bytes.
//
// Every packet comes from outside and is checked before anything changes: a packet of the wrong
// size, of an unknown kind, naming a slot above 3, or from a peer that may not send it is dropped
// with one log line. Which peer may send what: the slot given (0) while no host is known or from
// the known host; player left, server left and refused (3, 4, 7) from the host alone; new host (6)
// from the host, or, once the host is lost, from the peer that the take-over rule names; an
// announcement (2) never for a slot another player holds; game events on a client from the host
// alone, on the host only when the payload's sender slot is the sending peer's. The is-host byte of
// a host status cannot be checked while the devices elect a host: the election trusts the LAN.
//
// The ring: 8 MiB; a record is the event type (u16) and the payload length (u16), then the payload.
// The match layer calls back on the thread that runs exec, which is also the reader's, but the fill
// count is atomic so that one writer thread and one reader thread may share the ring.

#include "game/online/ComMgr.h"
#include "platform/GameCenterListener.h"
#include "platform/MatchPlayer.h"
#include "platform/ProtoGameCenter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameCenterComMgr : public ComMgr, public Kesto::GameCenterListener {
public:
    static constexpr int32_t kRingBytes = 8 * 1024 * 1024;
    static constexpr int32_t kRecordHeaderBytes = 4;
    static constexpr int32_t kMaxSlots = 4;
    static constexpr uint32_t kHostStatusAttributes = 0xFFFFFFFDu;
    static constexpr uint32_t kClientAttributes = 0xFFFFFFFEu;

    enum PacketKind : uint8_t {
        PACKET_SYNCHRONISATION_JOUEUR = 0,
        PACKET_GAME_EVENT = 1,
        PACKET_DIFFUSION_NOUVEAU_JOUEUR = 2,
        PACKET_DIFFUSION_DECO_JOUEUR = 3,
        PACKET_DIFFUSION_DECO_SERVER = 4,
        PACKET_HOST_STATUS = 5,
        PACKET_NEW_HOST = 6,
        PACKET_CONNECTION_REFUSED = 7,
    };

    struct HostStatus {
        uint8_t isHost = 0;
        int32_t random = 0;
        uint32_t idHash = 0;
        uint32_t protocolVersion = 0;
    };

    // A match layer of its own, made with these settings, reports to this transport. identity:
    // where the local player comes from (null: the signed-in account).
    explicit GameCenterComMgr(const Kesto::MatchLayerSettings& settings = Kesto::MatchLayerSettings(),
                              const Kesto::LocalPlayerIdentity* identity = nullptr);
    ~GameCenterComMgr() override;
    GameCenterComMgr(const GameCenterComMgr&) = delete;
    GameCenterComMgr& operator=(const GameCenterComMgr&) = delete;

    // --- Rooms ----------------------------------------------------------------------------------
    void setRoomName(const std::string& name) override;
    void setRoomId(uint64_t id) override;
    // The value is also the room of the next join (none for a negative value).
    void setPlayerId(int64_t id) override;
    void setProtocolVersion(uint32_t version) override { m_protocolVersion = version; }
    uint32_t getProtocolVersion() const { return m_protocolVersion; }
    std::string getRoomName() const override { return m_roomName; }
    uint64_t getRoomId() const override { return m_roomId; }
    const std::vector<std::string>& getRoomList() const override { return m_roomList; }

    // --- Host and slots -------------------------------------------------------------------------
    void setHostClient(bool host) override;
    uint16_t getLocalSlot() const override { return m_mySlot < 0 ? kNoSlot : static_cast<uint16_t>(m_mySlot); }
    std::string getLocalName() const override { return m_localName; }
    std::string getStatusText() const override { return m_statusText; }

    // --- Session --------------------------------------------------------------------------------
    void connect() override;
    bool hasConnectionFailed() const override { return false; }
    bool isConnected() const override { return m_connected; }
    void joinRoom() override;
    void exitRoom() override;
    bool isUnderage() const override;
    bool canPlayOnline() const override;
    bool isMultiplayerGamingRestricted() const override;
    bool isJoined() const override { return getConnectionState() == 5; }
    // 5 as soon as this device has a slot, else the join state.
    int32_t getConnectionState() const override;
    void startMatch() override;
    int32_t getOtherPlayerCount() const override;
    void requestAddPlayers(int32_t count) override;
    void sendAutoMatch(int32_t players) override;
    void cancelPendingInvitation() override;
    bool isMatchRequested() const override { return m_matchRequested; }
    bool hasPendingInvitation() const override;
    void disconnect() override;
    // Empties the receive ring and the status text.
    void clearSession() override;
    void exec() override;
    void showDebugWindow() override;
    // Leaves the match but keeps slots and host statuses: a running game goes on alone.
    void disconnectFromGameCenterButStayInGame();

    // --- Game events ----------------------------------------------------------------------------
    void send(uint16_t typeId, const void* payload, uint32_t size) override { send(typeId, payload, size, false); }
    void send(uint16_t typeId, const void* payload, uint32_t size, bool unreliable) override;
    bool peekReceived(ReceivedRecordInfo& info) override;
    uint32_t popReceived(void* buffer, uint32_t capacity) override;
    // Drops the head record.
    void discardPendingData() override;

    // --- Match layer reports --------------------------------------------------------------------
    void onMatchRequestFailed() override;
    void onMatchRequestCanceled() override;
    void onMatchRequestSucceed() override;
    void OnPlayersValidationError(bool keepRequest) override;
    void onServerFound() override;
    void clientDidConnect(const Kesto::MatchPlayer& player) override;
    void clientDidDisconnect(const Kesto::MatchPlayer& player) override;
    void receivePacket(uint32_t size, const uint8_t* bytes, const Kesto::MatchPlayer& sender) override;

    // --- State (debug window, tests) ------------------------------------------------------------
    int32_t getJoinState() const { return m_joinState; }
    int32_t getMySlot() const { return m_mySlot; }
    const Kesto::MatchPlayer& getServer() const { return m_server; }
    bool isServerKnown() const { return !m_server.playerId.empty(); }
    // The player of a slot (an empty id when the slot is free or beyond the array).
    Kesto::MatchPlayer getSlotPlayer(int32_t slot) const;
    size_t getSlotCount() const { return m_slots.size(); }
    bool isSlotTaken(int32_t slot) const { return slot >= 0 && slot < 8 && m_slotTaken[slot] != 0; }
    const std::map<std::string, HostStatus>& getHostStatuses() const { return m_hostStatuses; }
    int32_t getRingFill() const { return m_fill.load(std::memory_order_acquire); }
    int32_t getRingFree() const { return kRingBytes - getRingFill(); }
    // Packets refused by the checks, and game events dropped by a full ring, since construction.
    uint64_t getRefusedPackets() const { return m_refusedPackets; }
    uint64_t getRingDrops() const { return m_ringDrops; }
    // Bytes of the packets this transport sent and received, since construction.
    uint64_t getBytesSent() const { return m_bytesSent; }
    uint64_t getBytesReceived() const { return m_bytesReceived; }
    Kesto::ProtoGameCenter* getMatchLayer() const { return m_layer.get(); }
    // Where the random value of this device's host status comes from (default: the process's
    // random device).
    void setRandomSource(std::function<uint32_t()> source) { m_random = std::move(source); }
    // Empties the ring and puts its read and write positions at position (0 to the ring's size).
    void resetRingAt(int32_t position);

protected:
    // No match layer: the match calls below are answered by a subclass.
    struct NoLayer {};
    explicit GameCenterComMgr(NoLayer);

    // The match, as the match layer sees it.
    virtual bool hasMatch() const;
    virtual std::vector<Kesto::MatchPlayer> matchPlayers() const;
    virtual Kesto::MatchPlayer localPlayer() const;
    // To one player, or to every match player with an empty id; false when nothing was sent.
    virtual bool sendPacket(const uint8_t* bytes, size_t size, bool reliable, const std::string& toPlayerId);

private:
    void init();
    void setServer(const Kesto::MatchPlayer& player);
    bool isLocal(const Kesto::MatchPlayer& player) const;
    bool isServer(const Kesto::MatchPlayer& player) const;
    // The slot of a player (the same id), -1 when it has none.
    int32_t slotOf(const Kesto::MatchPlayer& player) const;
    void freeSlot(int32_t slot);
    void growSlots(size_t count);
    void logSlots() const;
    void leaveRoom();
    void notifyListeners(void (ComMgrListener::*call)());
    void refuse(const Kesto::MatchPlayer& from, const char* why, uint32_t size, uint8_t kind);
    bool sendTo(const std::vector<uint8_t>& packet, bool reliable, const std::string& toPlayerId, const char* errorText);
    void postPlayerDisconnection(int32_t slot);
    void takeOverCharactersIfPlaying();
    void tellHostChanged();

    // Slots, election and hand-over.
    void allocateSlots();
    void allocateNewSlot(const Kesto::MatchPlayer& player);
    void sendSlotNumber(int32_t slot, const Kesto::MatchPlayer& player);
    void sendOwnAnnouncement(int32_t slot);
    // This device's own status with a new random number, kept with the others' (returned).
    HostStatus recordOwnHostStatus(uint8_t isHost);
    // This device becomes the host: its status says so (returned), and its slot is the host's.
    HostStatus claimHost();
    void sendHostStatus();
    void electHost();
    void sendNewHost();
    bool takeOverAsHost(int32_t lostHostSlot);
    void becomeIndependent();
    void sendPlayerLeft(int32_t slot);
    void sendServerLeft();
    // The slot that the take-over rule names when the host of lostHostSlot is gone (-1: none).
    int32_t takeOverSlot(int32_t lostHostSlot) const;

    // Packet handlers; the packet's size and sender are checked before.
    void receiveSlot(const uint8_t* bytes, uint32_t size, const Kesto::MatchPlayer& from);
    void receiveGameEvent(const uint8_t* bytes, uint32_t size, const Kesto::MatchPlayer& from);
    void receiveAnnouncement(const uint8_t* bytes, uint32_t size, const Kesto::MatchPlayer& from);
    void receivePlayerLeft(const uint8_t* bytes, uint32_t size, const Kesto::MatchPlayer& from);
    void receiveServerLeft(const Kesto::MatchPlayer& from);
    void receiveHostStatus(const uint8_t* bytes, const Kesto::MatchPlayer& from);
    void receiveNewHost(const uint8_t* bytes, const Kesto::MatchPlayer& from);
    void receiveRefused(const Kesto::MatchPlayer& from);

    // The ring.
    bool pushRecord(uint16_t typeId, const uint8_t* payload, uint16_t length);
    void ringWrite(int32_t& position, const uint8_t* bytes, int32_t count);
    void ringRead(int32_t position, uint8_t* bytes, int32_t count) const;
    bool readHead(uint16_t& typeId, uint16_t& length) const;

    std::unique_ptr<Kesto::ProtoGameCenter> m_layer;
    bool m_connected = false;
    std::string m_localName;
    uint64_t m_roomId = 0;
    std::string m_roomName;
    std::string m_statusText;
    std::vector<std::string> m_roomList;
    mutable int32_t m_joinState = -1;
    int32_t m_mySlot = -1;
    bool m_matchRequested = false;
    uint32_t m_protocolVersion = 0;
    uint8_t m_slotTaken[8] = {};
    std::vector<Kesto::MatchPlayer> m_slots;
    std::map<std::string, HostStatus> m_hostStatuses;
    Kesto::MatchPlayer m_server;
    // The host's slot when it was lost without a hand-over, -1 otherwise: the take-over rule names
    // the one peer whose new-host packet is taken then.
    int32_t m_lostHostSlot = -1;
    std::function<uint32_t()> m_random;
    uint64_t m_refusedPackets = 0;
    uint64_t m_ringDrops = 0;
    uint64_t m_bytesSent = 0;
    uint64_t m_bytesReceived = 0;
    std::vector<uint8_t> m_packet;
    mutable std::string m_localId;

    std::unique_ptr<uint8_t[]> m_ring;
    int32_t m_writePos = 0;
    int32_t m_readPos = 0;
    std::atomic<int32_t> m_fill{0};
};
