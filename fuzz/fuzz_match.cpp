// The match layer's decoders: discovery datagrams, the match hello and the test messages. What
// decodes must encode back to the same bytes, and reading never goes past the input. Then the same
// bytes, cut into datagrams, reach a match layer that announces a request of its own, as heard on
// its discovery port: the requests it remembers and the proposals it takes in.
#include "platform/LocalPlayerIdentity.h"
#include "platform/MatchDatagram.h"
#include "platform/ProtoGameCenter.h"
#include "platform/ProtoMessage.h"
#include "tests/platform/MatchTestSupport.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <vector>

using namespace Kesto;

namespace {

void checkCodecs(const uint8_t* data, size_t size) {
    MatchDatagram::RequestInfo request;
    if (MatchDatagram::decode(data, size, request)) {
        if (request.player.alias.size() > MatchDatagram::kMaxAliasLength || request.port == 0) std::abort();
        if (MatchDatagram::encode(request) != std::vector<uint8_t>(data, data + size)) std::abort();
    }
    MatchDatagram::ProposalInfo proposal;
    if (MatchDatagram::decode(data, size, proposal) &&
        MatchDatagram::encode(proposal) != std::vector<uint8_t>(data, data + size))
        std::abort();
    MatchDatagram::HelloInfo hello;
    if (MatchDatagram::decode(data, size, hello) && MatchDatagram::encode(hello) != std::vector<uint8_t>(data, data + size))
        std::abort();

    ProtoMessage header;
    if (ProtoMessage::read(data, size, header) != (size >= ProtoMessage::kHeaderSize)) std::abort();
    int64_t pingTime = 0;
    if (ProtoMessage::readPongTime(data, size, pingTime) && size < ProtoMessage::kPongSize) std::abort();
    const std::string text = ProtoMessage::readText(data, size);
    if (size >= ProtoMessage::kHeaderSize && text.size() > size - ProtoMessage::kHeaderSize) std::abort();
}

// A proposal member with nonce 1 and the local player's id stands for the layer's own request: its
// nonce becomes the one the layer announced, so that a proposal can answer it.
std::vector<uint8_t> withOwnNonce(const uint8_t* data, size_t size, const ProtoGameCenter& layer) {
    std::vector<uint8_t> bytes(data, data + size);
    MatchDatagram::ProposalInfo proposal;
    if (!MatchDatagram::decode(data, size, proposal)) return bytes;
    bool changed = false;
    for (MatchDatagram::Member& member : proposal.members) {
        if (member.nonce != 1 || member.player.playerId != layer.getLocalPlayer().playerId) continue;
        member.nonce = layer.getRequestNonce();
        changed = true;
    }
    if (!changed) return bytes;
    std::vector<uint8_t> encoded = MatchDatagram::encode(proposal);
    return encoded.empty() ? bytes : encoded;
}

} // namespace

// Input, after the codec checks over all of it: records of [u8 length][u8 sender address's last
// byte (127.0.0.x)][datagram bytes]. The layer (player "P:fuzz", discovery on a port of its own,
// no LAN broadcast) asks for a match of 4 in group 1 with attributes 0xFF before the first record;
// its clock moves 100 ms between records. exec is never called: nothing is dialled.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkCodecs(data, size);

    MatchTest::DrivenClock clock;
    static const DefaultLocalPlayerIdentity identity(MatchPlayer{"P:fuzz", "fuzz"});
    MatchLayerSettings settings;
    settings.discoveryPort = 0;
    settings.lanBroadcast = false;
    ProtoGameCenter layer(settings, &clock, &identity);
    layer.sendAutoMatch(4, 1, 0xFF);

    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at], size - at - 2);
        const uint32_t address = htonl(0x7F000000u | data[at + 1]);
        const std::vector<uint8_t> datagram = withOwnNonce(data + at + 2, length, layer);
        at += 2 + length;
        layer.receiveDiscoveryDatagram(datagram.data(), datagram.size(), address, 47000);
        if (layer.getHeardRequestCount() > ProtoGameCenter::kMaxHeardRequests) std::abort();
        if (layer.matchPlayers().size() > MatchDatagram::kMaxPlayers) std::abort();
        clock.now += 100;
    }
    return 0;
}
