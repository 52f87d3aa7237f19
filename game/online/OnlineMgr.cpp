/*
 * Keeps the table of the other players and moves game events between this device and its peers
 * through a transport it does not own. Outgoing events go straight to the transport. Incoming
 * records are first drained into a queue, with their shape and origin checked, and then dispatched
 * in arrival order, where a host relays them before handling them. The table is a vector sorted by
 * key, so lookup, insertion and removal share one binary search.
 */
#include "game/online/OnlineMgr.h"

#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "game/online/ComMgr.h"
#include "game/online/OnlineDeviceAnswers.h"
#include "game/online/OnlineSetupServices.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventPacket.h"
#include "game/world/EventPayloads.h"

#include <algorithm>
#include <cstring>

namespace {

// The text of a fixed field: up to its first zero, at most size bytes.
size_t boundedLength(const char* text, size_t size) { return strnlen(text, size); }

} // namespace

OnlinePlayerInfo OnlinePlayerInfo::fromConnection(const PlayerConnection& connection) {
    OnlinePlayerInfo info;
    // The connection's name field may be full without a terminator: 126 characters are kept.
    const size_t n = std::min<size_t>(boundedLength(connection.alias, sizeof(connection.alias)), 126);
    std::memcpy(info.name, connection.alias, n);
    // With n at most 126 the terminator stays inside the 128-byte field.
    info.name[n] = 0;
    info.onlineIndex = connection.slot;
    info.state = 0;
    // The bound comes from the costume's elements, so the connection must carry at least that many
    // entries.
    for (size_t i = 0; i < info.costume.elements.size(); ++i) {
        const char* name = connection.costume[i].name;
        info.costume.elements[i].name.assign(name, boundedLength(name, sizeof(connection.costume[i].name)));
    }
    // The ranking travels as its two 32-bit halves, material first; it is checked like any ranking
    // from outside.
    info.ranking = LeagueRanking::fromPlayerValue(connection.playerValue, "a peer's player record");
    return info;
}

// Construction has process-wide effects: the new manager becomes the process link and the device
// answers are installed.
OnlineMgr::OnlineMgr(uint16_t localIndex) : m_localIndex(localIndex) {
    EventLink::setProcessLink(this);
    OnlineDevice::install(&onlineDeviceAnswers());
}

OnlineMgr::~OnlineMgr() = default;

void OnlineMgr::closeSession() {
    // Set even when nothing is connected, so wasClosed tells that closing was asked for, not that
    // a connection was ended.
    m_closed = true;
    if (m_transport && m_transport->isConnected()) m_transport->disconnect();
}

void OnlineMgr::showDebugWindow() {
    if (m_transport) m_transport->showDebugWindow();
}

bool OnlineMgr::isHost() const { return m_transport ? m_transport->isHost() : m_host; }

bool OnlineMgr::isSentByHost(int32_t senderSlot) const {
    if (!m_transport || m_transport->getHostSlot() == ComMgr::kNoSlot) return true;
    return static_cast<uint16_t>(senderSlot) == m_transport->getHostSlot();
}

bool OnlineMgr::isOwnSlot(int32_t slot) const { return m_transport && slot == static_cast<int32_t>(m_transport->getLocalSlot()); }

void OnlineMgr::leaveAsClient() {
    if (m_transport && !m_transport->isHost()) m_transport->disconnect();
}

void OnlineMgr::setPlayerState(uint16_t index, int16_t state) {
    if (OnlinePlayerInfo* player = findPlayer(index)) player->state = state;
}

void OnlineMgr::resetPlayerStates() {
    for (PlayerRecord& player : m_players) player.info.state = 0;
}

EventMgr* OnlineMgr::getEventMgr() const { return m_eventMgr ? m_eventMgr : EventMgr::getInstance(); }

