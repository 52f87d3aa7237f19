/*
 * Runs a small match over Kesto::ProtoGameCenter in which one device is host and gives out slots
 * while the others are clients. Exchanged host statuses elect the host, the host assigns slots,
 * and a client that gets one announces itself, which posts a PlayerConnection event on the
 * receivers. Outgoing game events pass through send, and incoming ones are checked in
 * receivePacket and wait in a byte ring until popReceived takes them. These paths share m_server,
 * m_hostSlot, m_mySlot and m_slots, so a change of host has to update them together. A leaving
 * host hands over before the match is stopped.
 */
#include "game/online/GameCenterComMgr.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/World.h"
#include "engine/services/LeaderBoardRecords.h"
#include "engine/services/PlayersDataMgr.h"
#include "game/online/OnlineCharacterSystem.h"
#include "game/online/OnlineMgr.h"
#include "game/online/OnlineSetupServices.h"
#include "game/playerdata/SkinCostume.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventPacket.h"
#include "game/world/EventPayloads.h"
#include "game/online/OnlineEngine.h"
#include "platform/GameCenterPlayersDataMgr.h"
#include "platform/GameKitPlayerManager.h"

#include <imgui.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <random>

using Kesto::MatchPlayer;

namespace {

// Kind, slot, 16-bit host slot and 32-bit version: 1 + 1 + 2 + 4 = 8. The sizes here must follow
// the builders below, because receivePacket refuses a fixed packet of another length.
constexpr size_t kSlotPacketBytes = 8;
// Kind, host flag, three zero bytes, then random value, id hash and version of 4 bytes each: 1 + 1
// + 3 + 12 = 17.
constexpr size_t kHostStatusBytes = 17;
// Kind, 16-bit slot, two zero bytes and the 32-bit version: 1 + 2 + 2 + 4 = 9.
constexpr size_t kNewHostBytes = 9;
constexpr size_t kRefusedBytes = 5;
// The smallest announcement, with three empty names: kind and slot (2), three 16-bit lengths (6),
// material and rank (4).
constexpr size_t kAnnouncementFixedBytes = 12;
// Names of an announcement are shorter than this (the receiver reads one byte of each length).
constexpr uint32_t kMaxNameBytes = 256;
// The league ranking announced without a save game.
constexpr uint16_t kDefaultMaterial = 1, kDefaultRank = 1;

// One block of the transport log: the rule line, an indentation, the message and the line end.
void logStep(const char* indent, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logStep(const char* indent, const char* format, ...) {
    Kesto::logMessage("_____________");
    if (indent) Kesto::logMessage("%s", indent);
    va_list args;
    va_start(args, format);
    Kesto::logMessageV(format, args);
    va_end(args);
    Kesto::logMessage("\n");
}

// Packets and ring headers are little-endian whatever the device's own order: the bytes 0x34 0x12
// read as 0x1234.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 0x80 or
// more shifted by 24 would not fit.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The largest payload of the registered event types.
uint32_t largestPayload() {
    // Walks the type ids from 0 to the table's count and skips those without a descriptor. The
    // result is capped at 0xFFFF because a ring record stores its length in 16 bits.
    const EventDescriptorTable& table = EventDescriptorTable::get();
    uint64_t largest = 0;
    for (uint32_t t = 0; t < table.count(); ++t)
        if (const EventDescriptor* type = table.find(static_cast<uint16_t>(t))) largest = std::max(largest, type->payloadSize);
    return static_cast<uint32_t>(std::min<uint64_t>(largest, 0xFFFF));
}

// Null when there is no players manager or when its bridge has no account. The callers read null
// as not underage, not restricted and not able to play online.
const Kesto::LocalPlayerAccount* localAccount() {
    Kesto::GameCenterPlayersDataMgr* players = Kesto::GameCenterPlayersDataMgr::getInstance();
    return players ? players->getBridge().getAccount() : nullptr;
}

} // namespace

// The ring and the random source are made before the layer gets its listener, so that a callback
// finds them ready.
GameCenterComMgr::GameCenterComMgr(const Kesto::MatchLayerSettings& settings, const Kesto::LocalPlayerIdentity* identity) {
    init();
    m_layer = std::make_unique<Kesto::ProtoGameCenter>(settings, nullptr, identity);
    m_layer->setListener(this);
}

// Leaves m_layer null. The methods that use the layer test for it, so without one there is no
// match, the player list is empty and sends fail.
GameCenterComMgr::GameCenterComMgr(NoLayer) { init(); }

// Detaches first, so the layer cannot call back into an object whose members are being destroyed.
GameCenterComMgr::~GameCenterComMgr() {
    if (m_layer) m_layer->setListener(nullptr);
}

void GameCenterComMgr::init() {
    // The ring's bytes start uninitialised. That does no harm because readHead lets nothing be
    // read beyond what m_fill says was written.
    m_ring = std::make_unique_for_overwrite<uint8_t[]>(kRingBytes);
    m_packet.reserve(1024);
    // A replaceable source of the random values used in the host election. The device is static,
    // so it is opened once and shared by the instances.
    m_random = [] {
        static std::random_device device;
        return static_cast<uint32_t>(device());
    };
}

// --- Match access --------------------------------------------------------------------------------

bool GameCenterComMgr::hasMatch() const { return m_layer && m_layer->hasCurrentMatch(); }

std::vector<MatchPlayer> GameCenterComMgr::matchPlayers() const { return m_layer ? m_layer->matchPlayers() : std::vector<MatchPlayer>(); }

MatchPlayer GameCenterComMgr::localPlayer() const { return m_layer ? m_layer->getLocalPlayer() : MatchPlayer(); }

// An empty toPlayerId addresses the whole match; sendTo counts its recipients on that basis.
bool GameCenterComMgr::sendPacket(const uint8_t* bytes, size_t size, bool reliable, const std::string& toPlayerId) {
    return m_layer && m_layer->sendData(bytes, size, reliable, toPlayerId);
}

// Sends one packet and adds it to the traffic count only on success. Without a match it returns
// false and logs nothing; a null errorText also keeps a failed send quiet.
bool GameCenterComMgr::sendTo(const std::vector<uint8_t>& packet, bool reliable, const std::string& toPlayerId, const char* errorText) {
    if (!hasMatch()) return false;
    const bool sent = sendPacket(packet.data(), packet.size(), reliable, toPlayerId);
    if (!sent) {
        if (errorText) logStep(nullptr, "%s", errorText);
        return false;
    }
    // A broadcast counts once for each entry of matchPlayers(): an 8-byte packet with three
    // entries adds 24 bytes.
    const size_t recipients = toPlayerId.empty() ? matchPlayers().size() : 1;
    m_bytesSent += packet.size() * recipients;
    return true;
}

// --- Rooms and session ---------------------------------------------------------------------------

void GameCenterComMgr::setRoomName(const std::string& name) {
    m_roomName = name;
    // The matchmaking requests carry this id and not the name, so devices that enter the same name
    // ask for the same room.
    m_roomId = Kesto::djb2Hash(name.c_str());
}

void GameCenterComMgr::setRoomId(uint64_t id) {
    m_roomId = id;
    char text[32];
    // The id is printed as a signed number, so an id with its top bit set gives a negative name:
    // the largest 64-bit value becomes "-1". The longest result has 20 characters and fits the
    // buffer.
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(id));
    m_roomName = text;
}

