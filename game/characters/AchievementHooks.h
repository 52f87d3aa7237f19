#pragma once
// What the game tells the achievements while it runs: round ends and a game left, the local
// player's kills, bumps, dots and power-up pellets, and the per-round observations (a wormhole
// used, a contact with another character, the local player's death, the cause of an opponent's
// death, the glitch wave's start). The rules' services pass their achievement hooks on to these;
// the achievement manager installs its own while it lives. The defaults count nothing.

#include <cstdint>

class AchievementHooks {
public:
    // How long after a local player's bump an opponent's death counts as a kill by bump.
    static constexpr float kBumpKillWindowMs = 2000.0f;

    virtual ~AchievementHooks() = default;

    // The installed hooks (the defaults when none is installed).
    static AchievementHooks& get();
    // Installs hooks (not owned); null restores the defaults.
    static void install(AchievementHooks* hooks);

    // A round ended: won by the local player (its round wins in this match, this round included),
    // or not (the winner's round wins, 0 when nobody won).
    virtual void onRoundWon(int32_t roundsWon) { (void)roundsWon; }
    virtual void onRoundLost(int32_t winnerRoundsWon) { (void)winnerRoundsWon; }
    // A game was quit before its end.
    virtual void onLeaveGame() {}

    // A local player ate a ghost / an opponent; an opponent died within the bump window of a local
    // player's bump; a local player ate a dot, its dot load is full, it ate a power-up pellet.
    virtual void countGhostBusterSeries() {}
    virtual void countChomperSeries() {}
    virtual void countBumperSeries() {}
    virtual void countHungerSeries() {}
    virtual void reportFedUp() {}
    virtual void countEaterSeries() {}

    // Observations of the current round.
    virtual void setWormholeUsed() {}
    virtual void setCollided() {}
    virtual void setDiedThisRound() {}
    // The latest death of an opponent that no local player ate was (or was not) the glitch's.
    virtual void setGlitchKill(bool glitchKill) { (void)glitchKill; }
    virtual void clearBeforeGlitchWave() {}
    virtual float getBumpKillWindowMs() { return kBumpKillWindowMs; }
};
