#pragma once
// What the match layer reports, in this order of operations. Every report is made from the
// layer's exec on the calling (main) thread.

#include "platform/MatchPlayer.h"

#include <cstdint>

namespace Kesto {

class GameCenterListener {
public:
    virtual ~GameCenterListener() = default;
    virtual void onMatchRequestFailed() = 0;
    virtual void onMatchRequestCanceled() = 0;
    virtual void onMatchRequestSucceed() = 0;
    // A match did not fill in time; keepRequest: the request is sent again.
    virtual void OnPlayersValidationError(bool keepRequest) = 0;
    virtual void onServerFound() = 0;
    virtual void clientDidConnect(const MatchPlayer& player) = 0;
    virtual void clientDidDisconnect(const MatchPlayer& player) = 0;
    virtual void receivePacket(uint32_t size, const uint8_t* bytes, const MatchPlayer& sender) = 0;
};

} // namespace Kesto
