/*
 * Finds players through broadcast datagrams and then joins them into a match over ENet
 * connections. A request is announced and the requests of others are remembered; tryPropose picks
 * a set of them, and its proposal makes the named players build the same member list in
 * completeRequest. The members then dial one another and exchange hellos until all are connected.
 * The public calls mostly record state, and exec() must run every frame to read the sockets, move
 * requests on and apply timeouts. Calls to the listener are queued by report() and run at the end
 * of exec(), when no member or peer is being worked on.
 */
#include "platform/ProtoGameCenter.h"

#include "engine/core/log/Log.h"
#include "engine/time/TimeMgr.h"
#include "platform/ProtoMessage.h"

#include <enet/enet.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace Kesto {

namespace {

// A new set of players is proposed only once their attributes joined by OR equal this mask. A
// player with 0x0000FFFF therefore waits until requests covering 0xFFFF0000 are heard.
constexpr uint32_t kFullMask = 0xFFFFFFFFu;
// Bounds the table in logDrop, so that datagrams from many different senders cannot make it or the
// log grow without limit.
constexpr size_t kMaxDropLogSenders = 64;
// Least time between two dials of the same member. It counts from the start of the last dial, so a
// dial that fails quickly still waits out the rest.
constexpr int64_t kRedialMs = 1000;
// An accepted invitation is answered this long at most.
constexpr int64_t kInviteAnswerMs = 10000;
// Channel 0 carries reliable packets and the hellos, channel 1 carries unreliable packets.
constexpr size_t kChannels = 2;
// More slots than a match has players: a connection takes a slot before handleConnect can refuse
// it, and a peer that is being disconnected keeps its slot for a while.
constexpr size_t kHostPeers = static_cast<size_t>(MatchDatagram::kMaxPlayers) + 8;

// The message sequence counter is shared by every layer of the process.
uint32_t s_messageSequence = 0;

// The layers whose match host drops a share of what arrives.
std::map<ENetHost*, ProtoGameCenter*>& lossyHosts() {
    // ENet hands its intercept callback the host and no user pointer, so this map leads back to
    // the layer. An entry must go before its host is destroyed, as the destructor does.
    static std::map<ENetHost*, ProtoGameCenter*> hosts;
    return hosts;
}

// One line of the match log.
void matchLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void matchLog(const char* format, ...) {
    // Longer lines are cut to 511 characters; vsnprintf still ends them with a zero.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // The finished line is passed as an argument, not as the format, because it can hold player
    // aliases with percent signs in them.
    printText("%s\n", line);
}

// The address comes in network order. After ntohl the first byte is on top, so the whole 127 block
// counts as loopback and not just one address of it.
bool isLoopback(uint32_t networkAddress) { return (ntohl(networkAddress) >> 24) == 127; }

// Source of the nonces, of the private groups of invitations and of the match ids. Callers that
// need 64 bits join two words, and callers that need a non-zero value set the lowest bit.
uint32_t randomWord() {
    static std::random_device device;
    return device();
}

// The result points into the caller's buffer and lives no longer than it. If the conversion fails,
// the text is empty, so the log line still prints.
const char* dottedAddress(uint32_t networkAddress, char (&text)[INET_ADDRSTRLEN]) {
    in_addr address{};
    address.s_addr = networkAddress;
    if (!inet_ntop(AF_INET, &address, text, sizeof(text))) text[0] = 0;
    return text;
}

} // namespace

// The clock and the identity are borrowed and must outlive the layer. Without an identity the
// layer makes and owns an AccountPlayerIdentity; without a clock nowMs() looks up the singleton at
// each call, so the TimeMgr may be created later.
ProtoGameCenter::ProtoGameCenter(const MatchLayerSettings& settings, TimeMgr* clock, const LocalPlayerIdentity* identity)
    : m_settings(settings), m_clock(clock), m_identity(identity) {
    if (!m_identity) {
        m_ownedIdentity = std::make_unique<AccountPlayerIdentity>();
        m_identity = m_ownedIdentity.get();
    }
    m_localPlayer = m_identity->getLocalPlayer();
    // ENet is initialized once per process however many layers are created, and before
    // openSockets() makes the host.
    static std::once_flag enetReady;
    std::call_once(enetReady, [] { enet_initialize(); });
    matchLog("ProtoGameCenter init");
    openSockets();
}

ProtoGameCenter::~ProtoGameCenter() {
    if (m_host) {
        // Walks all slots and not just the match members, since unidentified connections and
        // unfinished dials hold peers too. The immediate disconnect is used because nothing
        // services the host after this to complete a handshake.
        for (size_t i = 0; i < m_host->peerCount; ++i) {
            ENetPeer* peer = &m_host->peers[i];
            if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, 0);
        }
        enet_host_flush(m_host);
        lossyHosts().erase(m_host);
        enet_host_destroy(m_host);
    }
    if (m_discoverySocket >= 0) close(m_discoverySocket);
}

// Time base for the intervals and timeouts here. The values are only compared with one another, so
// where the clock starts does not matter.
int64_t ProtoGameCenter::nowMs() const {
    TimeMgr* clock = m_clock ? m_clock : TimeMgr::getSingleton();
    return clock ? clock->getTimeMs() : static_cast<int64_t>(enet_time_get());
}

// Stamps messages and measures pings, while timeouts use nowMs(). Microseconds become
// milliseconds, and without a clock the result is 0.
int64_t ProtoGameCenter::wallClockMs() const {
    TimeMgr* clock = m_clock ? m_clock : TimeMgr::getSingleton();
    return clock ? clock->getSystemTimeUs() / 1000 : 0;
}

