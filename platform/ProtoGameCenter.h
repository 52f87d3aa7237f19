#pragma once
// The real-time match layer: devices on one LAN, or processes on one machine, that ask for the
// same room meet without a server and form a match over ENet, each member connected to every
// other, channel 0 reliable and channel 1 unreliable.
//
// Rendezvous: a pending request is announced on the discovery port (UDP, to the loopback and,
// when enabled, the LAN broadcast address) several times a second. Every layer remembers the
// requests it hears. A match can form among requests of one group whose attribute masks cover
// every bit, 2 to n players. The member with the lowest player id of such a set (or the member
// extending its current match) proposes the member list; the others named with their current
// request adopt it as it is, so every member works from one list. The member with the lower id
// of each pair dials the other; the first packet either way is a hello naming the match and the
// player. When every listed player is connected the listener hears clientDidConnect for each
// and then onMatchRequestSucceed.
//
// Everything runs inside exec on the calling thread: sockets are polled there and every listener
// report is made there. Time-outs follow the time manager's milliseconds; the test messages carry
// wall-clock milliseconds.
//
// Player ids are self-declared and nothing is authenticated: matches are for one machine or a
// trusted LAN.

#include "platform/AutoMatchRequest.h"
#include "platform/GameCenterListener.h"
#include "platform/LocalPlayerIdentity.h"
#include "platform/MatchDatagram.h"
#include "platform/MatchPlayer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace Kesto {

class TimeMgr;

struct MatchLayerSettings {
    // The UDP port on which requests are announced and heard.
    uint16_t discoveryPort = 47820;
    // Also announce on the LAN broadcast address (the loopback broadcast is always used).
    bool lanBroadcast = true;
    int64_t announcePeriodMs = 250;
    // A remembered request not heard again for this long is forgotten.
    int64_t requestLifetimeMs = 1500;
    // A proposer waits until its candidate set has stayed the same this long.
    int64_t settleMs = 300;
    // ENet's peer time-out: a silent member is lost after the minimum, at the latest after the maximum.
    uint32_t peerTimeoutMinimumMs = 3000;
    uint32_t peerTimeoutMaximumMs = 6000;
    // A match connection that has not said hello within this time is closed.
    int64_t helloTimeoutMs = 5000;
    // A lossy, slow link, for tests: the share of the match connections' arriving datagrams that
    // are dropped (percent, 0 to 100), and how long every packet sent is held before it leaves.
    int32_t lossPercent = 0;
    int64_t addedDelayMs = 0;
};

class ProtoGameCenter {
public:
    // The largest packet a member sends or accepts (bytes); larger ones are refused.
    static constexpr uint32_t kMaxPacketSize = 64 * 1024;
    // Remembered requests of other players, at most.
    static constexpr size_t kMaxHeardRequests = 64;
    // Datagrams read from the discovery port in one exec, at most.
    static constexpr int kMaxDatagramsPerExec = 256;

    // clock: the time manager to read (null: the global one). identity: where the local player
    // comes from (null: the signed-in account, else a random identity owned by the layer).
    explicit ProtoGameCenter(const MatchLayerSettings& settings = MatchLayerSettings(), TimeMgr* clock = nullptr,
                             const LocalPlayerIdentity* identity = nullptr);
    ~ProtoGameCenter();
    ProtoGameCenter(const ProtoGameCenter&) = delete;
    ProtoGameCenter& operator=(const ProtoGameCenter&) = delete;

    void setListener(GameCenterListener* listener) { m_listener = listener; }
    GameCenterListener* getListener() const { return m_listener; }

    // Matchmaking.
    void sendAutoMatch(int32_t nbPlayers, uint64_t groupId, uint32_t playerAttributes);
    void handleAutoMatch(int32_t nbPlayers, uint64_t groupId, uint32_t playerAttributes);
    // Invitations by player id: the invited layers that are free (no match, no request) accept at
    // once and form a match with the inviter, which becomes their server.
    void sendInvitation(const std::string& playerId);
    void sendInvitationWithPlayers(const std::vector<std::string>& playerIds);
    void handleInvitationWithPlayers(const std::vector<std::string>& playerIds);
    void cancelPendingInvitation(bool intern, bool clearQueue);
    void cancelPendingInvitation() { cancelPendingInvitation(false, true); }
    void retryCurrentMatchRequest() { retryCurrentMatchRequestWith(m_currentAutoMatchRequest); }
    void retryCurrentMatchRequestWith(AutoMatchRequest request);
    bool isMatchRequested() const { return m_pendingInvitation || !m_invitationQueue.empty() || !m_requestQueue.empty(); }

