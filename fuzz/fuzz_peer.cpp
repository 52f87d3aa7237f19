// Packets of kinds 0 to 7 from forged peers into a host's and a client's transport: every read stays
// inside the packet, the slots stay 0 to 3, and the receive ring gives back whole records. After
// each packet the online manager's receive step reads the ring (checking, relaying and handling
// each record, with no game running), and leaves nothing behind.
#include "game/online/GameCenterComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/online/OnlineSetupServices.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Kesto::MatchPlayer;

namespace {

// A transport whose match is a fixed list of players; what it sends goes nowhere.
class ForgedMatchComMgr : public GameCenterComMgr {
public:
    ForgedMatchComMgr(MatchPlayer me, std::vector<MatchPlayer> others)
        : GameCenterComMgr(NoLayer{}), m_me(std::move(me)), m_others(std::move(others)) {
        setProtocolVersion(11);
        setRandomSource([] { return 7u; });
    }
    bool hasMatch() const override { return true; }
    std::vector<MatchPlayer> matchPlayers() const override { return m_others; }
    MatchPlayer localPlayer() const override { return m_me; }
    bool sendPacket(const uint8_t*, size_t size, bool, const std::string&) override { return size > 0; }

private:
    MatchPlayer m_me;
    std::vector<MatchPlayer> m_others;
};

class SetupShown : public OnlineSetupServices {
public:
    bool isGameRunning() override { return false; }
    bool isPlaying() override { return false; }
    int32_t getSetupKind() override { return 1; }
};

MatchPlayer peer(int index) {
    static const char* ids[] = {"h", "a", "b", "c", "d"};
    return MatchPlayer{ids[index], std::string("alias-") + ids[index]};
}

void check(GameCenterComMgr& t) {
    if (t.getMySlot() < -1 || t.getMySlot() > 3 || t.getSlotCount() > 4) std::abort();
    if (t.getRingFill() < 0 || t.getRingFill() > GameCenterComMgr::kRingBytes) std::abort();
}

void drain(GameCenterComMgr& t) {
    static uint8_t buffer[1 << 16];
    ReceivedRecordInfo info;
    while (t.peekReceived(info)) {
        const int32_t before = t.getRingFill();
        if (info.length > 0xFFFF || t.popReceived(buffer, sizeof(buffer)) != info.length) std::abort();
        if (t.getRingFill() != before - 4 - static_cast<int32_t>(info.length)) std::abort();
    }
    if (t.getRingFill() != 0) std::abort();
}

} // namespace

// Input: records of a target byte (bit 0: the client, else the host), a sender byte (peer 0 to 4,
// peer 0 being the host), a length byte and that many packet bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (registerEventTypes(), true);
    (void)registered;
    SetupShown setup;
    OnlineSetupServices::install(&setup);
    OnlineMgr online(OnlineMgr::kNoIndex);
    EventMgr events(&online);

    ForgedMatchComMgr host(peer(0), {peer(1), peer(2), peer(3)});
    ForgedMatchComMgr client(peer(2), {peer(0), peer(1), peer(3)});
    online.setComMgr(&host);
    host.connect();
    host.setHostClient(true);
    host.joinRoom();
    for (int i = 1; i <= 3; ++i) host.clientDidConnect(peer(i));
    online.setComMgr(&client);
    client.connect();
    client.joinRoom();
    const uint8_t slot[8] = {0, 2, 0, 0, 11, 0, 0, 0};
    client.receivePacket(sizeof(slot), slot, peer(0));

    size_t at = 0;
    while (at + 3 <= size) {
        const bool toClient = data[at] & 1;
        const MatchPlayer from = peer(data[at + 1] % 5);
        const size_t n = std::min<size_t>(data[at + 2], size - at - 3);
        std::vector<uint8_t> packet(data + at + 3, data + at + 3 + n);
        at += 3 + n;
        ForgedMatchComMgr& to = toClient ? client : host;
        online.setComMgr(&to);
        to.receivePacket(static_cast<uint32_t>(packet.size()), packet.data(), from);
        check(to);
        if (at + 3 <= size && (data[at] & 2)) continue; // the next packet arrives before the receive step
        online.manageReceivedData();
        if (to.getRingFill() != 0) std::abort();
        events.clearQueues();
    }
    drain(host);
    drain(client);
    OnlineSetupServices::install(nullptr);
    return 0;
}
