#pragma once
// An automatic match request: how many players are wanted, the room (player group) and the
// attribute mask this player brings. A match forms among requests of one group whose masks
// together cover every bit.

#include <cstdint>

namespace Kesto {

struct AutoMatchRequest {
    // -1: no request.
    int32_t m_nbPlayers = -1;
    uint64_t m_groupId = 0;
    uint32_t m_playerAttributes = 0;
};

} // namespace Kesto
