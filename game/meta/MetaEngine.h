#pragma once
// What the meta state asks of the game engine of a match, over what the in-game interface asks
// (game/root's GameEngine answers). The meta state loads, starts, runs and leaves matches through it
// and never names the root's concrete engine.

#include "game/hud/HudEngine.h"

#include <cstdint>
#include <memory>

class GameUI;

class MetaEngine : public HudEngine {
public:
    // The game's own engine, made by the composition root (game/root/RootAnswers.cpp sets the maker
    // before main runs).
    using Maker = std::unique_ptr<MetaEngine> (*)();
    static std::unique_ptr<MetaEngine> make();
    static void setMaker(Maker maker) { s_maker = maker; }

    // The match's end as the rules flagged it, and the host lost in an online match.
    virtual bool isMatchEnded() const = 0;
    virtual bool isHostLost() const = 0;
    // The next level of a round-based match is chosen and the outro is over.
    virtual bool isNextLevelReady() = 0;
    // The in-game interface of the match, or null before the match made it.
    virtual GameUI* getGameUI() = 0;
    // The players' names, and their costumes from the saved setups.
    virtual void initPlayersNamesAndSkins() = 0;
    // The players whose character a person plays (locally or online).
    virtual int32_t getHumanPlayerCount() = 0;
    // The world's template and layer libraries, then the tile affinities of its templates.
    virtual void initWorldData() = 0;

private:
    static Maker s_maker; // process-wide: set once by the composition root, keeps no state
};