void OnlineMgr::sendEvent(uint16_t typeId, const void* payload, uint32_t length) {
    const EventDescriptor* type = EventDescriptorTable::get().find(typeId);
    if (!type || !EventDescriptor::isSent(type->routing) || !m_transport) return;
    // The last argument asks for unreliable sending, hence the test for 0.
    m_transport->send(typeId, payload, length, type->reliable == 0);
}

void OnlineMgr::manageReceivedData() {
    KESTO_PROFILE_SCOPE("OnlineMgr::manageReceivedData");
    ++m_receiveCalls;
    const EventDescriptorTable& table = EventDescriptorTable::get();
    // Host role and host slot are read once, so all records drained in this call are judged
    // against the same values.
    const bool host = isHost();
    const uint16_t hostSlot = m_transport ? m_transport->getHostSlot() : ComMgr::kNoSlot;

    ReceivedRecordInfo info;
    // Peeking leaves the record at the head. Each path through the loop must remove it, by
    // discarding or popping, or the same record would be met again.
    while (m_transport && m_transport->peekReceived(info)) {
        if (info.typeId >= table.count()) {
            // The head record goes, so that the next frame reads on past it.
            Kesto::logMessage("[online] warning: received event type %u is unknown; record discarded\n", info.typeId);
            m_transport->discardPendingData();
            ++m_refusedRecords;
            // An unknown type ends the draining for this call, but the records queued before it
            // are still dispatched below.
            break;
        }
        // The announced length is judged before anything is copied, against the 512 bytes the
        // buffer holds.
        RecordVerdict verdict = checkRecordShape(info.typeId, info.length, kReceiveBufferBytes);
        if (verdict != RecordVerdict::Accept) {
            Kesto::logMessage("[online] event record of type %u, %u bytes, from slot %d dropped: %s\n", info.typeId,
                              info.length, info.fromSlot, describeVerdict(verdict));
            m_transport->discardPendingData();
            ++m_refusedRecords;
            continue;
        }
        // Clearing the whole buffer supplies the zeros that pad a short record and keeps bytes of
        // the previous record out of it.
        std::memset(m_receiveBuffer, 0, sizeof(m_receiveBuffer));
        const uint32_t read = m_transport->popReceived(m_receiveBuffer, kReceiveBufferBytes);
        // The origin check needs the payload, so it can run only after the copy. A read that
        // differs from the announced length is refused without it.
        verdict = read == info.length ? checkRecordOrigin(info.typeId, m_receiveBuffer, info.fromSlot, host,
                                                          static_cast<int16_t>(hostSlot))
                                      : RecordVerdict::BadLength;
        if (verdict != RecordVerdict::Accept) {
            Kesto::logMessage("[online] event record of type %u from slot %d dropped: %s\n", info.typeId, info.fromSlot,
                              describeVerdict(verdict));
            ++m_refusedRecords;
            continue;
        }
        // A record of the posted length is kept with zeros up to the type's payload size: the
        // handlers and the relay read the whole payload.
        const uint64_t typeSize = table.find(info.typeId)->payloadSize;
        // A 20-byte record of a 32-byte type is kept as 32 bytes, the last 12 of them zero.
        // Padding stops at the buffer size, and a record longer than its type keeps its own
        // length.
        const auto kept = static_cast<uint32_t>(std::max<uint64_t>(info.length, std::min<uint64_t>(typeSize, kReceiveBufferBytes)));
        m_received.push(info.typeId, m_receiveBuffer, kept, 0);
    }

    // Handlers run only after the draining, so a record that reaches the transport meanwhile waits
    // for the next call.
    uint32_t cursor = 0;
    EventQueue::Entry entry;
    while (m_received.next(cursor, entry)) dispatchReceived(entry.typeId, entry.payload);
    m_received.clear();
}

