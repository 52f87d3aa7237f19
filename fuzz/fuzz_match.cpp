// The match layer's decoders: discovery datagrams, the match hello and the test messages. What
// decodes must encode back to the same bytes, and reading never goes past the input.
#include "platform/MatchDatagram.h"
#include "platform/ProtoMessage.h"

#include <cstdlib>

using namespace Kesto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    return 0;
}
