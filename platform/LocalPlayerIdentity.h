#pragma once
// Where the match layer takes the local player's id and alias from. AccountPlayerIdentity answers
// with the signed-in account of the players-data manager; DefaultLocalPlayerIdentity gives each
// layer an id of its own, drawn at random, so that two layers in one process never share one.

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

// The signed-in local account (id and alias) when there is one, else a random identity of its own
// (signed out, no account file, or no players-data manager, as in the tests).
class AccountPlayerIdentity : public LocalPlayerIdentity {
public:
    MatchPlayer getLocalPlayer() const override;

private:
    DefaultLocalPlayerIdentity m_fallback;
};

} // namespace Kesto
