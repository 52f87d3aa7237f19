// The discovery datagrams and the match hello: what is written is read back; whatever is
// truncated, foreign or out of bounds is refused.
#include "platform/MatchDatagram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Kesto;
using namespace Kesto::MatchDatagram;

namespace {

// The bytes of group all differ, so swapped or lost bytes show up, and port 40000 doesn't fit a
// signed 16-bit number. The id and the alias must stay three bytes long, because the bad-input
// cases below compute offsets from them.
RequestInfo sampleRequest() {
    RequestInfo request;
    request.group = 0x1122334455667788ull;
    request.attributes = 0xFFFF0000u;
    request.nbPlayers = 4;
    request.nonce = 77;
    request.port = 40000;
    request.extendsMatch = true;
    request.matchMembers = 2;
    request.player = MatchPlayer{"P:1", "Ann"};
    request.invitees = {"P:2"};
    return request;
}

// Two members with different player ids, as decode refuses a repeated one. The first has address
// 0, which is accepted.
ProposalInfo sampleProposal() {
    ProposalInfo proposal;
    proposal.matchId = 99;
    proposal.group = 5;
    proposal.members = {Member{1, 0, 40000, MatchPlayer{"P:1", "Ann"}}, Member{2, 0x0100007F, 40001, MatchPlayer{"P:2", "Bob"}}};
    return proposal;
}

TEST(MatchDatagram, WhatIsWrittenIsReadBack) {
    const std::vector<uint8_t> requestBytes = encode(sampleRequest());
    RequestInfo request;
    ASSERT_TRUE(decode(requestBytes.data(), requestBytes.size(), request));
    // Tells the kind from the raw bytes, so a receiver can choose which structure to decode into.
    EXPECT_EQ(peekKind(requestBytes.data(), requestBytes.size()), Request);
    EXPECT_EQ(request.group, 0x1122334455667788ull);
    EXPECT_EQ(request.attributes, 0xFFFF0000u);
    EXPECT_EQ(request.nbPlayers, 4);
    EXPECT_EQ(request.nonce, 77u);
    EXPECT_EQ(request.port, 40000);
    EXPECT_TRUE(request.extendsMatch);
    EXPECT_EQ(request.matchMembers, 2);
    EXPECT_EQ(request.player.playerId, "P:1");
    EXPECT_EQ(request.player.alias, "Ann");
    EXPECT_EQ(request.invitees, std::vector<std::string>{"P:2"});

    const std::vector<uint8_t> proposalBytes = encode(sampleProposal());
    ProposalInfo proposal;
    ASSERT_TRUE(decode(proposalBytes.data(), proposalBytes.size(), proposal));
    ASSERT_EQ(proposal.members.size(), 2u);
    EXPECT_EQ(proposal.matchId, 99u);
    EXPECT_EQ(proposal.members[1].address, 0x0100007Fu);
    EXPECT_EQ(proposal.members[1].player.alias, "Bob");

    const std::vector<uint8_t> helloBytes = encode(HelloInfo{42, "P:9"});
    HelloInfo hello;
    ASSERT_TRUE(decode(helloBytes.data(), helloBytes.size(), hello));
    EXPECT_EQ(hello.matchId, 42u);
    EXPECT_EQ(hello.playerId, "P:9");
}

TEST(MatchDatagram, EveryTruncationIsRefused) {
    const std::vector<uint8_t> bytes[] = {encode(sampleRequest()), encode(sampleProposal()), encode(HelloInfo{42, "P:9"})};
    for (const std::vector<uint8_t>& full : bytes) {
        // Each shorter length, starting with 0, is tried with all three decoders, so a cut
        // datagram must not pass as one of another kind either.
        for (size_t length = 0; length < full.size(); ++length) {
            RequestInfo request;
            ProposalInfo proposal;
            HelloInfo hello;
            EXPECT_FALSE(decode(full.data(), length, request) || decode(full.data(), length, proposal) ||
                         decode(full.data(), length, hello))
                << length;
        }
    }
}

// One way to spoil a valid request. The name becomes part of the test's name, so it must be unique
// and consist of letters, digits and underscores.
struct BadCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
};