void GameCenterComMgr::setPlayerId(int64_t id) {
    ComMgr::setPlayerId(id);
    // A negative id means no room of its own: the room name and id stay as they were.
    if (id >= 0) setRoomId(static_cast<uint64_t>(id));
}

void GameCenterComMgr::setHostClient(bool host) {
    Kesto::logMessage("setHostClient: %d\n", host ? 1 : 0);
    ComMgr::setHostClient(host);
}

// Reading the state can also change it: once a slot is held it becomes 5 and stays so until
// another method resets it. The other values set here are -1 undecided, 1 this device's protocol
// is older than the host's, 2 it is newer, 3 refused, and 4 matchmaking failed or was cancelled.
int32_t GameCenterComMgr::getConnectionState() const {
    if (m_mySlot != -1) m_joinState = 5;
    return m_joinState;
}

// Compares with the local player instead of subtracting one, so the result holds whether or not
// the layer lists the local player. Without a match it is 0.
int32_t GameCenterComMgr::getOtherPlayerCount() const {
    const MatchPlayer me = localPlayer();
    const std::vector<MatchPlayer> players = matchPlayers();
    return static_cast<int32_t>(std::count_if(players.begin(), players.end(), [&](const MatchPlayer& p) { return !(p == me); }));
}

// Starts a session as a client with no known host slot and an empty ring. It does not touch the
// slot table or look for a match; joinRoom does that.
void GameCenterComMgr::connect() {
    logStep(nullptr, "connect");
    m_connected = true;
    m_joinState = -1;
    setHostClient(false);
    m_hostSlot = kNoSlot;
    m_localName = localPlayer().alias;
    clearSession();
}

void GameCenterComMgr::leaveRoom() {
    // The hand-over comes first: it needs the running match to send, and the slot table and
    // m_mySlot to choose a successor. For the same reason the callers reset m_mySlot only after
    // this method.
    if (isHost()) sendNewHost();
    if (m_matchRequested) cancelPendingInvitation();
    if (m_layer) m_layer->stopMatch();
    m_slots.clear();
    std::memset(m_slotTaken, 0, sizeof(m_slotTaken));
    m_hostStatuses.clear();
    m_server = MatchPlayer();
    m_lostHostSlot = -1;
}

void GameCenterComMgr::disconnect() {
    logStep(nullptr, "disconnect");
    m_connected = false;
    m_joinState = -1;
    m_roomList.clear();
    leaveRoom();
    m_mySlot = -1;
}

void GameCenterComMgr::exitRoom() {
    Kesto::logMessage("exitRoom\n");
    m_joinState = -1;
    m_roomList.clear();
    leaveRoom();
    m_mySlot = -1;
    clearSession();
}

// Ends the match but keeps m_mySlot, the slot table and the host role, because the game goes on
// locally. No successor is named here, unlike in leaveRoom. Received records that were not yet
// read are dropped with the session.
void GameCenterComMgr::disconnectFromGameCenterButStayInGame() {
    Kesto::logMessage("disconnectFromGameCenterButStayInGame\n");
    m_connected = false;
    m_joinState = -1;
    m_roomList.clear();
    if (m_matchRequested) cancelPendingInvitation();
    if (m_layer) m_layer->stopMatch();
    clearSession();
}

// Forgets the previous room, then follows the role set beforehand. A host needs no election: it
// names itself server and takes a slot at once. A client asks for a match and waits for a slot
// packet or a refusal.
void GameCenterComMgr::joinRoom() {
    Kesto::logMessage("joinRoom\n");
    m_joinState = -1;
    m_mySlot = -1;
    m_slots.clear();
    std::memset(m_slotTaken, 0, sizeof(m_slotTaken));
    m_hostStatuses.clear();
    m_lostHostSlot = -1;
    if (isHost()) {
        logStep("\t\t", "I'm Host");
        setServer(localPlayer());
        // The table has just been cleared, so the host gets slot 0. The host slot is set after
        // this call, since the call is what assigns the local slot.
        allocateNewSlot(localPlayer());
        setHostSlot(getLocalSlot());
    } else {
        logStep("\t\t", "I'm Client");
        setServer(MatchPlayer());
        if (m_layer) m_layer->sendAutoMatch(4, m_roomId, kClientAttributes);
    }
}

bool GameCenterComMgr::isUnderage() const {
    const Kesto::LocalPlayerAccount* account = localAccount();
    return account && account->underage;
}

bool GameCenterComMgr::isMultiplayerGamingRestricted() const {
    const Kesto::LocalPlayerAccount* account = localAccount();
    return account && account->restricted;
}

// Needs both sources to agree: the players manager must report a connected local player and the
// bridge an authenticated, unrestricted account. A missing manager, player or account gives false.
bool GameCenterComMgr::canPlayOnline() const {
    Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton();
    const Kesto::Player* local = players ? players->getLocalPlayer() : nullptr;
    const Kesto::LocalPlayerAccount* account = localAccount();
    return local && local->connected && account && account->authenticated && !account->restricted;
}

void GameCenterComMgr::startMatch() {
    if (m_matchRequested) cancelPendingInvitation();
    if (m_layer) m_layer->startMatch();
}

void GameCenterComMgr::requestAddPlayers(int32_t count) {
    Kesto::logMessage("requestAddPlayers (host = %d)\n", isHost() ? 1 : 0);
    // The layer is asked for the size of the whole match, not for the number of newcomers: two
    // more players with one other already present make 2 + 1 + 1 = 4.
    if (m_layer) m_layer->sendAutoMatch(count + getOtherPlayerCount() + 1, m_roomId, kHostStatusAttributes);
    m_matchRequested = true;
}

void GameCenterComMgr::sendAutoMatch(int32_t players) {
    if (m_layer) m_layer->sendAutoMatch(players, m_roomId, kHostStatusAttributes);
    m_matchRequested = true;
}

void GameCenterComMgr::cancelPendingInvitation() {
    if (m_layer) m_layer->cancelPendingInvitation();
}

bool GameCenterComMgr::hasPendingInvitation() const { return m_layer && m_layer->isPendingInvitation(); }

// Empties the ring, so game events that were received but not popped are lost.
void GameCenterComMgr::clearSession() {
    resetRingAt(0);
    m_statusText.clear();
}

void GameCenterComMgr::exec() {
    if (m_layer) m_layer->exec();
}