// Returns true if both sockets are open. A failure does not stop the layer: handleMatchRequest
// checks both and fails the request, and the other methods skip a socket that is missing.
bool ProtoGameCenter::openSockets() {
    // The discovery port first, so that the match host's ephemeral port can never take it.
    m_discoverySocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_discoverySocket >= 0) {
        const int on = 1;
        // Lets several processes on one machine bind the same discovery port, so that all of them
        // hear the broadcast sent to the loopback network.
        setsockopt(m_discoverySocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        setsockopt(m_discoverySocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(m_settings.discoveryPort);
        if (bind(m_discoverySocket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
            matchLog("ProtoGameCenter: the discovery port %u could not be opened (%d)", m_settings.discoveryPort, errno);
            close(m_discoverySocket);
            // Below zero means that there is no discovery socket; broadcast(), pollDiscovery() and
            // the destructor test for it.
            m_discoverySocket = -1;
        }
    }

    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    // Port 0 lets the system choose a free port. The number is read back below, because announce()
    // has to tell the others where to dial.
    address.port = 0;
    m_host = enet_host_create(&address, kHostPeers, kChannels, 0, 0);
    if (m_host) {
        // Applies to arriving packets the limit that sendNow() sets for outgoing ones.
        m_host->maximumPacketSize = kMaxPacketSize;
        if (m_settings.lossPercent > 0) {
            lossyHosts()[m_host] = this;
            m_host->intercept = &ProtoGameCenter::interceptArriving;
        }
        ENetAddress bound{};
        if (enet_socket_get_address(m_host->socket, &bound) == 0) m_matchPort = bound.port;
    } else {
        matchLog("ProtoGameCenter: the match host could not be opened");
    }
    return m_host != nullptr && m_discoverySocket >= 0;
}

// The call runs later, so it must capture its values by copy, not by reference to members or
// packets. With no listener set at this moment the event is discarded, not kept for a later one.
void ProtoGameCenter::report(std::function<void(GameCenterListener&)> call) {
    if (m_listener) m_reports.push_back(std::move(call));
}

void ProtoGameCenter::flushReports() {
    while (!m_reports.empty()) {
        // The queue is swapped out before it is run, because a listener may call back into the
        // layer and append to m_reports, which would invalidate the loop. What it adds is run by
        // the next round of the outer loop, in the same flush. The listener is tested before every
        // call since a call may remove it.
        std::vector<std::function<void(GameCenterListener&)>> reports;
        reports.swap(m_reports);
        for (auto& call : reports)
            if (m_listener) call(*m_listener);
    }
}

// Counts every dropped datagram but writes at most one line a second for the same address and
// port.
void ProtoGameCenter::logDrop(uint32_t address, uint16_t port, const char* what) {
    ++m_droppedDatagrams;
    const int64_t now = nowMs();
    // The 32-bit address and the 16-bit port sit side by side in 48 bits, so two different senders
    // never share a key.
    const uint64_t key = (static_cast<uint64_t>(address) << 16) | port;
    auto found = m_dropLog.find(key);
    if (found != m_dropLog.end()) {
        if (now - found->second < 1000) return;
        found->second = now;
    } else {
        // Entries a second old no longer hold back a line and can go. If all of them are fresh,
        // the drop is counted but not logged, and the sender is not remembered.
        if (m_dropLog.size() >= kMaxDropLogSenders) {
            for (auto it = m_dropLog.begin(); it != m_dropLog.end();)
                it = now - it->second >= 1000 ? m_dropLog.erase(it) : std::next(it);
            if (m_dropLog.size() >= kMaxDropLogSenders) return;
        }
        m_dropLog.emplace(key, now);
    }
    char text[INET_ADDRSTRLEN];
    ++m_dropLogLines;
    matchLog("ProtoGameCenter: dropped %s from %s:%u", what, dottedAddress(address, text), port);
}

// Matchmaking ------------------------------------------------------------------------------------

void ProtoGameCenter::sendAutoMatch(int32_t nbPlayers, uint64_t groupId, uint32_t playerAttributes) {
    matchLog("sendAutoMatch: %d , %d, %d, pendingInvitation = %d", nbPlayers, static_cast<int>(groupId),
             static_cast<int>(playerAttributes), m_pendingInvitation ? 1 : 0);
    m_requestQueue.clear();
    if (!m_pendingInvitation) {
        handleAutoMatch(nbPlayers, groupId, playerAttributes);
        return;
    }
    // Has to come before the push below: with clearQueue set it empties m_requestQueue, and the
    // new request would be lost with it.
    cancelPendingInvitation(true, true);
    AutoMatchRequest request;
    request.m_nbPlayers = nbPlayers;
    request.m_groupId = groupId;
    request.m_playerAttributes = playerAttributes;
    m_requestQueue.push_back(request);
}

void ProtoGameCenter::handleAutoMatch(int32_t nbPlayers, uint64_t groupId, uint32_t playerAttributes) {
    matchLog("New Match Request: nb max player = %d - playergroup = %llx - playerAttribute = %x", nbPlayers,
             static_cast<unsigned long long>(groupId), playerAttributes);
    // Kept beside m_announced for retries and validation. A positive m_nbPlayers marks a running
    // auto match in exec(), and -1 means that there is none.
    m_currentAutoMatchRequest.m_nbPlayers = nbPlayers;
    m_currentAutoMatchRequest.m_groupId = groupId;
    m_currentAutoMatchRequest.m_playerAttributes = playerAttributes;
    // The invitee list stays empty, which makes this an open request: any player of the same group
    // may be matched with it.
    Announced request;
    request.nbPlayers = nbPlayers;
    request.group = groupId;
    request.attributes = playerAttributes;
    handleMatchRequest(request);
}

void ProtoGameCenter::sendInvitation(const std::string& playerId) { sendInvitationWithPlayers({playerId}); }

void ProtoGameCenter::sendInvitationWithPlayers(const std::vector<std::string>& playerIds) {
    // Unlike a new auto match, an invitation does not cancel the pending request. Ids from several
    // calls collect here and go out as one invitation when exec() finds the layer free.
    if (m_pendingInvitation) {
        m_invitationQueue.insert(m_invitationQueue.end(), playerIds.begin(), playerIds.end());
        return;
    }
    handleInvitationWithPlayers(playerIds);
}

void ProtoGameCenter::handleInvitationWithPlayers(const std::vector<std::string>& playerIds) {
    m_isHost = true;
    Announced request;
    // The size counts the players already present, so a player without a match can be joined by
    // three of the invited.
    request.nbPlayers = 4;
    // A room of its own: only the invited players answer in it.
    request.group = (static_cast<uint64_t>(randomWord()) << 32) | randomWord();
    // All bits are set from the start, so tryPropose does not hold the match back until the
    // guests' attributes complete the mask.
    request.attributes = kFullMask;
    // Empty ids, the local player and repeats are left out while the order is kept. For a local
    // player "A", the list "B", "A", "B", "C" becomes "B", "C". If too many remain, the first ones
    // are kept.
    for (const std::string& id : playerIds)
        if (!id.empty() && id != m_localPlayer.playerId &&
            std::find(request.invitees.begin(), request.invitees.end(), id) == request.invitees.end())
            request.invitees.push_back(id);
    if (request.invitees.size() > MatchDatagram::kMaxInvitees) request.invitees.resize(MatchDatagram::kMaxInvitees);
    if (request.invitees.empty()) {
        matchLog("matchmaking error : nobody to invite");
        report([](GameCenterListener& listener) { listener.onMatchRequestFailed(); });
        return;
    }
    handleMatchRequest(request);
}

// Begins a request by setting its whole state; the announcing itself is left to exec(). The state
// is set before the checks, so the failure branch has to undo the pending flag again.
void ProtoGameCenter::handleMatchRequest(const Announced& request) {
    m_announced = request;
    m_localPlayer = m_identity->getLocalPlayer();
    m_pendingInvitation = true;
    m_pendingInvitationTime = nowMs();
    m_invitationHasBeenCanceled = false;
    // The nonce ties a proposal to this very request: one that answers an earlier request carries
    // another nonce and is not taken. Setting the lowest bit keeps it from being zero.
    m_requestNonce = randomWord() | 1u;
    m_requestExtendsMatch = m_match != nullptr;
    // Dated back by one period so that the next exec() announces without waiting. With a start at
    // 5000 and a period of 500 this gives 4500, and the period has already passed.
    m_lastAnnounceMs = m_pendingInvitationTime - m_settings.announcePeriodMs;
    m_candidateKey.clear();
    matchLog(m_match ? "Match already exists" : "Match to be created");

    // A request that cannot leave fails at once (reported from the next exec).
    const int32_t present = m_match ? static_cast<int32_t>(m_match->members.size()) : 1;
    const int32_t nbPlayers = request.nbPlayers;
    if (m_discoverySocket < 0 || !m_host || nbPlayers < 2 || nbPlayers > MatchDatagram::kMaxPlayers || nbPlayers <= present ||
        m_localPlayer.playerId.empty() || m_localPlayer.playerId.size() > MatchDatagram::kMaxIdLength) {
        matchLog("matchmaking error : the request cannot be sent");
        report([](GameCenterListener& listener) { listener.onMatchRequestFailed(); });
        // Marks the auto match as gone, so that exec() does not retry a request that could not be
        // sent.
        m_currentAutoMatchRequest.m_nbPlayers = -1;
        m_pendingInvitation = false;
        m_invitationHasBeenCanceled = false;
    }
}

// Only marks the request; it stays pending until completeCancelledRequest() runs in the next
// exec(). An intern cancellation is kept from the listener, because a newer request or a stop
// takes the place of the old one.
void ProtoGameCenter::cancelPendingInvitation(bool intern, bool clearQueue) {
    if (m_pendingInvitation) m_cancelCompletionDue = true;
    if (clearQueue) {
        m_requestQueue.clear();
        m_invitationQueue.clear();
    }
    // Set even if nothing is pending; handleMatchRequest clears it again when the next request
    // begins. While it is set on a pending request, exec() neither announces nor proposes.
    m_invitationHasBeenCanceled = true;
    m_internInvitationHasBeenCanceled = intern;
    m_cancelInvitationTime = nowMs();
}

// Ends a cancelled request. It runs in exec() before the queues are looked at, so a request or
// stop that waited for the cancellation can go ahead in the same frame.
void ProtoGameCenter::completeCancelledRequest() {
    m_cancelCompletionDue = false;
    if (!m_pendingInvitation) {
        matchLog("WARNING: match request completion but no pending invitation. Certainly due to hack !");
        return;
    }
    matchLog("matchmaking error : the request was cancelled");
    // The listener hears of a failure if no cancellation was marked, of a cancellation if it was
    // not intern, and otherwise nothing.
    if (!m_invitationHasBeenCanceled)
        report([](GameCenterListener& listener) { listener.onMatchRequestFailed(); });
    else if (!m_internInvitationHasBeenCanceled)
        report([](GameCenterListener& listener) { listener.onMatchRequestCanceled(); });
    m_currentAutoMatchRequest.m_nbPlayers = -1;
    m_pendingInvitation = false;
    m_invitationHasBeenCanceled = false;
}

// The request is taken by value, as m_currentAutoMatchRequest is reset below and a caller may pass
// that very member. A count under 1 stands for no request and does nothing. If a request is still
// pending, the new one ends up in the queue and starts from a later exec().
void ProtoGameCenter::retryCurrentMatchRequestWith(AutoMatchRequest request) {
    if (request.m_nbPlayers < 1) return;
    if (m_pendingInvitation) cancelPendingInvitation(true, false);
    m_currentAutoMatchRequest.m_nbPlayers = -1;
    sendAutoMatch(request.m_nbPlayers, request.m_groupId, request.m_playerAttributes);
}

// The match ---------------------------------------------------------------------------------------

void ProtoGameCenter::startMatch() {
    matchLog("start Match");
    m_matchStarted = true;
}

// With a request pending the match stays open until the cancellation is through; m_matchToStop
// then makes exec() call applyStopMatch().
void ProtoGameCenter::stopMatch() {
    matchLog("stop Match, pendingInvitation: %d", m_pendingInvitation ? 1 : 0);
    m_requestQueue.clear();
    m_invitationQueue.clear();
    if (!m_pendingInvitation) {
        applyStopMatch();
        return;
    }
    cancelPendingInvitation(true, true);
    m_matchToStop = true;
    m_matchToStopTime = nowMs();
}

// Closes the match and returns to the role of host. With m_serverId cleared, getServer() goes back
// to choosing the lowest id.
void ProtoGameCenter::applyStopMatch() {
    matchLog("apply stop Match, pendingInvitation");
    m_matchToStop = false;
    closeMatch();
    m_matchStarted = false;
    m_isHost = true;
    m_serverId.clear();
}

// Ends the connections without reporting losses: ENet delivers the disconnect events later, when
// m_match is gone, and handleDisconnect then finds no member for the peer.
void ProtoGameCenter::closeMatch() {
    // Delayed messages belong to the match being closed and must not reach the players of the next
    // one.
    m_held.clear();
    if (m_match) {
        for (Member& member : m_match->members)
            if (member.peer) enet_peer_disconnect(member.peer, 0);
    }
    // These connections were let in for the places of this match, so they end with it.
    for (auto& [peer, since] : m_unidentified) enet_peer_disconnect(peer, 0);
    m_unidentified.clear();
    if (m_host) enet_host_flush(m_host);
    m_match.reset();
    // Stops exec() from repeating a proposal for a match that no longer exists.
    m_proposal.clear();
}

// Lists the other players whose hello has been exchanged. That can include players who have not
// been reported to the listener yet, as reportWhenFull() waits for the last one.
std::vector<MatchPlayer> ProtoGameCenter::matchPlayers() const {
    std::vector<MatchPlayer> players;
    if (!m_match) return players;
    for (const Member& member : m_match->members)
        if (!member.local && member.connected) players.push_back(member.player);
    return players;
}

// The number of other members still to connect. Zero means full, but it is also the result without
// a match, so callers that ask for a full match test m_match as well.
int32_t ProtoGameCenter::expectedPlayerCount() const {
    if (!m_match) return 0;
    int32_t expected = 0;
    for (const Member& member : m_match->members)
        if (!member.local && !member.connected) ++expected;
    return expected;
}

// The inviter is the server as long as it is a member. Otherwise it is the lowest id, which all
// players with the same member list work out alike without a message. Ids compare as text, so "12"
// comes before "9".
MatchPlayer ProtoGameCenter::getServer() const {
    if (!m_match || m_match->members.empty()) return MatchPlayer();
    for (const Member& member : m_match->members)
        if (!m_serverId.empty() && member.player.playerId == m_serverId) return member.player;
    const Member* lowest = &m_match->members.front();
    for (const Member& member : m_match->members)
        if (member.player.playerId < lowest->player.playerId) lowest = &member;
    return lowest->player;
}

// The result points into the member vector and is void after dropMember() erases or
// completeRequest() adds a member. The same holds for memberById().
ProtoGameCenter::Member* ProtoGameCenter::memberOfPeer(ENetPeer* peer) {
    if (!m_match || !peer) return nullptr;
    for (Member& member : m_match->members)
        if (member.peer == peer) return &member;
    return nullptr;
}

ProtoGameCenter::Member* ProtoGameCenter::memberById(const std::string& id) {
    if (!m_match) return nullptr;
    for (Member& member : m_match->members)
        if (member.player.playerId == id) return &member;
    return nullptr;
}

void ProtoGameCenter::logPlayers() const {
    if (!m_match) return;
    matchLog("Players (nb exepected = %d):", expectedPlayerCount());
    for (const Member& member : m_match->members)
        if (!member.local) matchLog("\t%s", member.player.alias.c_str());
}

// Never removes the local member, and an unknown id is ignored. The caller says whether the loss
// is to be reported.
void ProtoGameCenter::dropMember(const std::string& id, bool reportLoss) {
    if (!m_match) return;
    auto& members = m_match->members;
    auto found = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.player.playerId == id; });
    if (found == members.end() || found->local) return;
    // Copied before the erase, because the report runs later. The id can itself belong to the
    // member being erased, as in handleDisconnect, so it must not be read afterwards.
    const MatchPlayer player = found->player;
    if (reportLoss) report([player](GameCenterListener& listener) { listener.clientDidDisconnect(player); });
    members.erase(found);
}

