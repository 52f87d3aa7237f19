#pragma once
// Where the match layer takes the local player's id and alias from. The player account services
// answer it once they are there; until then DefaultLocalPlayerIdentity gives each layer an id of
// its own, drawn at random, so that two layers in one process or on one machine never share one.

#include "platform/MatchPlayer.h"

namespace Kesto {

class LocalPlayerIdentity {
public:
    virtual ~LocalPlayerIdentity() = default;
    virtual MatchPlayer getLocalPlayer() const = 0;
};

class DefaultLocalPlayerIdentity : public LocalPlayerIdentity {
public:
    // A random id ("P:" and 16 hexadecimal digits) and the alias "Player " with the id's last four digits.
    DefaultLocalPlayerIdentity();
    // A given player (tests, or a player chosen on the command line).
    explicit DefaultLocalPlayerIdentity(MatchPlayer player) : m_player(std::move(player)) {}

    MatchPlayer getLocalPlayer() const override { return m_player; }

private:
    MatchPlayer m_player;
};

} // namespace Kesto
