#pragma once
// An online battle whose players are all bots: the host drives them and sends their states, the
// other devices follow what it sends. Used to play whole matches between devices without anyone
// at the controls.

#include "game/world/MatchServices.h"

#include <cstdint>

class BotsOnlyOnlineMatch : public MatchServices {
public:
    explicit BotsOnlyOnlineMatch(int32_t gameKind) : m_gameKind(gameKind) {}

    bool isOnlineGame() override { return true; }
    int32_t getGameKind() override { return m_gameKind; }
    void createPlayers(WorldEngine& world) override;

private:
    int32_t m_gameKind;
};