class MatchRequestBadInput : public ::testing::TestWithParam<BadCase> {};

// Each case starts from a freshly encoded sample, which the round-trip test shows to be
// acceptable, so a refusal can only come from the change made by spoil.
TEST_P(MatchRequestBadInput, IsRefused) {
    std::vector<uint8_t> bytes = encode(sampleRequest());
    GetParam().spoil(bytes);
    RequestInfo request;
    EXPECT_FALSE(decode(bytes.data(), bytes.size(), request));
}

// Offsets in a request: 0 magic, 4 version, 6 kind, 8 group, 16 attributes, 20 players, 24 nonce,
// 28 port, 30 flags, 31 members, 32 id length, 33 alias length, 34 id.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchRequestBadInput,
    ::testing::Values(BadCase{"OtherMagic", [](std::vector<uint8_t>& b) { b[0] ^= 0xFF; }},
                      BadCase{"OtherVersion", [](std::vector<uint8_t>& b) { b[4] = 2; }},
                      BadCase{"OtherKind", [](std::vector<uint8_t>& b) { b[6] = Proposal; }},
                      BadCase{"PortZero", [](std::vector<uint8_t>& b) { b[28] = b[29] = 0; }},
                      BadCase{"OnePlayer", [](std::vector<uint8_t>& b) { b[20] = 1; }},
                      BadCase{"TooManyPlayers", [](std::vector<uint8_t>& b) { b[20] = kMaxPlayers + 1; }},
                      BadCase{"IdLengthPastTheEnd", [](std::vector<uint8_t>& b) { b[32] = 60; }},
                      BadCase{"EmptyId", [](std::vector<uint8_t>& b) { b[32] = 0; }},
                      BadCase{"AliasLengthPastTheEnd", [](std::vector<uint8_t>& b) { b[33] = 100; }},
                      BadCase{"AliasOver126Bytes",
                              [](std::vector<uint8_t>& b) {
                                  // The length field and the content are changed together: the
                                  // three letters of "Ann" plus 124 inserted bytes make 127. The
                                  // inserted bytes start at 34 + 3 + 3 = 40, right after the
                                  // alias, so the fields still agree and only the limit of 126 can
                                  // cause the refusal.
                                  b[33] = 127;
                                  b.insert(b.begin() + 34 + 3 + 3, 124, 'x');
                              }},
                      BadCase{"TrailingByte", [](std::vector<uint8_t>& b) { b.push_back(0); }},
                      BadCase{"UnknownFlags", [](std::vector<uint8_t>& b) { b[30] = 2; }}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// The limit holds on both sides. An alias that is too long is not shortened: encode returns an
// empty vector, so a sender has to check for that before using the bytes.
TEST(MatchDatagram, AnAliasOf126BytesPassesAndOneMoreIsNotWritten) {
    RequestInfo request = sampleRequest();
    request.player.alias.assign(126, 'x');
    const std::vector<uint8_t> bytes = encode(request);
    RequestInfo read;
    ASSERT_TRUE(decode(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.player.alias.size(), 126u);
    request.player.alias.assign(127, 'x');
    EXPECT_TRUE(encode(request).empty());
}

TEST(MatchDatagram, AProposalNamingOnePlayerTwiceIsRefused) {
    ProposalInfo proposal = sampleProposal();
    // Only the player id is repeated; the aliases, addresses and ports of the two members still
    // differ, so the id alone decides whether two members are the same player.
    proposal.members[1].player.playerId = "P:1";
    const std::vector<uint8_t> bytes = encode(proposal);
    ProposalInfo read;
    EXPECT_FALSE(decode(bytes.data(), bytes.size(), read));
}

} // namespace