// Sending ------------------------------------------------------------------------------------------

bool ProtoGameCenter::sendData(const uint8_t* bytes, size_t size, bool reliable, const std::string& toPlayerId) {
    if (m_settings.addedDelayMs <= 0) return sendNow(bytes, size, reliable, toPlayerId);
    if (!m_match || !m_host || !bytes || size == 0 || size > kMaxPacketSize) return false;
    bool known = false;
    // Asks whether somebody could receive the message now, so that a delayed send also returns
    // false when there is no recipient. Who gets it is decided again by sendNow() at the due time.
    for (const Member& member : m_match->members)
        known = known || (!member.local && member.connected && (toPlayerId.empty() || member.player.playerId == toPlayerId));
    if (!known) return false;
    m_held.push_back(Held{nowMs() + m_settings.addedDelayMs, std::vector<uint8_t>(bytes, bytes + size), reliable, toPlayerId});
    return true;
}

// Messages are appended with the same delay, so with an unchanged setting they are in order of due
// time and the search can stop at the first one that is not due. Sending from the front keeps
// their order.
void ProtoGameCenter::sendHeld() {
    const int64_t now = nowMs();
    size_t due = 0;
    while (due < m_held.size() && m_held[due].dueMs <= now) ++due;
    for (size_t i = 0; i < due; ++i) sendNow(m_held[i].bytes.data(), m_held[i].bytes.size(), m_held[i].reliable, m_held[i].toPlayerId);
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(due));
}