    // The match.
    void startMatch();
    void stopMatch();
    void applyStopMatch();
    bool hasCurrentMatch() const { return m_match != nullptr; }
    // The connected remote members, in list order; empty without a match.
    std::vector<MatchPlayer> matchPlayers() const;
    // Listed members not connected yet.
    int32_t expectedPlayerCount() const;
    // The inviter of a match joined by invitation, otherwise the member with the lowest id (the
    // local player included); empty without a match.
    MatchPlayer getServer() const;
    MatchPlayer getLocalPlayer() const { return m_localPlayer; }

    // Sends bytes to one member (by id) or, with an empty id, to every connected member: channel 0
    // reliable, channel 1 unreliable. False when nothing could be sent (no such member, no match,
    // over kMaxPacketSize).
    bool sendData(const uint8_t* bytes, size_t size, bool reliable, const std::string& toPlayerId = std::string());

    // Test messages.
    void sendProtoMessage(std::vector<uint8_t> message, const std::string& toPlayerId, const char* label);
    void sendMessage(const std::vector<uint8_t>& message, const std::string& toPlayerId, const char* label);
    void sendMessagePing();
    void sendMessagePongWithPingTime(int64_t pingTimeMs, const std::string& toPlayerId);
    void sendMessageTextSize(int32_t letters);

    // Nearby browsing has no counterpart on this platform: it only logs.
    void startBrowsingNearByPlayer();
    void stopBrowsingNearByPlayer();

    // Once per frame.
    void exec();
    // One datagram heard on the discovery port from address:port (network byte order address),
    // as exec reads them: a match request or proposal is taken in, anything else dropped.
    void receiveDiscoveryDatagram(const uint8_t* bytes, size_t length, uint32_t address, uint16_t port);

    // State.
    bool isPendingInvitation() const { return m_pendingInvitation; }
    bool isMatchStarted() const { return m_matchStarted; }
    bool isMatchToStop() const { return m_matchToStop; }
    bool getIsHost() const { return m_isHost; }
    const AutoMatchRequest& getCurrentAutoMatchRequest() const { return m_currentAutoMatchRequest; }
    bool isReliable() const { return m_reliable; }
    void setReliable(bool reliable) { m_reliable = reliable; }
    void setLogSendMessage(bool on) { m_logSendMessage = on; }
    void setLogReceiveMessage(bool on) { m_logReceiveMessage = on; }
    // The last text message received (without a listener), its receive time and sender.
    bool hasLastReceivedMessage() const { return m_hasLastMessage; }
    const std::string& getLastReceivedText() const { return m_lastMessageText; }
    int64_t getLastReceivedTimeMs() const { return m_lastMessageTimeMs; }
    const MatchPlayer& getLastMessageSender() const { return m_lastMessageSender; }
    int32_t getLastPing() const { return m_lastPing; }
    // Last ping time per alias.
    const std::map<std::string, int32_t>& getLastPings() const { return m_lastPings; }
    // The port of this layer's match host (0 when it could not be opened).
    uint16_t getMatchPort() const { return m_matchPort; }
    // UDP payload bytes of the match connections (ENet's counts, its headers included) sent and
    // received since the layer was made.
    uint64_t getMatchBytesSent() const;
    uint64_t getMatchBytesReceived() const;
    // Requests remembered right now, and discovery datagrams dropped and drop lines logged so far.
    size_t getHeardRequestCount() const { return m_heard.size(); }
    // The nonce announced with the pending request (stale once none is pending).
    uint32_t getRequestNonce() const { return m_requestNonce; }
    uint64_t getDroppedDatagramCount() const { return m_droppedDatagrams; }
    uint64_t getDropLogLineCount() const { return m_dropLogLines; }

private:
    // What is announced for the pending request.
    struct Announced {
        int32_t nbPlayers = 0;
        uint64_t group = 0;
        uint32_t attributes = 0;
        std::vector<std::string> invitees;
    };
    // The answer to an accepted invitation, announced until the inviter's match takes it in.
    struct InviteAnswer {
        bool active = false;
        uint64_t group = 0;
        int32_t nbPlayers = 0;
        uint32_t nonce = 0;
        std::string inviterId;
        int64_t sinceMs = 0;
        int64_t lastAnnounceMs = 0;
    };
    struct Heard {
        MatchDatagram::RequestInfo request;
        uint32_t address = 0;
        int64_t lastHeardMs = 0;
    };
    struct Member {
        MatchPlayer player;
        uint32_t address = 0;
        uint16_t port = 0;
        uint32_t nonce = 0;
        bool local = false;
        ENetPeer* peer = nullptr;
        int64_t dialedMs = 0;
        bool connected = false;
        bool reported = false;
    };
    struct Match {
        uint64_t id = 0;
        uint64_t group = 0;
        std::vector<Member> members;
    };

    int64_t nowMs() const;
    int64_t wallClockMs() const;
    void report(std::function<void(GameCenterListener&)> call);
    void flushReports();
    void logDrop(uint32_t address, uint16_t port, const char* what);

