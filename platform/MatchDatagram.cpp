/*
 * Converts the match layer's messages to and from their byte form. Each encode checks the limits
 * and then appends the fields through a Writer; each decode takes them back through a Reader in
 * the same order, so a change to one side needs the same change on the other. Failure is all or
 * nothing: an encoder gives an empty vector, and a decoder returns false with the caller's struct
 * untouched. peekKind lets a receiver choose which decode to call.
 */
#include "platform/MatchDatagram.h"

#include <type_traits>

namespace Kesto {

namespace MatchDatagram {

namespace {

class Writer {
public:
    template <typename T>
    void put(T value) {
        using U = std::make_unsigned_t<T>;
        // Shifting the unsigned form gives the same bytes for negative values and on any host byte
        // order. A uint16_t of 0x1234 is written as 34 12.
        const U bits = static_cast<U>(value);
        for (size_t i = 0; i < sizeof(T); ++i) m_bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    // Writes no length and no terminator, so the caller has to put the length before the text.
    void putText(const std::string& text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }
    void head(Kind kind) {
        put<uint32_t>(kMagic);
        put<uint16_t>(kVersion);
        put<uint8_t>(kind);
        // A reserved flags byte; Reader::head refuses a datagram in which it isn't 0.
        put<uint8_t>(0);
    }
    // Moves the bytes out, so it is called once, at the end. Under the present limits the largest
    // proposal is 25 bytes plus 8 members of 202, or 1641, which fits kMaxDatagram; raising a
    // limit could make this return empty.
    std::vector<uint8_t> take() { return m_bytes.size() <= kMaxDatagram ? std::move(m_bytes) : std::vector<uint8_t>(); }

private:
    std::vector<uint8_t> m_bytes;
};

class Reader {
public:
    // A null pointer counts as zero bytes, so the first read fails without touching it.
    Reader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(bytes ? size : 0) {}
    template <typename T>
    bool get(T& value) {
        // m_pos never passes m_size, so the subtraction can't wrap, whereas adding a length to the
        // position could overflow. On failure neither the value nor the position changes.
        if (m_size - m_pos < sizeof(T)) return false;
        std::make_unsigned_t<T> bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits = static_cast<std::make_unsigned_t<T>>(bits | (static_cast<std::make_unsigned_t<T>>(m_bytes[m_pos + i]) << (8 * i)));
        value = static_cast<T>(bits);
        m_pos += sizeof(T);
        return true;
    }
    bool getText(size_t length, std::string& text) {
        if (m_size - m_pos < length) return false;
        text.assign(reinterpret_cast<const char*>(m_bytes + m_pos), length);
        m_pos += length;
        return true;
    }
    bool head(Kind kind) {
        uint32_t magic = 0;
        uint16_t version = 0;
        uint8_t readKind = 0, flags = 0;
        // The reads run left to right and stop at the first failure, so their order here is the
        // order of the bytes.
        return get(magic) && get(version) && get(readKind) && get(flags) && magic == kMagic && version == kVersion &&
               readKind == kind && flags == 0;
    }
    bool atEnd() const { return m_pos == m_size; }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_pos = 0;
};

// Both limits are below 256, which lets every id and alias length travel in a single byte.
bool idFits(const std::string& id) { return !id.empty() && id.size() <= kMaxIdLength; }
bool aliasFits(const std::string& alias) { return alias.size() <= kMaxAliasLength; }
// The lower bound is 2 because a match of one player needs no partner to be found.
bool playersFit(int32_t count) { return count >= 2 && count <= kMaxPlayers; }

} // namespace

std::vector<uint8_t> encode(const RequestInfo& request) {
    if (!idFits(request.player.playerId) || !aliasFits(request.player.alias) || request.port == 0 ||
        !playersFit(request.nbPlayers) || request.invitees.size() > kMaxInvitees)
        return {};
    for (const std::string& id : request.invitees)
        if (!idFits(id)) return {};
    Writer out;
    out.head(Request);
    out.put(request.group);
    out.put(request.attributes);
    out.put(request.nbPlayers);
    out.put(request.nonce);
    out.put(request.port);
    out.put<uint8_t>(request.extendsMatch ? 1 : 0);
    out.put(request.matchMembers);
    // Both lengths come before both texts, unlike the invitees below, where each length stands
    // directly before its id.
    out.put(static_cast<uint8_t>(request.player.playerId.size()));
    out.put(static_cast<uint8_t>(request.player.alias.size()));
    out.putText(request.player.playerId);
    out.putText(request.player.alias);
    out.put(static_cast<uint8_t>(request.invitees.size()));
    for (const std::string& id : request.invitees) {
        out.put(static_cast<uint8_t>(id.size()));
        out.putText(id);
    }
    return out.take();
}

std::vector<uint8_t> encode(const ProposalInfo& proposal) {
    // Checked before the count is narrowed to a byte: 258 members would otherwise be written as 2.
    if (!playersFit(static_cast<int32_t>(proposal.members.size()))) return {};
    Writer out;
    out.head(Proposal);
    out.put(proposal.matchId);
    out.put(proposal.group);
    out.put(static_cast<uint8_t>(proposal.members.size()));
    for (const Member& member : proposal.members) {
        // Leaving in the middle is harmless, since the bytes written so far go away with the local
        // Writer.
        if (!idFits(member.player.playerId) || !aliasFits(member.player.alias) || member.port == 0) return {};
        out.put(member.nonce);
        out.put(member.address);
        out.put(member.port);
        out.put(static_cast<uint8_t>(member.player.playerId.size()));
        out.put(static_cast<uint8_t>(member.player.alias.size()));
        out.putText(member.player.playerId);
        out.putText(member.player.alias);
    }
    return out.take();
}

std::vector<uint8_t> encode(const HelloInfo& hello) {
    if (!idFits(hello.playerId)) return {};
    Writer out;
    out.head(Hello);
    out.put(hello.matchId);
    out.put(static_cast<uint8_t>(hello.playerId.size()));
    out.putText(hello.playerId);
    return out.take();
}

uint8_t peekKind(const uint8_t* bytes, size_t size) {
    Reader in(bytes, size);
    uint32_t magic = 0;
    uint16_t version = 0;
    uint8_t kind = 0;
    // Seven bytes are enough for an answer. The flags byte and the body are left to decode, so a
    // nonzero kind doesn't mean that the datagram is well formed.
    if (!in.get(magic) || !in.get(version) || !in.get(kind) || magic != kMagic || version != kVersion) return 0;
    return kind;
}

bool decode(const uint8_t* bytes, size_t size, RequestInfo& out) {
    Reader in(bytes, size);
    RequestInfo request;
    uint8_t flags = 0, idLength = 0, aliasLength = 0, invitees = 0;
    if (!in.head(Request) || !in.get(request.group) || !in.get(request.attributes) || !in.get(request.nbPlayers) ||
        !in.get(request.nonce) || !in.get(request.port) || !in.get(flags) || !in.get(request.matchMembers) ||
        !in.get(idLength) || !in.get(aliasLength))
        return false;
    // The lengths are checked before the texts are read, so an oversized id or alias is refused
    // even when its bytes are present. Flags above 1 are refused too, which leaves the other bits
    // unused.
    if (flags > 1 || idLength == 0 || idLength > kMaxIdLength || aliasLength > kMaxAliasLength || request.port == 0 ||
        !playersFit(request.nbPlayers) || request.matchMembers > kMaxPlayers)
        return false;
    if (!in.getText(idLength, request.player.playerId) || !in.getText(aliasLength, request.player.alias) || !in.get(invitees) ||
        invitees > kMaxInvitees)
        return false;
    request.extendsMatch = flags == 1;
    // The count is at most kMaxInvitees here, so a received byte can't make the list grow beyond 7
    // ids.
    for (uint8_t i = 0; i < invitees; ++i) {
        uint8_t length = 0;
        std::string id;
        if (!in.get(length) || length == 0 || length > kMaxIdLength || !in.getText(length, id)) return false;
        request.invitees.push_back(std::move(id));
    }
    // Bytes left over mean that the sender's layout differs from this one, so the whole datagram
    // is refused.
    if (!in.atEnd()) return false;
    out = std::move(request);
    return true;
}

bool decode(const uint8_t* bytes, size_t size, ProposalInfo& out) {
    Reader in(bytes, size);
    ProposalInfo proposal;
    uint8_t count = 0;
    if (!in.head(Proposal) || !in.get(proposal.matchId) || !in.get(proposal.group) || !in.get(count) || !playersFit(count))
        return false;
    for (uint8_t i = 0; i < count; ++i) {
        Member member;
        uint8_t idLength = 0, aliasLength = 0;
        if (!in.get(member.nonce) || !in.get(member.address) || !in.get(member.port) || !in.get(idLength) ||
            !in.get(aliasLength) || idLength == 0 || idLength > kMaxIdLength || aliasLength > kMaxAliasLength ||
            member.port == 0 || !in.getText(idLength, member.player.playerId) || !in.getText(aliasLength, member.player.alias))
            return false;
        // A player may appear only once in a match. Comparing with each earlier member is cheap,
        // as 8 members need at most 28 comparisons.
        for (const Member& earlier : proposal.members)
            if (earlier.player.playerId == member.player.playerId) return false;
        proposal.members.push_back(std::move(member));
    }
    if (!in.atEnd()) return false;
    out = std::move(proposal);
    return true;
}

bool decode(const uint8_t* bytes, size_t size, HelloInfo& out) {
    Reader in(bytes, size);
    HelloInfo hello;
    uint8_t length = 0;
    // The length is checked before getText uses it, and atEnd comes last because it only holds
    // once the id has been consumed.
    if (!in.head(Hello) || !in.get(hello.matchId) || !in.get(length) || length == 0 || length > kMaxIdLength ||
        !in.getText(length, hello.playerId) || !in.atEnd())
        return false;
    out = std::move(hello);
    return true;
}

} // namespace MatchDatagram

} // namespace Kesto