// ENet calls this for every raw datagram before reading it, and 1 tells ENet that it has been
// dealt with, which discards it. The loss lies beneath ENet's own resending, so reliable packets
// still arrive, only later.
int ProtoGameCenter::interceptArriving(ENetHost* host, ENetEvent* event) {
    (void)event;
    auto it = lossyHosts().find(host);
    if (it == lossyHosts().end()) return 0;
    ProtoGameCenter& layer = *it->second;
    // xorshift32: the same losses for the same traffic.
    uint32_t& x = layer.m_lossState;
    // The state must not be zero, since these shifts turn zero into zero again and the sequence
    // would never move.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The remainder runs from 0 to 99. With lossPercent at 10 the values 0 to 9 are discarded and
    // 10 to 99 pass.
    return static_cast<int32_t>(x % 100u) < layer.m_settings.lossPercent ? 1 : 0;
}

// Sends to one member, or to all connected ones if the id is empty. True means that ENet took the
// packet for at least one of them, not that it arrived.
bool ProtoGameCenter::sendNow(const uint8_t* bytes, size_t size, bool reliable, const std::string& toPlayerId) {
    if (!m_match || !m_host || !bytes || size == 0 || size > kMaxPacketSize) return false;
    bool sent = false;
    for (Member& member : m_match->members) {
        if (member.local || !member.connected || !member.peer) continue;
        if (!toPlayerId.empty() && member.player.playerId != toPlayerId) continue;
        ENetPacket* packet = enet_packet_create(bytes, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet) continue;
        // Once the send succeeds the packet belongs to ENet; after a failure it must be destroyed
        // here. ENet orders packets within a channel, so on a channel of their own the unreliable
        // ones do not wait for a reliable one being resent.
        if (enet_peer_send(member.peer, reliable ? 0 : 1, packet) == 0)
            sent = true;
        else
            enet_packet_destroy(packet);
    }
    // Puts the data on the wire now instead of at the flush in exec().
    if (sent) enet_host_flush(m_host);
    return sent;
}

// Takes the bytes by value because it stamps sequence and time into the header in place. A message
// whose header cannot be read is not sent.
void ProtoGameCenter::sendProtoMessage(std::vector<uint8_t> message, const std::string& toPlayerId, const char* label) {
    ProtoMessage header;
    if (!ProtoMessage::read(message.data(), message.size(), header)) return;
    header.sequence = static_cast<int32_t>(s_messageSequence++);
    header.reserved = 0;
    header.timeMs = wallClockMs();
    header.write(message.data());
    sendMessage(message, toPlayerId, label);
}

void ProtoGameCenter::sendMessage(const std::vector<uint8_t>& message, const std::string& toPlayerId, const char* label) {
    if (m_logSendMessage) matchLog("send Message %s at %lld", label, static_cast<long long>(wallClockMs()));
    sendData(message.data(), message.size(), m_reliable, toPlayerId);
}

void ProtoGameCenter::sendMessagePing() { sendProtoMessage(ProtoMessage::makePing(), std::string(), "Ping"); }

// Sends the time from the ping back unchanged, so the player who pinged measures the round trip on
// its own clock and the two clocks need not agree.
void ProtoGameCenter::sendMessagePongWithPingTime(int64_t pingTimeMs, const std::string& toPlayerId) {
    sendProtoMessage(ProtoMessage::makePong(pingTimeMs), toPlayerId, "Pong");
}

void ProtoGameCenter::sendMessageTextSize(int32_t letters) {
    sendProtoMessage(ProtoMessage::makeText(letters), std::string(), "Text");
}

void ProtoGameCenter::startBrowsingNearByPlayer() { printText("startBrowsingNearByPlayer\n"); }

void ProtoGameCenter::stopBrowsingNearByPlayer() { printText("stopBrowsingNearByPlayer\n"); }

// Discovery ------------------------------------------------------------------------------------------

void ProtoGameCenter::broadcast(const std::vector<uint8_t>& datagram) {
    // An empty datagram is what a failed encode gives, so callers can pass on the result without
    // testing it.
    if (m_discoverySocket < 0 || datagram.empty()) return;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(m_settings.discoveryPort);
    target.sin_addr.s_addr = htonl(0x7FFFFFFFu); // 127.255.255.255: every socket on this machine
    sendto(m_discoverySocket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    // Sent in addition to the loopback copy, so layers on this machine can hear the same datagram
    // twice, from two addresses. handleRequestDatagram allows for that.
    if (m_settings.lanBroadcast) {
        target.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        sendto(m_discoverySocket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target),
               sizeof(target));
    }
}

void ProtoGameCenter::announce() {
    MatchDatagram::RequestInfo request;
    request.group = m_announced.group;
    request.attributes = m_announced.attributes;
    request.nbPlayers = m_announced.nbPlayers;
    request.invitees = m_announced.invitees;
    request.nonce = m_requestNonce;
    request.port = m_matchPort;
    // The match may have ended since the request was made; the request then no longer counts as an
    // extension.
    request.extendsMatch = m_requestExtendsMatch && m_match;
    request.matchMembers = static_cast<uint8_t>(m_match ? m_match->members.size() : 1);
    request.player = m_localPlayer;
    broadcast(MatchDatagram::encode(request));
}