void GameCenterComMgr::showDebugWindow() {
    // ImGui calls need a current context, so a build or moment without one leaves here. End must
    // follow Begin whatever Begin returns.
    if (!ImGui::GetCurrentContext()) return;
    ImGui::Begin("Debug Com");
    ImGui::End();
}

// --- Matchmaking results -------------------------------------------------------------------------

void GameCenterComMgr::notifyListeners(void (ComMgrListener::*call)()) {
    // The loop walks m_listeners itself, not a copy, so a callback that registers or removes a
    // listener would change the list in the middle of the walk.
    for (ComMgrListener* listener : m_listeners) (listener->*call)();
}

void GameCenterComMgr::onMatchRequestFailed() {
    Kesto::logMessage("onMatchRequestFailed\n");
    m_matchRequested = false;
    // Once joined, the failure concerns a request for more players and goes to the listeners.
    // Before that it means the join itself failed, which the caller learns by polling
    // getConnectionState.
    if (isJoined()) notifyListeners(&ComMgrListener::onMatchRequestFailed);
    else m_joinState = 4;
}

void GameCenterComMgr::onMatchRequestCanceled() {
    Kesto::logMessage("onMatchRequestCanceled\n");
    m_matchRequested = false;
    if (isJoined()) notifyListeners(&ComMgrListener::onMatchRequestCanceled);
    else m_joinState = 4;
}

void GameCenterComMgr::onMatchRequestSucceed() {
    Kesto::logMessage("onMatchRequestSucceed\n");
    m_matchRequested = false;
    // With a known host this was a request for more players and no election is needed. Otherwise
    // the device sends its status, and the election waits until the statuses of the others are in.
    if (isServerKnown()) {
        notifyListeners(&ComMgrListener::onMatchRequestSucceed);
        return;
    }
    Kesto::logMessage("Host is Unknown\n");
    setServer(MatchPlayer());
    sendHostStatus();
    // The other devices' statuses may all have come before this one was made.
    electHost();
}

void GameCenterComMgr::OnPlayersValidationError(bool keepRequest) {
    Kesto::logMessage("! OnPlayersValidationError !\n");
    if (!keepRequest) m_matchRequested = false;
}

// --- Slots ---------------------------------------------------------------------------------------

void GameCenterComMgr::setServer(const MatchPlayer& player) { m_server = player; }

// An empty id is never local, so a free slot does not count as this device. While the layer has no
// id yet, the cached one stays empty and is asked again on the next call.
bool GameCenterComMgr::isLocal(const MatchPlayer& player) const {
    // The match layer's local player never changes: its id is asked once.
    if (m_localId.empty()) m_localId = localPlayer().playerId;
    return !player.playerId.empty() && player.playerId == m_localId;
}

bool GameCenterComMgr::isServer(const MatchPlayer& player) const { return isServerKnown() && player == m_server; }

// Returns -1 for a player without an id; otherwise such a player would match the first free slot,
// which is stored as an empty MatchPlayer.
int32_t GameCenterComMgr::slotOf(const MatchPlayer& player) const {
    if (player.playerId.empty()) return -1;
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i] == player) return static_cast<int32_t>(i);
    return -1;
}

// A slot out of range and a free slot both give an empty player, so callers need only test
// playerId.
MatchPlayer GameCenterComMgr::getSlotPlayer(int32_t slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < m_slots.size() ? m_slots[static_cast<size_t>(slot)] : MatchPlayer();
}

void GameCenterComMgr::growSlots(size_t count) {
    if (m_slots.size() < count) m_slots.resize(count);
}

// Empties the entry without shrinking the table, because the index is the slot number and the
// players behind it must keep theirs.
void GameCenterComMgr::freeSlot(int32_t slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return;
    m_slots[static_cast<size_t>(slot)] = MatchPlayer();
    if (slot < 8) m_slotTaken[slot] = 0;
    logStep("\t", "Remove slot %d", slot);
}

void GameCenterComMgr::logSlots() const {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].playerId.empty()) logStep("\t\t", "Slots %d = empty", static_cast<int>(i));
        else logStep("\t\t", "Slots %d = %s", static_cast<int>(i), m_slots[i].alias.c_str());
    }
}

void GameCenterComMgr::allocateSlots() {
    logStep("\t", "allocateSlots");
    // The local player goes first, since each slot packet sent to a peer also carries m_mySlot as
    // the host's slot.
    allocateNewSlot(localPlayer());
    for (const MatchPlayer& player : matchPlayers())
        if (!isLocal(player)) allocateNewSlot(player);
}

// Gives the player its present slot, else the first free one, else a new one at the end. With A in
// 0, nobody in 1 and C in 2, a newcomer gets 1. With four players seated the candidate is 4, which
// reaches kMaxSlots, and the newcomer is refused. A player already seated is sent its number
// again.
void GameCenterComMgr::allocateNewSlot(const MatchPlayer& player) {
    logStep("\t", "allocateNewSlot for %s", player.alias.c_str());
    int32_t slot = slotOf(player);
    if (slot >= 0) {
        m_slots[static_cast<size_t>(slot)] = player;
    } else {
        for (size_t i = 0; i < m_slots.size() && slot < 0; ++i)
            if (m_slots[i].playerId.empty()) slot = static_cast<int32_t>(i);
        if (slot < 0) slot = static_cast<int32_t>(m_slots.size());
        if (slot >= kMaxSlots) {
            // Four devices at most: nothing is left to give.
            std::vector<uint8_t> refused{PACKET_CONNECTION_REFUSED};
            putU32(refused, m_protocolVersion);
            sendTo(refused, true, player.playerId, "Error sending slot Number to peers");
            return;
        }
        growSlots(static_cast<size_t>(slot) + 1);
        m_slots[static_cast<size_t>(slot)] = player;
    }
    // The local player gets no packet; storing m_mySlot is enough.
    if (isLocal(player)) {
        m_mySlot = slot;
        logStep("\t", "slot => 0 because I'm the host");
        m_slotTaken[slot] = 1;
        return;
    }
    logStep("\t", "slot => %d", slot);
    sendSlotNumber(slot, player);
    m_slotTaken[slot] = 1;
    logSlots();
}

void GameCenterComMgr::sendSlotNumber(int32_t slot, const MatchPlayer& player) {
    std::vector<uint8_t> packet{PACKET_SYNCHRONISATION_JOUEUR, static_cast<uint8_t>(slot)};
    putU16(packet, static_cast<uint16_t>(m_mySlot));
    putU32(packet, m_protocolVersion);
    sendTo(packet, true, player.playerId, "Error sending slot Number to peers");
}