    bool openSockets();
    void pollDiscovery();
    void handleMatchRequest(const Announced& request);
    void answerInvitation(const MatchDatagram::RequestInfo& invitation);
    void announceInviteAnswer();
    void handleRequestDatagram(const MatchDatagram::RequestInfo& request, uint32_t address, uint16_t sourcePort);
    void handleProposalDatagram(const MatchDatagram::ProposalInfo& proposal, uint32_t address);
    void broadcast(const std::vector<uint8_t>& datagram);
    void announce();
    void tryPropose();
    // Takes the proposal's members into the current match (a new one unless the proposal extends
    // it); answersRequest: the request being announced is done.
    void completeRequest(const MatchDatagram::ProposalInfo& proposal, uint32_t sourceAddress, bool answersRequest);
    // Closes every match connection and forgets the match.
    void closeMatch();
    void completeCancelledRequest();
    void expireHeard();

    void serviceHost();
    void handleConnect(ENetPeer* peer);
    void handleReceive(const ENetEvent& event);
    void handleDisconnect(ENetPeer* peer);
    // The hello of the current match and the local player, first on every match connection.
    void sendHello(ENetPeer* peer);
    void dialMembers();
    void closeUnidentified();
    void reportWhenFull();
    void receiveTestMessage(const uint8_t* bytes, size_t size, const MatchPlayer& sender);
    Member* memberOfPeer(ENetPeer* peer);
    Member* memberById(const std::string& id);
    void logPlayers() const;
    void dropMember(const std::string& id, bool reportLoss);
    bool sendNow(const uint8_t* bytes, size_t size, bool reliable, const std::string& toPlayerId);
    // Sends the held packets whose time has come.
    void sendHeld();
    // ENet's look at every arriving datagram: 1 drops it (the lossy link).
    static int interceptArriving(ENetHost* host, ENetEvent* event);

    MatchLayerSettings m_settings;
    TimeMgr* m_clock = nullptr;
    std::unique_ptr<LocalPlayerIdentity> m_ownedIdentity;
    const LocalPlayerIdentity* m_identity = nullptr;
    MatchPlayer m_localPlayer;
    GameCenterListener* m_listener = nullptr;

    int m_discoverySocket = -1;
    ENetHost* m_host = nullptr;
    uint16_t m_matchPort = 0;

    // Matchmaking state.
    bool m_pendingInvitation = false;
    bool m_invitationHasBeenCanceled = false;
    bool m_internInvitationHasBeenCanceled = false;
    bool m_cancelCompletionDue = false;
    bool m_matchStarted = false;
    bool m_matchToStop = false;
    bool m_isHost = true;
    AutoMatchRequest m_currentAutoMatchRequest;
    AutoMatchRequest m_currentAutoMatchRequestToValidate;
    std::vector<AutoMatchRequest> m_requestQueue;
    std::vector<std::string> m_invitationQueue;
    Announced m_announced;
    InviteAnswer m_inviteAnswer;
    std::string m_serverId;
    int64_t m_matchToStopTime = 0;
    int64_t m_pendingInvitationTime = 0;
    int64_t m_cancelInvitationTime = 0;
    int64_t m_matchRequestValidatedTime = 0;

    // The request being announced.
    uint32_t m_requestNonce = 0;
    bool m_requestExtendsMatch = false;
    int64_t m_lastAnnounceMs = 0;
    std::string m_candidateKey;
    int64_t m_candidateSinceMs = 0;
    // The proposal of the current match, repeated while it has not filled.
    std::vector<uint8_t> m_proposal;
    int64_t m_lastProposalMs = 0;

    std::vector<Heard> m_heard;
    std::map<uint64_t, int64_t> m_dropLog;
    uint64_t m_droppedDatagrams = 0;
    uint64_t m_dropLogLines = 0;

    std::unique_ptr<Match> m_match;
    // Connections that have not said hello yet, with the time they came.
    std::map<ENetPeer*, int64_t> m_unidentified;

    std::vector<std::function<void(GameCenterListener&)>> m_reports;

    // The slow link's held packets, oldest first, and the lossy link's random state.
    struct Held {
        int64_t dueMs = 0;
        std::vector<uint8_t> bytes;
        bool reliable = true;
        std::string toPlayerId;
    };
    std::vector<Held> m_held;
    uint32_t m_lossState = 0x9E3779B9u;

    // Test messages.
    bool m_reliable = true;
    bool m_logSendMessage = false;
    bool m_logReceiveMessage = false;
    bool m_hasLastMessage = false;
    std::string m_lastMessageText;
    int64_t m_lastMessageTimeMs = 0;
    MatchPlayer m_lastMessageSender;
    int32_t m_lastPing = 0;
    std::map<std::string, int32_t> m_lastPings;
};

} // namespace Kesto