void ProtoGameCenter::pollDiscovery() {
    if (m_discoverySocket < 0) return;
    // One byte more than the largest valid datagram: recvfrom cuts what does not fit, and the
    // extra byte lets an oversized datagram show itself by its length instead of passing as a
    // shortened one.
    uint8_t buffer[MatchDatagram::kMaxDatagram + 1];
    // The limit keeps a burst of datagrams from holding up the frame. The rest waits in the
    // socket's buffer for the next exec().
    for (int i = 0; i < kMaxDatagramsPerExec; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t size =
            recvfrom(m_discoverySocket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // The socket does not block, so a negative result is the usual end, when nothing is left
        // to read. Zero is an empty datagram and does not end the loop.
        if (size < 0) break;
        receiveDiscoveryDatagram(buffer, static_cast<size_t>(size), from.sin_addr.s_addr, ntohs(from.sin_port));
    }
}

void ProtoGameCenter::receiveDiscoveryDatagram(const uint8_t* bytes, size_t length, uint32_t address, uint16_t port) {
    if (length > MatchDatagram::kMaxDatagram) {
        logDrop(address, port, "an oversized discovery datagram");
        return;
    }
    // Nothing is acted on unless it decodes completely; whatever does not goes to logDrop, which
    // also counts it.
    switch (MatchDatagram::peekKind(bytes, length)) {
    case MatchDatagram::Request: {
        MatchDatagram::RequestInfo request;
        if (MatchDatagram::decode(bytes, length, request))
            handleRequestDatagram(request, address, port);
        else
            logDrop(address, port, "a malformed match request");
        break;
    }
    case MatchDatagram::Proposal: {
        MatchDatagram::ProposalInfo proposal;
        if (MatchDatagram::decode(bytes, length, proposal))
            handleProposalDatagram(proposal, address);
        else
            logDrop(address, port, "a malformed match proposal");
        break;
    }
    default: logDrop(address, port, "a datagram of unknown kind, magic or version"); break;
    }
}

void ProtoGameCenter::handleRequestDatagram(const MatchDatagram::RequestInfo& request, uint32_t address,
                                            uint16_t sourcePort) {
    const std::string& id = request.player.playerId;
    // The layer hears its own broadcasts too. A request under the local id is never remembered, as
    // tryPropose could otherwise match the player with itself.
    if (id == m_localPlayer.playerId) {
        if (request.nonce != m_requestNonce) logDrop(address, sourcePort, "a request claiming the local player's id");
        return;
    }
    if (const Member* member = memberById(id); member && member->connected) {
        logDrop(address, sourcePort, "a request claiming the id of a connected member");
        return;
    }
    const int64_t now = nowMs();
    for (Heard& heard : m_heard) {
        if (heard.request.player.playerId != id) continue;
        // The first address a request was heard from stays (a LAN broadcast is also heard from the
        // machine's own address).
        if (heard.request.nonce != request.nonce || heard.request.port != request.port) heard.address = address;
        // There is one entry per player, and the newest request replaces the older one. The
        // renewed time keeps it from expiring while its owner goes on announcing.
        heard.request = request;
        heard.lastHeardMs = now;
        if (!request.invitees.empty()) answerInvitation(request);
        return;
    }
    // Old entries go first, so that requests nobody repeats any more do not use up the places.
    // Invitations are answered before the limit is checked and so get through even when the list
    // is full.
    expireHeard();
    if (!request.invitees.empty()) answerInvitation(request);
    if (m_heard.size() >= kMaxHeardRequests) {
        logDrop(address, sourcePort, "a request (too many remembered)");
        return;
    }
    m_heard.push_back(Heard{request, address, now});
}

// Notes that an invitation is to be answered; announceInviteAnswer() then sends the answer from
// exec().
void ProtoGameCenter::answerInvitation(const MatchDatagram::RequestInfo& invitation) {
    // Invitations are taken while this layer is free: no match and no request of its own.
    if (m_match || m_pendingInvitation) return;
    if (std::find(invitation.invitees.begin(), invitation.invitees.end(), m_localPlayer.playerId) == invitation.invitees.end())
        return;
    // The inviter repeats its invitation, and each repeat comes through here. Starting again would
    // renew sinceMs, and the answer would never reach its time limit. An invitation with another
    // group replaces the current one.
    if (m_inviteAnswer.active && m_inviteAnswer.group == invitation.group) return;
    matchLog("player:(GKPlayer *)player didAcceptInvite:(GKInvite *)invite");
    m_inviteAnswer.active = true;
    m_inviteAnswer.group = invitation.group;
    m_inviteAnswer.nbPlayers = invitation.nbPlayers;
    // The inviter's proposal must carry this nonce back before handleProposalDatagram accepts it.
    m_inviteAnswer.nonce = randomWord() | 1u;
    m_inviteAnswer.inviterId = invitation.player.playerId;
    m_inviteAnswer.sinceMs = nowMs();
    m_inviteAnswer.lastAnnounceMs = m_inviteAnswer.sinceMs - m_settings.announcePeriodMs;
}

// Repeats the answer once per period until a match exists, the player makes a request of its own,
// or kInviteAnswerMs has passed.
void ProtoGameCenter::announceInviteAnswer() {
    const int64_t now = nowMs();
    if (m_match || m_pendingInvitation || now - m_inviteAnswer.sinceMs > kInviteAnswerMs) {
        if (!m_match) matchLog("Matchmaking from Invite canceled");
        m_inviteAnswer.active = false;
        return;
    }
    if (now - m_inviteAnswer.lastAnnounceMs < m_settings.announcePeriodMs) return;
    m_inviteAnswer.lastAnnounceMs = now;
    // The answer is an ordinary request in the inviter's group. Its invitee list stays empty,
    // because tryPropose passes over requests that invite others themselves.
    MatchDatagram::RequestInfo answer;
    answer.group = m_inviteAnswer.group;
    // No bits are needed from the guest, as the inviter's own request already has the full mask.
    answer.attributes = 0;
    answer.nbPlayers = m_inviteAnswer.nbPlayers;
    answer.nonce = m_inviteAnswer.nonce;
    answer.port = m_matchPort;
    answer.player = m_localPlayer;
    broadcast(MatchDatagram::encode(answer));
}

// A player who stops announcing is forgotten after requestLifetimeMs. That lifetime has to be
// longer than the announce period, or players would drop out between two of their own
// announcements.
void ProtoGameCenter::expireHeard() {
    const int64_t now = nowMs();
    m_heard.erase(std::remove_if(m_heard.begin(), m_heard.end(),
                                 [&](const Heard& heard) { return now - heard.lastHeardMs > m_settings.requestLifetimeMs; }),
                  m_heard.end());
}

// Chooses partners from the requests heard, waits until the choice has held still for a while, and
// then creates or extends the match. It runs in every exec() while a request is pending and not
// cancelled.
void ProtoGameCenter::tryPropose() {
    const Announced& own = m_announced;
    const bool extending = m_requestExtendsMatch && m_match;
    const bool inviting = !own.invitees.empty();
    std::vector<const Heard*> others;
    for (const Heard& heard : m_heard) {
        const auto& request = heard.request;
        // Other groups do not mix. Players who extend a match or invite others make the proposal
        // themselves, so they are not picked as partners here.
        if (request.group != own.group || request.extendsMatch || !request.invitees.empty()) continue;
        if (memberById(request.player.playerId)) continue;
        if (inviting && std::find(own.invitees.begin(), own.invitees.end(), request.player.playerId) == own.invitees.end())
            continue;
        others.push_back(&heard);
    }
    // Sorting by id makes the choice independent of the order in which the requests arrived.
    std::sort(others.begin(), others.end(),
              [](const Heard* a, const Heard* b) { return a->request.player.playerId < b->request.player.playerId; });

    int32_t count = extending ? static_cast<int32_t>(m_match->members.size()) : 1;
    int32_t limit = own.nbPlayers;
    uint32_t mask = own.attributes;
    std::vector<const Heard*> chosen;
    // Nobody ends up in a larger match than requested, because the limit shrinks to the smallest
    // size among the chosen. If this player wants 4 and the first partner 2, then 2 fits and the
    // limit becomes 2, so a third player is refused.
    auto fits = [&](const Heard* heard) { return count + 1 <= std::min(limit, heard->request.nbPlayers); };
    auto take = [&](const Heard* heard) {
        chosen.push_back(heard);
        ++count;
        limit = std::min(limit, heard->request.nbPlayers);
        // The union steers the first pass. Starting from 0x0000FFFF, a request with 0xFFFF0000
        // adds bits and is taken there, while one with 0x000000FF adds nothing and is left for the
        // second pass.
        mask |= heard->request.attributes;
    };
    // First the requests that bring missing attribute bits, then any others while there is room.
    for (const Heard* heard : others)
        if ((heard->request.attributes & ~mask) != 0 && fits(heard)) take(heard);
    for (const Heard* heard : others)
        if (std::find(chosen.begin(), chosen.end(), heard) == chosen.end() && fits(heard)) take(heard);

    // Names the chosen set. It stays empty while attribute bits are missing or nobody was chosen,
    // and an empty key never leads to a proposal.
    std::string key;
    if (mask == kFullMask && !chosen.empty()) {
        for (const Heard* heard : chosen) key += heard->request.player.playerId + '\n';
    }
    const int64_t now = nowMs();
    // Any change in the set starts the wait again, which gives players who are just appearing time
    // to be included. With settleMs at 1000 and a third player joining the set at 5000, the
    // proposal goes out at 6000 at the earliest.
    if (key != m_candidateKey) {
        m_candidateKey = key;
        m_candidateSinceMs = now;
    }
    if (key.empty() || now - m_candidateSinceMs < m_settings.settleMs || now - m_pendingInvitationTime < m_settings.settleMs)
        return;
    // The lowest id of the set proposes; a member extending its match or inviting always does.
    if (!extending && !inviting) {
        // Several players can arrive at the same set. If each proposed, there would be several
        // matches with different ids, so the others keep announcing and wait for the proposal.
        for (const Heard* heard : chosen)
            if (heard->request.player.playerId < m_localPlayer.playerId) return;
    }

    MatchDatagram::ProposalInfo proposal;
    // An extension keeps the id, by which the present members know that players are being added to
    // their match. Otherwise a new one is drawn.
    proposal.matchId = extending ? m_match->id : ((static_cast<uint64_t>(randomWord()) << 32) | randomWord());
    proposal.group = own.group;
    MatchDatagram::Member self;
    // No address is entered for the proposer, who need not know its own. Receivers take the member
    // with address 0 as the proposer and use the address the datagram came from.
    self.nonce = m_requestNonce;
    self.port = m_matchPort;
    self.player = m_localPlayer;
    proposal.members.push_back(self);
    if (extending) {
        for (const Member& member : m_match->members) {
            if (member.local) continue;
            MatchDatagram::Member listed;
            listed.nonce = member.nonce;
            listed.address = member.address;
            listed.port = member.port;
            listed.player = member.player;
            proposal.members.push_back(listed);
        }
    }
    for (const Heard* heard : chosen) {
        MatchDatagram::Member listed;
        listed.nonce = heard->request.nonce;
        listed.address = heard->address;
        listed.port = heard->request.port;
        listed.player = heard->request.player;
        proposal.members.push_back(listed);
    }
    std::sort(proposal.members.begin(), proposal.members.end(),
              [](const auto& a, const auto& b) { return a.player.playerId < b.player.playerId; });
    std::vector<uint8_t> datagram = MatchDatagram::encode(proposal);
    // Nothing has been changed up to here, so after a failed encode the request stays pending and
    // a later exec() tries again.
    if (datagram.empty()) return;
    // Must come before m_proposal is set, since for a new match it calls closeMatch(), which
    // clears m_proposal. It also removes entries from m_heard, so the pointers in chosen must not
    // be used after it.
    completeRequest(proposal, 0, true);
    m_proposal = std::move(datagram);
    broadcast(m_proposal);
    m_lastProposalMs = now;
}

// Takes a proposal in three cases: it answers the pending request, it comes from the inviter, or
// it adds players to the current match. Proposals without the local player are meant for others,
// and the layer's own proposal, heard back, ends at the proposer == self test.
void ProtoGameCenter::handleProposalDatagram(const MatchDatagram::ProposalInfo& proposal, uint32_t address) {
    const MatchDatagram::Member* self = nullptr;
    const MatchDatagram::Member* proposer = nullptr;
    for (const auto& member : proposal.members) {
        if (member.player.playerId == m_localPlayer.playerId) self = &member;
        if (member.address == 0) proposer = &member;
    }
    if (!self || !proposer || proposer == self) return;

    // Named with the request being announced: the request is answered by this match.
    if (m_pendingInvitation && !m_invitationHasBeenCanceled && self->nonce == m_requestNonce &&
        proposal.group == m_announced.group &&
        (!m_requestExtendsMatch || !m_match || m_match->id == proposal.matchId)) {
        // The nonce and the group show that the proposer heard this very request. A request made
        // to extend a running match accepts only that match, so the player is not pulled out of it
        // into another.
        completeRequest(proposal, address, true);
        return;
    }
    // The match of an invitation this layer answered.
    if (m_inviteAnswer.active && !m_match && !m_pendingInvitation && self->nonce == m_inviteAnswer.nonce &&
        proposal.group == m_inviteAnswer.group && proposer->player.playerId == m_inviteAnswer.inviterId) {
        m_inviteAnswer.active = false;
        m_isHost = false;
        matchLog("Match created from Invite :");
        // There is no request of the player's own to complete here, hence false.
        completeRequest(proposal, address, false);
        // Makes getServer() name the inviter instead of the lowest id.
        m_serverId = proposer->player.playerId;
        return;
    }
    // A member of this match adding players to it: take the new members.
    if (m_match && m_match->id == proposal.matchId && memberById(proposer->player.playerId)) {
        // Proposals are repeated, so this is reached again with members already known;
        // completeRequest passes over them.
        completeRequest(proposal, address, false);
    }
}

// Turns a proposal into the member list, on the proposer's side with sourceAddress 0 and on the
// others with the address of the datagram. If answersRequest is set, it also ends the pending
// request.
void ProtoGameCenter::completeRequest(const MatchDatagram::ProposalInfo& proposal, uint32_t sourceAddress,
                                      bool answersRequest) {
    // With the same id the match and its connections are kept and only new members are added. Any
    // other id closes the current match first.
    const bool adding = m_match && m_match->id == proposal.matchId;
    if (!adding) {
        closeMatch();
        m_match = std::make_unique<Match>();
        m_match->id = proposal.matchId;
        m_match->group = proposal.group;
    }
    for (const auto& listed : proposal.members) {
        // Known members keep their peer and their connected state, which makes a repeated proposal
        // harmless.
        if (memberById(listed.player.playerId)) continue;
        Member member;
        member.player = listed.player;
        member.nonce = listed.nonce;
        member.port = listed.port;
        member.local = listed.player.playerId == m_localPlayer.playerId;
        member.address = listed.address;
        // Loopback addresses are as the proposer saw them: such a member runs on the proposer's
        // machine, and from another machine it is reached at the address the proposal came from.
        // If the proposal itself arrived over loopback, all is on one machine and the address
        // stays.
        if (sourceAddress != 0 && (member.address == 0 || (isLoopback(member.address) && !isLoopback(sourceAddress))))
            member.address = sourceAddress;
        m_match->members.push_back(member);
    }
    m_heard.erase(std::remove_if(m_heard.begin(), m_heard.end(),
                                 [&](const Heard& heard) { return memberById(heard.request.player.playerId) != nullptr; }),
                  m_heard.end());
    matchLog(adding ? "Players added to match" : "Match created:");
    logPlayers();
    if (!answersRequest) return;
    // Starts the 15 seconds that exec() allows the members to connect. The request is copied
    // before it is cleared, so that it can be made again if some of them do not.
    m_matchRequestValidatedTime = nowMs();
    m_currentAutoMatchRequestToValidate = m_currentAutoMatchRequest;
    m_currentAutoMatchRequest.m_nbPlayers = -1;
    m_pendingInvitation = false;
    m_candidateKey.clear();
}

// Match connections ------------------------------------------------------------------------------------

void ProtoGameCenter::dialMembers() {
    if (!m_match || !m_host) return;
    const int64_t now = nowMs();
    for (Member& member : m_match->members) {
        if (member.local || member.connected || member.peer) continue;
        // Of each pair just one side dials, the one with the lower id: "A" dials "B", and "B"
        // waits for the connection in handleConnect. Otherwise the two would open two connections
        // to each other.
        if (!(m_localPlayer.playerId < member.player.playerId)) continue;
        if (member.dialedMs != 0 && now - member.dialedMs < kRedialMs) continue;
        ENetAddress address{};
        address.host = member.address;
        address.port = member.port;
        // The peer is stored before the connection stands. That marks the dial as running and lets
        // handleConnect recognize it. If the dial fails, handleDisconnect clears the peer and it
        // is dialed again later.
        member.peer = enet_host_connect(m_host, &address, kChannels, 0);
        member.dialedMs = now;
        if (member.peer)
            enet_peer_timeout(member.peer, 0, m_settings.peerTimeoutMinimumMs, m_settings.peerTimeoutMaximumMs);
    }
}

// Closes connections that took a place but did not say in time which member they are. The
// immediate disconnect raises no event, so the entry has to be erased here.
void ProtoGameCenter::closeUnidentified() {
    const int64_t now = nowMs();
    for (auto it = m_unidentified.begin(); it != m_unidentified.end();) {
        if (now - it->second > m_settings.helloTimeoutMs) {
            matchLog("ProtoGameCenter: a match connection said no hello; closed");
            enet_peer_disconnect_now(it->first, 0);
            it = m_unidentified.erase(it);
        } else {
            ++it;
        }
    }
}

// Counts the traffic of the whole match host across all matches since it was opened. Discovery
// datagrams use the other socket and are not included.
uint64_t ProtoGameCenter::getMatchBytesSent() const { return m_host ? m_host->totalSentData : 0; }

uint64_t ProtoGameCenter::getMatchBytesReceived() const { return m_host ? m_host->totalReceivedData : 0; }

void ProtoGameCenter::serviceHost() {
    if (!m_host) return;
    ENetEvent event;
    // A timeout of 0 makes this return at once when nothing has arrived; the loop empties what is
    // there, and an error ends it as well.
    while (enet_host_service(m_host, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: handleConnect(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
            handleReceive(event);
            // A received packet belongs to the receiver. It is gone after this line, so
            // handleReceive must copy what is needed later.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT: handleDisconnect(event.peer); break;
        default: break;
        }
    }
}

// Called on both sides of a connection: for members this layer dialed, whose peer is already
// stored, and for connections from others, who are unknown until their hello.
void ProtoGameCenter::handleConnect(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, m_settings.peerTimeoutMinimumMs, m_settings.peerTimeoutMaximumMs);
    if (memberOfPeer(peer)) {
        // A member this layer dialed: say who we are; it answers with its own hello.
        sendHello(peer);
        return;
    }
    // A connection from elsewhere: only while a match waits for members, and no more than it has room for.
    size_t open = m_unidentified.size();
    if (m_match)
        for (const Member& member : m_match->members)
            if (!member.local && member.peer) ++open;
    // One place per member other than the local one. Dials under way and unidentified connections
    // count as taken: with four members there are three places, and with two members connected and
    // one connection waiting for its hello the next one is refused.
    const size_t room = m_match ? m_match->members.size() - 1 : 0;
    if (!m_match || open >= room) {
        matchLog("ProtoGameCenter: a match connection beyond the match refused");
        enet_peer_disconnect_now(peer, 0);
        return;
    }
    // The time starts the limit that closeUnidentified() applies.
    m_unidentified[peer] = nowMs();
}

// Passes on the data of connected members and treats everything else as the hello exchange. The
// dialing side speaks first, the other side checks the name and answers, and the answer makes the
// dialing side connected too.
void ProtoGameCenter::handleReceive(const ENetEvent& event) {
    ENetPeer* peer = event.peer;
    const uint8_t* bytes = event.packet->data;
    const size_t size = event.packet->dataLength;
    Member* member = memberOfPeer(peer);
    if (size > kMaxPacketSize) {
        enet_peer_disconnect(peer, 0);
        return;
    }
    if (member && member->connected) {
        const MatchPlayer sender = member->player;
        if (m_logReceiveMessage) {
            ProtoMessage header;
            const int sequence = ProtoMessage::read(bytes, size, header) ? header.sequence : -1;
            matchLog("Receive message %4d from player %s for recipient %s at %lld", sequence, sender.alias.c_str(), "<NONE>",
                     static_cast<long long>(wallClockMs()));
        }
        // With a listener the packet goes to it as a copy, since the report runs after the packet
        // is destroyed. Without one the layer answers pings and notes texts itself.
        if (m_listener) {
            std::vector<uint8_t> copy(bytes, bytes + size);
            report([copy = std::move(copy), sender](GameCenterListener& listener) {
                listener.receivePacket(static_cast<uint32_t>(copy.size()), copy.data(), sender);
            });
        } else {
            receiveTestMessage(bytes, size, sender);
        }
        return;
    }
    // Before its hello a connection may only say hello, on the reliable channel; unreliable data
    // that overtook the hello is dropped.
    if (event.channelID != 0) return;
    MatchDatagram::HelloInfo hello;
    // The match id must agree too, so that a hello meant for an earlier match names nobody in this
    // one.
    const bool valid = m_match && MatchDatagram::peekKind(bytes, size) == MatchDatagram::Hello &&
                       MatchDatagram::decode(bytes, size, hello) && hello.matchId == m_match->id;
    Member* named = valid ? memberById(hello.playerId) : nullptr;
    if (member) {
        // The answer of a member this layer dialed.
        if (named != member) {
            matchLog("ProtoGameCenter: a dialed member answered with another name; closed");
            enet_peer_disconnect(peer, 0);
            // Frees the member for another dial. The disconnect event that follows finds no member
            // for this peer and changes nothing.
            member->peer = nullptr;
            return;
        }
        member->connected = true;
        return;
    }
    // Neither a member nor waiting for a hello, for example a peer already given up whose data was
    // still on its way.
    if (m_unidentified.erase(peer) == 0) {
        enet_peer_disconnect_now(peer, 0);
        return;
    }
    if (named && named->connected) {
        matchLog("ProtoGameCenter: a match connection claiming a connected member's id refused");
        enet_peer_disconnect(peer, 0);
        return;
    }
    // ENet dials from the same socket it listens on, so the connection must come from the port
    // that the member announced and the proposal listed.
    if (!named || named->local || named->port != peer->address.port) {
        matchLog("ProtoGameCenter: a match connection that names no member of the match closed");
        enet_peer_disconnect(peer, 0);
        return;
    }
    // An older peer of this member that never got as far as a hello gives way to the new one. The
    // immediate disconnect raises no event, so it cannot affect the member afterwards.
    if (named->peer) enet_peer_disconnect_now(named->peer, 0);
    named->peer = peer;
    named->connected = true;
    // The answer that the dialing side waits for before it counts this player as connected.
    sendHello(peer);
}

// Needs an existing match, which both callers have made sure of by finding a member first. Being
// reliable and on channel 0, the hello arrives ahead of any reliable data sent after it.
void ProtoGameCenter::sendHello(ENetPeer* peer) {
    const std::vector<uint8_t> bytes = MatchDatagram::encode(MatchDatagram::HelloInfo{m_match->id, m_localPlayer.playerId});
    ENetPacket* packet = bytes.empty() ? nullptr : enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

// A connected member leaves the match when its connection ends. One that was still being dialed
// stays in the list, so that dialMembers() can try again.
void ProtoGameCenter::handleDisconnect(ENetPeer* peer) {
    m_unidentified.erase(peer);
    Member* member = memberOfPeer(peer);
    if (!member) return;
    if (member->connected) {
        matchLog("The player %s connection state change to 'Disconnected'", member->player.alias.c_str());
        // The loss is reported only if the arrival was, so the listener never hears of a player
        // leaving whom it did not see come. The member pointer is void after this call.
        dropMember(member->player.playerId, member->reported);
        logPlayers();
        return;
    }
    member->peer = nullptr;
}

// Holds back the arrivals until every member is connected, then reports each new one once and the
// success after them. When players are added later, only these are reported, followed by another
// success.
void ProtoGameCenter::reportWhenFull() {
    if (!m_match || expectedPlayerCount() != 0) return;
    bool any = false;
    for (Member& member : m_match->members) {
        if (member.local || member.reported || !member.connected) continue;
        member.reported = true;
        any = true;
        matchLog("The player %s connection state change to 'Connected'", member.player.alias.c_str());
        const MatchPlayer player = member.player;
        report([player](GameCenterListener& listener) { listener.clientDidConnect(player); });
    }
    if (any) {
        logPlayers();
        report([](GameCenterListener& listener) { listener.onMatchRequestSucceed(); });
    }
}

void ProtoGameCenter::receiveTestMessage(const uint8_t* bytes, size_t size, const MatchPlayer& sender) {
    ProtoMessage header;
    if (!ProtoMessage::read(bytes, size, header)) return;
    switch (header.type) {
    case ProtoMessage::Pong: {
        int64_t pingTime = 0;
        if (!ProtoMessage::readPongTime(bytes, size, pingTime)) return;
        // Both times are cut to their lower 32 bits, and the unsigned subtraction stays right when
        // these wrap around: 0x00000005 minus 0xFFFFFFFB gives 10.
        m_lastPing = static_cast<int32_t>(static_cast<uint32_t>(wallClockMs()) - static_cast<uint32_t>(pingTime));
        m_lastPings[sender.alias] = m_lastPing;
        matchLog("\t\tPong: %d", m_lastPing);
        break;
    }
    case ProtoMessage::Ping:
        matchLog("\t\tPing");
        sendMessagePongWithPingTime(header.timeMs, sender.playerId);
        break;
    case ProtoMessage::Text:
        m_lastMessageText = ProtoMessage::readText(bytes, size);
        m_lastMessageTimeMs = wallClockMs();
        m_lastMessageSender = sender;
        m_hasLastMessage = true;
        matchLog("\t\tMessageText: %s", m_lastMessageText.c_str());
        break;
    default: break;
    }
}

// The frame ----------------------------------------------------------------------------------------------

void ProtoGameCenter::exec() {
    pollDiscovery();
    if (!m_held.empty()) sendHeld();
    serviceHost();
    if (m_cancelCompletionDue) completeCancelledRequest();

    const int64_t now = nowMs();
    if (m_pendingInvitation) {
        // A limit for a stop that still waits behind a pending request: after two seconds the
        // match is closed all the same. In the same way a cancelled request is given up after four
        // seconds.
        if (m_matchToStop && now > m_matchToStopTime + 2000) {
            m_matchToStop = false;
            applyStopMatch();
        } else if (m_invitationHasBeenCanceled && now > m_cancelInvitationTime + 4000) {
            m_pendingInvitation = false;
            m_invitationHasBeenCanceled = false;
            m_cancelCompletionDue = false;
        } else if (m_currentAutoMatchRequest.m_nbPlayers > 0 && now > m_pendingInvitationTime + 20000) {
            // Reached by an auto match request that has been pending for 20 seconds, known by its
            // positive m_nbPlayers. It is made anew, or gives way if another request is already
            // queued.
            if (m_requestQueue.empty())
                retryCurrentMatchRequest();
            else
                cancelPendingInvitation(true, false);
        }
    } else {
        // A stop goes before queued invitations, and these go before queued requests. One of them
        // is handled per exec(), as starting a request makes the layer busy again.
        if (m_matchToStop) {
            applyStopMatch();
        } else if (!m_invitationQueue.empty()) {
            const std::vector<std::string> players = m_invitationQueue;
            m_invitationQueue.clear();
            handleInvitationWithPlayers(players);
        } else if (!m_requestQueue.empty()) {
            const AutoMatchRequest request = m_requestQueue.front();
            m_requestQueue.erase(m_requestQueue.begin());
            handleAutoMatch(request.m_nbPlayers, request.m_groupId, request.m_playerAttributes);
        }
    }

    if (m_match) {
        if (expectedPlayerCount() == 0) {
            // Zero means that no validation is running. Once all have connected, a later loss does
            // not set off the timeout.
            m_matchRequestValidatedTime = 0;
        } else if (m_matchRequestValidatedTime > 0 && now > m_matchRequestValidatedTime + 15000) {
            report([](GameCenterListener& listener) { listener.OnPlayersValidationError(true); });
            m_matchRequestValidatedTime = 0;
            // The members that never came are given up.
            std::vector<std::string> missing;
            // The ids are collected first because dropMember() erases from the list this loop runs
            // over.
            for (const Member& member : m_match->members)
                if (!member.local && !member.connected) missing.push_back(member.player.playerId);
            for (const std::string& id : missing) {
                if (Member* member = memberById(id); member && member->peer) enet_peer_disconnect_now(member->peer, 0);
                // These members were never reported as connected, so their removal is not reported
                // either.
                dropMember(id, false);
            }
            // It still lists the players who were just given up, so it must not be sent again.
            m_proposal.clear();
            // If nobody else is left, the match is closed and the retry looks for a new one.
            // Otherwise the retry extends the match with those who are there.
            if (matchPlayers().empty()) applyStopMatch();
            retryCurrentMatchRequestWith(m_currentAutoMatchRequestToValidate);
        }
    }

    if (m_pendingInvitation && !m_invitationHasBeenCanceled) {
        if (now - m_lastAnnounceMs >= m_settings.announcePeriodMs) {
            m_lastAnnounceMs = now;
            announce();
        }
        // Runs every frame and not just when announcing, since partners can appear and the settle
        // time can end between two announcements.
        tryPropose();
    }
    // Broadcasts can get lost, so the proposal is repeated until every member has connected.
    if (m_match && !m_proposal.empty() && expectedPlayerCount() > 0 && now - m_lastProposalMs >= m_settings.announcePeriodMs) {
        m_lastProposalMs = now;
        broadcast(m_proposal);
    }
    if (m_inviteAnswer.active) announceInviteAnswer();
    // Comes after tryPropose(), so that the members of a match made in this frame are dialed in
    // the same frame.
    dialMembers();
    closeUnidentified();
    reportWhenFull();
    // Sends the dials and hellos queued above now instead of leaving them for the next frame.
    if (m_host) enet_host_flush(m_host);
    expireHeard();
    // Has to stay last: a listener may call stopMatch() or sendData() from here, which can change
    // the match, and nothing above may still be holding on to members or peers.
    flushReports();
}

} // namespace Kesto
