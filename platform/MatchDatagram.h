#pragma once
// The datagrams with which match layers find each other on the discovery port, and the hello a
// member sends first on every match connection. All fields are little-endian; every datagram
// starts with the magic "GLMR" and the version.
//
// Request (kind 1): group (u64), attributes (u32), players wanted (i32), request nonce (u32),
//   match port (u16), flags (u8: 1 = extends the sender's current match), member count of that
//   match (u8), id length (u8), alias length (u8), id, alias, invitee count (u8) and per invitee
//   its id length (u8) and id.
// Proposal (kind 2): match id (u64), group (u64), member count (u8), then per member: request
//   nonce (u32), IPv4 address (u32, network order; 0 = the sender of the datagram), match port
//   (u16), id length (u8), alias length (u8), id, alias.
// Hello (kind 3, on a match connection): match id (u64), id length (u8), id.
//
// Decoding refuses truncated input, another magic or version, lengths past the end, trailing
// bytes, empty ids, ids over 64 bytes, aliases over 126 bytes, port 0 and member or player
// counts outside 2 to kMaxPlayers.

#include "platform/MatchPlayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

namespace MatchDatagram {

constexpr uint32_t kMagic = 0x524D4C47; // "GLMR"
constexpr uint16_t kVersion = 1;
constexpr size_t kMaxIdLength = 64;
constexpr size_t kMaxAliasLength = 126;
constexpr int32_t kMaxPlayers = 8;
constexpr size_t kMaxInvitees = 7;
constexpr size_t kMaxDatagram = 2048;

enum Kind : uint8_t { Request = 1,
                      Proposal = 2,
                      Hello = 3 };

struct RequestInfo {
    uint64_t group = 0;
    uint32_t attributes = 0;
    int32_t nbPlayers = 0;
    uint32_t nonce = 0;
    uint16_t port = 0;
    bool extendsMatch = false;
    uint8_t matchMembers = 0;
    MatchPlayer player;
    std::vector<std::string> invitees;
};

struct Member {
    uint32_t nonce = 0;
    uint32_t address = 0;
    uint16_t port = 0;
    MatchPlayer player;
};

struct ProposalInfo {
    uint64_t matchId = 0;
    uint64_t group = 0;
    std::vector<Member> members;
};

struct HelloInfo {
    uint64_t matchId = 0;
    std::string playerId;
};

// Encoders return an empty vector when a field does not fit the limits above.
std::vector<uint8_t> encode(const RequestInfo& request);
std::vector<uint8_t> encode(const ProposalInfo& proposal);
std::vector<uint8_t> encode(const HelloInfo& hello);

// The kind of a datagram with a valid magic and version; 0 otherwise.
uint8_t peekKind(const uint8_t* bytes, size_t size);
bool decode(const uint8_t* bytes, size_t size, RequestInfo& out);
bool decode(const uint8_t* bytes, size_t size, ProposalInfo& out);
bool decode(const uint8_t* bytes, size_t size, HelloInfo& out);

} // namespace MatchDatagram

} // namespace Kesto