void GameCenterComMgr::sendOwnAnnouncement(int32_t slot) {
    const SkinCostume costume;
    // A broadcast to the match. The elements go out in the order 0, 2, 1, and receiveAnnouncement
    // swaps the last two back, so both sides must change together.
    std::vector<uint8_t> packet{PACKET_DIFFUSION_NOUVEAU_JOUEUR, static_cast<uint8_t>(slot)};
    // Arms, hat, legs: the equipped elements; a device without a save game sends the defaults.
    for (size_t part : {size_t(0), size_t(2), size_t(1)}) {
        const std::string& name = costume.elements[part].name;
        // A longer name is cut to 255 bytes; at 256 the receiver would refuse the whole
        // announcement.
        const size_t n = std::min<size_t>(name.size(), kMaxNameBytes - 1);
        putU16(packet, static_cast<uint16_t>(n));
        packet.insert(packet.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
    }
    putU16(packet, kDefaultMaterial);
    putU16(packet, kDefaultRank);
    sendTo(packet, true, std::string(), "Error sending data to peers");
}

void GameCenterComMgr::clientDidConnect(const MatchPlayer& player) {
    logStep(nullptr, "Client did connect %s", player.alias.c_str());
    if (isHost()) {
        logStep("\t\t", "I'm Host %d", m_mySlot);
        OnlineMgr* online = OnlineMgr::getInstance();
        // A newcomer gets a slot only if this object is the active communication manager and the
        // game still accepts players. In other cases it gets a refusal, so that it does not wait
        // for a slot that never comes.
        if (online && online->getComMgr() == this && online->canStartMatch(true)) {
            allocateNewSlot(player);
        } else {
            std::vector<uint8_t> refused{PACKET_CONNECTION_REFUSED};
            putU32(refused, m_protocolVersion);
            sendTo(refused, true, player.playerId, "Error sending slot Number to peers");
        }
        return;
    }
    logStep(nullptr, "I'm Client: %d", m_mySlot);
    // A client tells the newcomer who holds its slot. Without a slot yet it stays silent;
    // receiveSlot sends the announcement later.
    if (!isLocal(player) && m_mySlot != -1) sendOwnAnnouncement(m_mySlot);
}

void GameCenterComMgr::postPlayerDisconnection(int32_t slot) {
    if (EventMgr* events = EventMgr::getInstance()) events->postEvent(PlayerDisconnection::make(static_cast<uint16_t>(slot)));
}

void GameCenterComMgr::takeOverCharactersIfPlaying() {
    OnlineEngine* engine = OnlineEngine::getInstance();
    // Before the game has started there are no characters to take over. The replication system is
    // found by its type among the scheduler's systems.
    if (!engine || !engine->isGameStarted()) return;
    for (Kesto::System* system : engine->getEntityWorld().getScheduler().getSystems())
        if (auto* replication = dynamic_cast<OnlineCharacterSystem*>(system)) replication->takeOverCharacters();
}

void GameCenterComMgr::tellHostChanged() { OnlineSetupServices::get().onHostChanged(); }

void GameCenterComMgr::sendPlayerLeft(int32_t slot) {
    if (matchPlayers().empty()) return;
    std::vector<uint8_t> packet{PACKET_DIFFUSION_DECO_JOUEUR, static_cast<uint8_t>(slot)};
    sendTo(packet, true, std::string(), "Error sending data to peers");
}

void GameCenterComMgr::sendServerLeft() {
    if (matchPlayers().empty()) return;
    sendTo(std::vector<uint8_t>{PACKET_DIFFUSION_DECO_SERVER}, true, std::string(), "Error sending data to peers");
}

// Removes the player's slot and election status, and handles the loss of the host if it was the
// host. During play each remaining device goes on alone. Outside play the lowest remaining slot
// becomes host, and the others wait for its packet.
void GameCenterComMgr::clientDidDisconnect(const MatchPlayer& player) {
    if (player.playerId.empty()) return;
    logStep(nullptr, "Client did disconnect %s", player.alias.c_str());
    const int32_t slot = slotOf(player);
    if (slot >= 0) {
        // The event is posted and the peers are told before the slot is freed. After a hand-over
        // the old host's slot is already free, so its later disconnection finds -1 and posts
        // nothing twice.
        postPlayerDisconnection(slot);
        if (isHost()) sendPlayerLeft(slot);
        freeSlot(slot);
        logSlots();
    }
    m_hostStatuses.erase(player.playerId);
    if (!isServer(player) || isLocal(player)) return;
    // The host is gone without handing its role on.
    const int32_t lostSlot = slot >= 0 ? slot : (m_hostSlot == kNoSlot ? -1 : static_cast<int32_t>(m_hostSlot));
    // The server must be unknown and the lost slot recorded for receiveNewHost to accept a claim
    // from a peer that was not the host.
    m_server = MatchPlayer();
    m_lostHostSlot = lostSlot;
    if (OnlineSetupServices::get().isPlaying()) {
        becomeIndependent();
        return;
    }
    // A false result means that a lower slot should take over. If nobody else is left in the
    // match, no such claim can come, so the device goes on alone.
    if (!takeOverAsHost(lostSlot) && getOtherPlayerCount() == 0) becomeIndependent();
}

// --- Election and hand-over ----------------------------------------------------------------------

GameCenterComMgr::HostStatus GameCenterComMgr::recordOwnHostStatus(uint8_t isHost) {
    const MatchPlayer me = localPlayer();
    HostStatus status;
    status.isHost = isHost;
    // Drawn anew at each call. The stored status is also the one returned for sending, so this
    // device and its peers compare the same value in the election.
    status.random = static_cast<int32_t>(m_random());
    status.idHash = Kesto::djb2Hash(me.playerId.c_str());
    status.protocolVersion = m_protocolVersion;
    m_hostStatuses[me.playerId] = status;
    return status;
}

// Takes the role locally and marks the own status as host, which outranks the random values in
// electHost. It sends nothing; takeOverAsHost does that itself.
GameCenterComMgr::HostStatus GameCenterComMgr::claimHost() {
    const HostStatus status = recordOwnHostStatus(1);
    setHostClient(true);
    setHostSlot(getLocalSlot());
    return status;
}

void GameCenterComMgr::sendHostStatus() {
    const HostStatus status = recordOwnHostStatus(isHost() ? 1 : 0);
    logStep("\t", "Send Host Status: %d, %d, %d", status.isHost, status.random, static_cast<int32_t>(status.idHash));
    // The three zero bytes put the random value at offset 5, where receiveHostStatus reads it; the
    // hash follows at 9 and the version at 13.
    std::vector<uint8_t> packet{PACKET_HOST_STATUS, status.isHost, 0, 0, 0};
    putU32(packet, static_cast<uint32_t>(status.random));
    putU32(packet, status.idHash);
    putU32(packet, status.protocolVersion);
    sendTo(packet, true, std::string(), "Error sending data to peers");
}

// Each device runs this on its own set of statuses and sends no result, so the comparison must
// give the same answer on each of them. A host flag wins first, then the larger random value, then
// the larger id hash.
void GameCenterComMgr::electHost() {
    const std::vector<MatchPlayer> players = matchPlayers();
    // Waits until there is one status for each other player plus the own one: with two others,
    // three. It is tried again after each received status, and a host that is already known ends
    // it.
    if (isServerKnown() || m_hostStatuses.size() != static_cast<size_t>(getOtherPlayerCount() + 1)) return;
    const MatchPlayer me = localPlayer();
    const MatchPlayer* chosen = nullptr;
    const HostStatus* choice = nullptr;
    for (const auto& [id, status] : m_hostStatuses) {
        const MatchPlayer* player = nullptr;
        if (id == me.playerId) player = &me;
        for (const MatchPlayer& p : players)
            if (p.playerId == id) player = &p;
        // A status whose sender is not in the match's player list cannot win.
        if (!player) continue;
        bool take = false;
        if (status.isHost) take = true;
        else if (choice && choice->isHost) take = false;
        else if (!choice) take = true;
        else {
            // The value travels as signed but is compared as unsigned: -1 counts as 4294967295 and
            // beats 5. The hash decides only between equal values.
            const auto r = static_cast<uint32_t>(status.random), best = static_cast<uint32_t>(choice->random);
            take = r > best || (r == best && status.idHash > choice->idHash);
        }
        if (take) {
            chosen = player;
            choice = &status;
        }
    }
    if (!chosen) return;
    setServer(*chosen);
    onServerFound();
}

void GameCenterComMgr::onServerFound() {
    logStep(nullptr, "onServerFound");
    Kesto::logMessage("_____________");
    Kesto::logMessage("\t\t");
    // Only the winner acts: it seats itself and then the others, which sends them their slot
    // packets. The rest wait for receiveSlot, which gives them their slot and the host's.
    if (isLocal(m_server)) {
        Kesto::logMessage("I'm the Host");
        Kesto::logMessage("\n");
        setHostClient(true);
        allocateSlots();
        setHostSlot(getLocalSlot());
    } else {
        Kesto::logMessage("I'm not the Host");
        Kesto::logMessage("\n");
    }
}

// Names the lowest slot, other than the own one, whose player is registered in OnlineMgr. With the
// host in 0 and players in 2 and 3, slot 2 is named. If no one qualifies, the peers are told only
// that the server left.
void GameCenterComMgr::sendNewHost() {
    if (getOtherPlayerCount() == 0) return;
    OnlineMgr* online = OnlineMgr::getInstance();
    int32_t next = -1;
    for (int32_t index = 0; index < kMaxSlots && next < 0 && online; ++index) {
        if (index == static_cast<int32_t>(online->getLocalIndex()) || index == m_mySlot) continue;
        if (online->findPlayer(static_cast<uint16_t>(index))) next = index;
    }
    if (next < 0) {
        sendServerLeft();
        return;
    }
    setHostClient(false);
    logStep("\t", "Send New Host: %d", static_cast<int32_t>(Kesto::djb2Hash(getSlotPlayer(next).playerId.c_str())));
    std::vector<uint8_t> packet{PACKET_NEW_HOST};
    putU16(packet, static_cast<uint16_t>(next));
    packet.push_back(0);
    packet.push_back(0);
    putU32(packet, m_protocolVersion);
    sendTo(packet, true, std::string(), "Error sending data to peers");
}

// Gives the lowest registered slot except the lost host's, or -1. It is used both to claim the
// role and to check a claim, so devices with the same registrations reach the same answer without
// exchanging a message.
int32_t GameCenterComMgr::takeOverSlot(int32_t lostHostSlot) const {
    OnlineMgr* online = OnlineMgr::getInstance();
    if (!online) return -1;
    for (int32_t index = 0; index < kMaxSlots; ++index) {
        if (index == lostHostSlot) continue;
        if (online->findPlayer(static_cast<uint16_t>(index))) return index;
    }
    return -1;
}

bool GameCenterComMgr::takeOverAsHost(int32_t lostHostSlot) {
    const int32_t lowest = takeOverSlot(lostHostSlot);
    // With host 0 lost and players in 1, 2 and 3, the lowest is 1: device 1 goes on, while devices
    // 2 and 3 return false and wait for its packet.
    if (lowest >= 0 && m_mySlot > lowest) return false;
    // The role is taken before the characters are and before the setup services are told, so both
    // run with this device already as host.
    const HostStatus status = claimHost();
    setServer(localPlayer());
    m_lostHostSlot = -1;
    takeOverCharactersIfPlaying();
    tellHostChanged();
    logStep("\t", "Send New Host: %d", static_cast<int32_t>(status.idHash));
    std::vector<uint8_t> packet{PACKET_NEW_HOST};
    putU16(packet, static_cast<uint16_t>(m_mySlot));
    packet.push_back(0);
    packet.push_back(0);
    putU32(packet, m_protocolVersion);
    sendTo(packet, true, std::string(), "Error sending data to peers");
    return true;
}

// Turns the running match into a solo game. The other players are reported gone while their slots
// are still known, then the match is stopped, and the characters are taken over last.
void GameCenterComMgr::becomeIndependent() {
    claimHost();
    for (int32_t slot = 0; slot < kMaxSlots; ++slot) {
        if (slot == m_mySlot || getSlotPlayer(slot).playerId.empty()) continue;
        postPlayerDisconnection(slot);
        freeSlot(slot);
    }
    m_lostHostSlot = -1;
    disconnectFromGameCenterButStayInGame();
    OnlineSetupServices::get().switchToEmergencySolo();
    takeOverCharactersIfPlaying();
    tellHostChanged();
    logStep("\t", "Becoming independant");
}

// --- Received packets ----------------------------------------------------------------------------

void GameCenterComMgr::refuse(const MatchPlayer& from, const char* why, uint32_t size, uint8_t kind) {
    ++m_refusedPackets;
    Kesto::logMessage("[online] packet of kind %u, %u bytes, from %s dropped: %s\n", kind, size, from.alias.c_str(), why);
}

// The single entry for peer data: it checks size, slot range and the sender's right to send each
// kind, so most handlers read their fixed offsets without testing again. Game events and
// announcements vary in length and check themselves. A refused packet changes only the counters.
void GameCenterComMgr::receivePacket(uint32_t size, const uint8_t* bytes, const MatchPlayer& sender) {
    m_bytesReceived += size;
    if (size == 0 || !bytes) {
        refuse(sender, "empty", size, 0xFF);
        return;
    }
    const uint8_t kind = bytes[0];
    // The checks below compare the sender with the host and the slot holders, which needs an id
    // and a sender other than this device.
    if (sender.playerId.empty() || isLocal(sender)) {
        refuse(sender, "not from a peer of the match", size, kind);
        return;
    }
    switch (kind) {
    case PACKET_SYNCHRONISATION_JOUEUR:
        if (size != kSlotPacketBytes) return refuse(sender, "wrong size", size, kind);
        if (bytes[1] >= kMaxSlots || readU16(bytes + 2) >= kMaxSlots) return refuse(sender, "slot above 3", size, kind);
        if (bytes[1] == readU16(bytes + 2)) return refuse(sender, "the host's own slot given", size, kind);
        // Until a host is known, the first valid slot packet is accepted from any peer, and
        // receiveSlot makes its sender the host.
        if (isServerKnown() && !isServer(sender)) return refuse(sender, "a slot from a peer that is not the host", size, kind);
        return receiveSlot(bytes, size, sender);
    case PACKET_GAME_EVENT:
        return receiveGameEvent(bytes, size, sender);
    case PACKET_DIFFUSION_NOUVEAU_JOUEUR:
        return receiveAnnouncement(bytes, size, sender);
    case PACKET_DIFFUSION_DECO_JOUEUR:
        if (size != 2) return refuse(sender, "wrong size", size, kind);
        if (bytes[1] >= kMaxSlots) return refuse(sender, "slot above 3", size, kind);
        if (!isServer(sender)) return refuse(sender, "a departure from a peer that is not the host", size, kind);
        return receivePlayerLeft(bytes, size, sender);
    case PACKET_DIFFUSION_DECO_SERVER:
        if (size != 1) return refuse(sender, "wrong size", size, kind);
        if (!isServer(sender)) return refuse(sender, "a server departure from a peer that is not the host", size, kind);
        return receiveServerLeft(sender);
    case PACKET_HOST_STATUS:
        if (size != kHostStatusBytes) return refuse(sender, "wrong size", size, kind);
        return receiveHostStatus(bytes, sender);
    case PACKET_NEW_HOST:
        if (size != kNewHostBytes) return refuse(sender, "wrong size", size, kind);
        if (readU16(bytes + 1) >= kMaxSlots) return refuse(sender, "slot above 3", size, kind);
        return receiveNewHost(bytes, sender);
    case PACKET_CONNECTION_REFUSED:
        if (size != kRefusedBytes) return refuse(sender, "wrong size", size, kind);
        // Before a host is known the refusal comes from the host this device has not heard of yet.
        if (isServerKnown() && !isServer(sender)) return refuse(sender, "a refusal from a peer that is not the host", size, kind);
        return receiveRefused(sender);
    default:
        return refuse(sender, "unknown kind", size, kind);
    }
}

void GameCenterComMgr::receiveSlot(const uint8_t* bytes, uint32_t size, const MatchPlayer& from) {
    (void)size;
    // The sender is stored as server even when the versions differ, while m_mySlot is left alone.
    // A device that had no slot therefore reports state 1 or 2 and not 5. With local version 3 and
    // 4 in the packet, the state is 1.
    setServer(from);
    const uint32_t version = readU32(bytes + 4);
    if (m_protocolVersion < version) {
        m_joinState = 1;
        return;
    }
    if (m_protocolVersion > version) {
        m_joinState = 2;
        return;
    }
    const int32_t slot = bytes[1];
    const uint16_t senderSlot = readU16(bytes + 2);
    m_mySlot = slot;
    setHostSlot(senderSlot);
    // The dispatcher refuses a packet whose two slots are equal, so for packets that come through
    // it this makes the device a client.
    setHostClient(senderSlot == static_cast<uint16_t>(m_mySlot));
    logStep(nullptr, "Receive PACKET_SYNCHRONISATION_JOUEUR : %d", m_mySlot);
    // The local player moves to the slot given.
    const int32_t previous = slotOf(localPlayer());
    // A player holds one slot at a time: the old entry is emptied, or slotOf could go on finding
    // it.
    if (previous >= 0 && previous != slot) m_slots[static_cast<size_t>(previous)] = MatchPlayer();
    growSlots(static_cast<size_t>(m_mySlot) + 1);
    m_slots[static_cast<size_t>(m_mySlot)] = localPlayer();
    m_slotTaken[m_mySlot] = 1;
    sendOwnAnnouncement(m_mySlot);
}

void GameCenterComMgr::receiveGameEvent(const uint8_t* bytes, uint32_t size, const MatchPlayer& from) {
    // Worked out once, at the first game event, so event types registered later do not raise the
    // limit.
    static const uint32_t largest = largestPayload();
    // Kind, type and the 16-bit sender slot that opens the payload make 4 bytes, the least a game
    // event can have. The record's length is the size less the first two bytes: a 12-byte packet
    // stores 10.
    if (size < 4) return refuse(from, "a game event without its sender slot", size, bytes[0]);
    const uint32_t length = size - 2;
    if (length > largest || length > 0xFFFF) return refuse(from, "a game event longer than any payload", size, bytes[0]);
    if (!isRegisteredEventType(bytes[1])) return refuse(from, "a game event of an unknown type", size, bytes[0]);
    const uint8_t* payload = bytes + 2;
    if (isHost()) {
        const int16_t sender = static_cast<int16_t>(readU16(payload));
        const int32_t peerSlot = slotOf(from);
        // The host lets a peer speak only for its own slot, so peekReceived can later trust the
        // sender slot in the record. Clients accept events from the host alone, whoever first
        // posted them.
        if (peerSlot < 0 || sender != peerSlot) return refuse(from, "the sender slot is not the peer's", size, bytes[0]);
    } else if (!isServer(from)) {
        return refuse(from, "a game event from a peer that is not the host", size, bytes[0]);
    }
    // A full ring drops the new event and keeps those already waiting.
    if (!pushRecord(bytes[1], payload, static_cast<uint16_t>(length))) ++m_ringDrops;
}

// Parses the whole packet before changing any state, so a malformed one leaves no half-registered
// player. The slot must be free or already the sender's, and the sender may not hold another.
void GameCenterComMgr::receiveAnnouncement(const uint8_t* bytes, uint32_t size, const MatchPlayer& from) {
    const uint8_t kind = bytes[0];
    if (size < kAnnouncementFixedBytes) return refuse(from, "wrong size", size, kind);
    const int32_t slot = bytes[1];
    if (slot >= kMaxSlots) return refuse(from, "slot above 3", size, kind);
    // Three names, each a 16-bit length and its bytes, then the ranking: exactly the packet.
    std::string names[3];
    uint32_t at = 2;
    for (std::string& name : names) {
        if (at + 2 > size) return refuse(from, "names past the end", size, kind);
        const uint32_t n = readU16(bytes + at);
        at += 2;
        if (n >= kMaxNameBytes) return refuse(from, "a name of 256 bytes or more", size, kind);
        if (at + n > size) return refuse(from, "names past the end", size, kind);
        name.assign(reinterpret_cast<const char*>(bytes + at), n);
        at += n;
    }
    // The fields must fill the packet exactly. For the names "ab", "" and "c", the position goes
    // 2, 6, 8, 11, and 11 + 4 requires a size of 15.
    if (at + 4 != size) return refuse(from, "lengths that do not make the size", size, kind);
    const uint16_t material = readU16(bytes + at), rank = readU16(bytes + at + 2);
    const MatchPlayer holder = getSlotPlayer(slot);
    if (!holder.playerId.empty() && !(holder == from)) return refuse(from, "a slot another player holds", size, kind);
    const int32_t held = slotOf(from);
    if (held >= 0 && held != slot) return refuse(from, "a second slot for one player", size, kind);

    logStep(nullptr, "Receive PACKET_DIFFUSION_NOUVEAU_JOUEUR : %d", slot);
    growSlots(static_cast<size_t>(slot) + 1);
    OnlineMgr* online = OnlineMgr::getInstance();
    // A registered player only has its entry refreshed. No second connection event is posted and
    // no answer is sent, so two devices that know each other do not reply to each other endlessly.
    if (online && online->findPlayer(static_cast<uint16_t>(slot))) {
        logStep("\t", "\tPlayer %d already registered", slot);
        m_slots[static_cast<size_t>(slot)] = from;
        return;
    }
    m_slots[static_cast<size_t>(slot)] = from;
    m_slotTaken[slot] = 1;
    // The ranking is packed with the material in the low 32 bits and the rank in the high ones: 1
    // and 1 give 0x0000000100000001.
    PlayerConnection connection = PlayerConnection::make(static_cast<uint16_t>(slot), from.alias.c_str(),
                                                         static_cast<uint64_t>(material) | (static_cast<uint64_t>(rank) << 32));
    // Arms, legs, hat in the record; the packet carries arms, hat, legs.
    const std::string* parts[3] = {&names[0], &names[2], &names[1]};
    for (int32_t i = 0; i < 3; ++i) {
        SkinElementRecord& record = connection.costume[i];
        // The record's name field is fixed, so a longer name is cut to leave room for the closing
        // zero.
        const size_t n = std::min(parts[i]->size(), sizeof(record.name) - 1);
        std::memcpy(record.name, parts[i]->data(), n);
        record.name[n] = 0;
        record.partType = i;
    }
    if (EventMgr* events = EventMgr::getInstance()) events->postEvent(connection);
    // Answers a new player with the own announcement, so that it learns of this device too.
    if (m_mySlot != -1) sendOwnAnnouncement(m_mySlot);
}

void GameCenterComMgr::receivePlayerLeft(const uint8_t* bytes, uint32_t size, const MatchPlayer& from) {
    (void)size, (void)from;
    const int32_t slot = bytes[1];
    logStep(nullptr, "Receive PACKET_DIFFUSION_DECO_JOUEUR");
    postPlayerDisconnection(slot);
    // The event is posted in each case, but the entry stays if the slot is this device's own or
    // the sending host's.
    if (slot != m_mySlot && !(getSlotPlayer(slot) == from)) freeSlot(slot);
}

void GameCenterComMgr::receiveServerLeft(const MatchPlayer& from) {
    (void)from;
    logStep(nullptr, "Receive PACKET_DIFFUSION_DECO_SERVER");
    // Only the flag changes. The table and the known host stay until clientDidDisconnect reports
    // the host gone, which is where a successor is sought.
    m_connected = false;
}

void GameCenterComMgr::receiveHostStatus(const uint8_t* bytes, const MatchPlayer& from) {
    HostStatus status;
    status.isHost = bytes[1];
    status.random = static_cast<int32_t>(readU32(bytes + 5));
    status.idHash = readU32(bytes + 9);
    status.protocolVersion = readU32(bytes + 13);
    m_hostStatuses[from.playerId] = status;
    logStep(nullptr, "Receive Host Status: %d, %d, %d from %s", status.isHost, status.random, static_cast<int32_t>(status.idHash),
            from.alias.c_str());
    logStep("\t\t", "Nb received = %d, nbPlayers = %d, hostAlreadyKnown = %d", static_cast<int32_t>(m_hostStatuses.size()),
            getOtherPlayerCount() + 1, isServerKnown() ? 1 : 0);
    // Statuses may come in any order, even before the own one is made, so each arrival tries the
    // election again.
    electHost();
}

void GameCenterComMgr::receiveNewHost(const uint8_t* bytes, const MatchPlayer& from) {
    const int32_t slot = readU16(bytes + 1);
    // From the host, or, once the host is lost, from the one peer the take-over rule names, which
    // names itself.
    bool allowed = isServer(from);
    if (!allowed && !isServerKnown() && m_lostHostSlot >= 0) {
        const int32_t named = takeOverSlot(m_lostHostSlot);
        // The claimant must hold the slot it names, and that slot must be the one this device
        // works out. After host 0 is lost with 1 and 2 registered, only the peer in slot 1 is
        // accepted, and only for slot 1.
        allowed = named >= 0 && named == slot && slotOf(from) == slot;
    }
    if (!allowed) return refuse(from, "a new host from a peer that is not the host", kNewHostBytes, bytes[0]);
    const MatchPlayer newHost = slot == m_mySlot ? localPlayer() : getSlotPlayer(slot);
    if (newHost.playerId.empty()) return refuse(from, "a new host in a free slot", kNewHostBytes, bytes[0]);

    logStep(nullptr, "Receive New Host: %d from %s", slot, from.alias.c_str());
    setHostSlot(static_cast<uint16_t>(slot));
    setServer(newHost);
    m_lostHostSlot = -1;
    setHostClient(slot == m_mySlot);
    // Reached when the old host handed the role to this device. Its role is already set, so
    // sendPlayerLeft speaks as the host, which is what the peers require of a departure.
    if (isHost() && !(from == newHost)) {
        takeOverCharactersIfPlaying();
        // The old host is gone.
        logStep(nullptr, "Client did disconnect %s", from.alias.c_str());
        const int32_t gone = slotOf(from);
        if (gone >= 0) {
            postPlayerDisconnection(gone);
            sendPlayerLeft(gone);
            freeSlot(gone);
        }
    }
    tellHostChanged();
}

void GameCenterComMgr::receiveRefused(const MatchPlayer& from) {
    (void)from;
    if (isHost()) return;
    // disconnect resets the join state to -1 and gives up the slot, so the refusal has to be
    // stored after it; with a slot still held, getConnectionState would report 5.
    disconnect();
    // The meta state shows the party-full message for this state.
    m_joinState = 3;
}

// --- Game events ---------------------------------------------------------------------------------

void GameCenterComMgr::send(uint16_t typeId, const void* payload, uint32_t size, bool unreliable) {
    if (!hasMatch() || (size && !payload)) return;
    if (!encodeEventPacket(typeId, payload, size, m_packet)) return;
    const bool reliable = !unreliable;
    if (!isHost()) {
        if (!isServerKnown()) return;
        sendTo(m_packet, reliable, m_server.playerId, "Error sending data to peers");
        return;
    }
    // The poster named by the sender slot, when it is another player of the match.
    const MatchPlayer* poster = nullptr;
    int16_t sender = -1;
    if (size >= sizeof(sender)) {
        std::memcpy(&sender, payload, sizeof(sender));
        // A sender slot that is negative, free, the host's or this device's gives no poster, and
        // the event goes to the whole match.
        if (sender >= 0 && static_cast<size_t>(sender) < m_slots.size()) {
            const MatchPlayer& p = m_slots[static_cast<size_t>(sender)];
            if (!p.playerId.empty() && !isServer(p) && !isLocal(p)) poster = &p;
        }
    }
    const EventDescriptor* type = EventDescriptorTable::get().find(typeId);
    const bool ping = typeId == BaseEvent<Ping>::getTypeId();
    const bool skipPoster = type && type->routing == kRoutingRelayOthers;
    if (!poster || (!ping && !skipPoster)) {
        sendTo(m_packet, reliable, std::string(), "Error sending data to peers");
        return;
    }
    if (ping) {
        sendTo(m_packet, reliable, poster->playerId, "Error sending data to peers");
        return;
    }
    // With the host in 0 and the poster in 2, a full match of four gets two sends, to slots 1 and
    // 3.
    for (const MatchPlayer& player : matchPlayers())
        if (!(player == *poster) && !isLocal(player)) sendTo(m_packet, reliable, player.playerId, "Error sending data to peers");
}

// --- The ring ------------------------------------------------------------------------------------

void GameCenterComMgr::resetRingAt(int32_t position) {
    m_fill.store(0, std::memory_order_release);
    m_readPos = m_writePos = std::clamp(position, 0, kRingBytes);
}

// A block that passes the end is split. Ten bytes written 4 before the end put 4 there and 6 at
// the start, and the position becomes 6. A block that ends exactly at the end leaves the position
// at kRingBytes, which the next call turns into 0.
void GameCenterComMgr::ringWrite(int32_t& position, const uint8_t* bytes, int32_t count) {
    if (position >= kRingBytes) position = 0;
    const int32_t first = std::min(count, kRingBytes - position);
    if (first > 0) std::memcpy(m_ring.get() + position, bytes, static_cast<size_t>(first));
    if (count > first) {
        std::memcpy(m_ring.get(), bytes + first, static_cast<size_t>(count - first));
        position = count - first;
    } else {
        position += first;
    }
}

// Takes the position by value and so consumes nothing, which lets readHead and peekReceived look
// at a record without removing it.
void GameCenterComMgr::ringRead(int32_t position, uint8_t* bytes, int32_t count) const {
    if (position >= kRingBytes) position = 0;
    const int32_t first = std::min(count, kRingBytes - position);
    if (first > 0) std::memcpy(bytes, m_ring.get() + position, static_cast<size_t>(first));
    if (count > first) std::memcpy(bytes + first, m_ring.get(), static_cast<size_t>(count - first));
}

bool GameCenterComMgr::pushRecord(uint16_t typeId, const uint8_t* payload, uint16_t length) {
    const int32_t total = kRecordHeaderBytes + length;
    // Room for header and payload is checked together, so a record is stored whole or not at all.
    if (kRingBytes - m_fill.load(std::memory_order_acquire) < total) return false;
    const uint8_t header[kRecordHeaderBytes] = {static_cast<uint8_t>(typeId), static_cast<uint8_t>(typeId >> 8),
                                                static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    ringWrite(m_writePos, header, kRecordHeaderBytes);
    // The count grows only after the bytes are copied, which keeps a reader away from unwritten
    // ones. Header and payload are added separately, so a reader may briefly see a header alone.
    m_fill.fetch_add(kRecordHeaderBytes, std::memory_order_acq_rel);
    ringWrite(m_writePos, payload, length);
    m_fill.fetch_add(length, std::memory_order_acq_rel);
    return true;
}

bool GameCenterComMgr::readHead(uint16_t& typeId, uint16_t& length) const {
    const int32_t fill = m_fill.load(std::memory_order_acquire);
    if (fill < kRecordHeaderBytes) return false;
    uint8_t header[kRecordHeaderBytes];
    ringRead(m_readPos, header, kRecordHeaderBytes);
    typeId = readU16(header);
    length = readU16(header + 2);
    // A header whose payload is not yet fully counted is treated as no record, so the caller just
    // tries again later.
    return length + kRecordHeaderBytes <= fill;
}

bool GameCenterComMgr::peekReceived(ReceivedRecordInfo& info) {
    uint16_t typeId = 0, length = 0;
    if (!readHead(typeId, length)) return false;
    info.typeId = typeId;
    info.length = length;
    // Game events were checked against their peer before the ring: on the host the sender slot is
    // the peer's, on a client every record came from the host.
    info.fromSlot = static_cast<int16_t>(m_hostSlot);
    if (isHost() && length >= 2) {
        uint8_t sender[2];
        // Finds the payload behind the header without moving m_readPos, wrapping at the end: from
        // 2 bytes before the end, a 4-byte header leaves the payload at offset 2.
        int32_t at = m_readPos >= kRingBytes ? 0 : m_readPos;
        at += kRecordHeaderBytes;
        if (at >= kRingBytes) at -= kRingBytes;
        ringRead(at, sender, 2);
        info.fromSlot = static_cast<int16_t>(readU16(sender));
    }
    return true;
}

// Removes the first record and copies as much of it as fits; what exceeds the capacity is lost
// with it. With a null buffer it copies nothing and returns the record's full length. A result of
// 0 can mean no record, an empty payload or no capacity.
uint32_t GameCenterComMgr::popReceived(void* buffer, uint32_t capacity) {
    uint16_t typeId = 0, length = 0;
    if (!readHead(typeId, length)) return 0;
    const auto advance = [](int32_t& position, int32_t count) {
        if (position >= kRingBytes) position = 0;
        position += count;
        if (position > kRingBytes) position -= kRingBytes;
    };
    // The header is consumed first so that m_readPos points at the payload for the copy.
    advance(m_readPos, kRecordHeaderBytes);
    m_fill.fetch_sub(kRecordHeaderBytes, std::memory_order_acq_rel);
    const uint32_t copied = buffer ? std::min<uint32_t>(capacity, length) : 0;
    if (copied) ringRead(m_readPos, static_cast<uint8_t*>(buffer), static_cast<int32_t>(copied));
    advance(m_readPos, length);
    // The payload's room is given back only after the copy; released earlier, pushRecord could
    // overwrite bytes still being read.
    m_fill.fetch_sub(length, std::memory_order_acq_rel);
    return buffer ? copied : length;
}

// Drops one record, the oldest, and does nothing when the ring holds none; clearSession is what
// empties it.
void GameCenterComMgr::discardPendingData() { popReceived(nullptr, 0); }