// The order matters: the validity check comes first, so that a refused event is neither relayed
// nor handled, then the host's relay, then the local handler.
void OnlineMgr::dispatchReceived(uint16_t typeId, const uint8_t* payload) {
    const EventDescriptor* type = EventDescriptorTable::get().find(typeId);
    EventMgr* events = getEventMgr();
    if (!type || !events) return;
    if (type->checkEventIsValid && !type->checkEventIsValid(*events, payload)) {
        // The counters grow on demand: refusing type 7 while the table is empty makes 8 entries,
        // the new ones starting at 0.
        if (m_refusedEvents.size() <= typeId) m_refusedEvents.resize(size_t(typeId) + 1);
        ++m_refusedEvents[typeId];
        return;
    }
    if (isHost()) {
        // The host neither relays nor handles a ping: the transport sent it back to its poster.
        if (typeId == BaseEvent<Ping>::getTypeId()) return;
        // The relay sends the type's full payload size rather than the received length, and so
        // relies on the padding done in manageReceivedData.
        if (EventDescriptor::isSent(type->routing) && m_transport)
            m_transport->send(typeId, payload, static_cast<uint32_t>(type->payloadSize), type->reliable == 0);
    }
    if (type->onlineManageReceivedEvent) type->onlineManageReceivedEvent(this, payload);
}

void OnlineMgr::startMatch() {
    // The flag is set without a transport too, so a match played offline also counts as started.
    m_matchStarted = true;
    if (m_transport) m_transport->startMatch();
}

bool OnlineMgr::canStartMatch(bool allowFour) const {
    if (!m_transport || !m_transport->isHost()) return false;
    OnlineSetupServices& setup = OnlineSetupServices::get();
    if (!setup.isInGameSetup() || setup.isGameRunning()) return false;
    if (m_transport->getConnectionState() != 5) return false;
    // This device is not in the count, so the limits stand for four players in all with allowFour
    // and three without.
    if (m_transport->getOtherPlayerCount() > (allowFour ? 3 : 2)) return false;
    const int32_t kind = setup.getSetupKind();
    if (kind != 1 && kind != 3) return false;
    return setup.isSetupReadyToStart(kind);
}

namespace {

// Gives the first record whose key is not below the one asked for, which may be the end or a
// larger key, so callers compare the key before using it. With keys 1 and 3, asking for 2 gives
// the record of 3, the place where 2 belongs.
auto lowerBound(std::vector<OnlineMgr::PlayerRecord>& players, uint16_t key) {
    return std::lower_bound(players.begin(), players.end(), key,
                            [](const OnlineMgr::PlayerRecord& p, uint16_t k) { return p.key < k; });
}

} // namespace

void OnlineMgr::addOrUpdatePlayer(const PlayerConnection& connection) {
    const uint16_t key = connection.slot;
    auto at = lowerBound(m_players, key);
    // Inserting at the lower bound keeps the table sorted. It can move records, so the iterator is
    // taken anew and pointers from findPlayer must not be held across it.
    if (at == m_players.end() || at->key != key) at = m_players.insert(at, PlayerRecord());
    at->key = key;
    // The whole info is replaced, so a player announced again starts with state 0.
    at->info = OnlinePlayerInfo::fromConnection(connection);
}

OnlinePlayerInfo* OnlineMgr::findPlayer(uint16_t index) {
    auto at = lowerBound(m_players, index);
    return at != m_players.end() && at->key == index ? &at->info : nullptr;
}

void OnlineMgr::removePlayer(uint16_t index) {
    auto at = lowerBound(m_players, index);
    if (at != m_players.end() && at->key == index) m_players.erase(at);
}

void OnlineMgr::clearPlayers() {
    m_players.clear();
    m_matchStarted = false;
}

int32_t OnlineMgr::getFirstFreeOnlineIndex() const {
    // With 1 and 3 taken the answer is 2. Index 0 is never offered.
    for (int32_t k = 1; k <= 3; ++k) {
        const bool taken = std::any_of(m_players.begin(), m_players.end(),
                                       [k](const PlayerRecord& p) { return p.info.onlineIndex == k; });
        if (!taken) return k;
    }
    return -1;
}
