#pragma once
// What the game's rules ask of the game engine of a match, over what the characters ask
// (game/root's RulesEngine answers): the match's start, end and clock, its level's load and tiles,
// its UI state and in-game interface, the collisions and the online manager as the events' link.

#include "game/characters/CharacterEngine.h"

#include <atomic>
#include <cstdint>

class CollisionsMgr;
class EventLink;
class LevelLayout;
class OnlineMgr;

class RulesEngine : public CharacterEngine {
public:
    // The services the engine's game plays with: the application's (the game the application's
    // states play), or services and match records of the game's own, so that several games run
    // side by side in one process.
    enum class Services { Application,
                          OwnGame };

    // The running game's engine (WorldEngine::getInstance) as the rules see it.
    static RulesEngine* getInstance() { return static_cast<RulesEngine*>(WorldEngine::getInstance()); }

    // The world's template and layer libraries made over the resource root and loaded.
    virtual void loadWorldData() = 0;
    // The online manager as the events' link to the session.
    virtual EventLink* getEventLink() const = 0;
    // The engine uses this manager (its own one when null) and the manager knows the engine.
    virtual void setOnlineMgr(OnlineMgr* online) = 0;
    virtual CollisionsMgr& getCollisionsMgr() = 0;
    // The current cube skin's teleporter ground actor (a layout hash).
    virtual uint32_t getCubeSkinValue() = 0;

    virtual void setGameTime(int64_t ms) = 0;
    virtual void setFrameTime(int64_t ms) = 0;
    virtual uint8_t getUIState() const = 0;
    // A change to a non-zero state is refused while the game is over or when the in-game
    // interface refuses it; 0 is always accepted. True when the state is the asked one afterwards.
    bool setUIState(int32_t state) { return setUIStateWith(state, -1); }
    virtual bool setUIStateWith(int32_t state, int32_t argument) = 0;
    // Milliseconds the match ran while not over and with no UI state up.
    virtual int64_t getPlayTime() const = 0;
    // Play time at which the glitch appears (battle); -1 when the glitch is disabled. A short game
    // can have a start below 0 (the glitch comes at once): hasGlitchStart tells the two apart.
    virtual int32_t getGlitchStartTime() const = 0;
    virtual bool hasGlitchStart() const = 0;
    // The seed of the next game's parameters: the random state of the next match started here
    // (startMatch takes it once). Without one the state stays as it is.
    // It is the running game's (the application's outside any running game).
    static void setMatchSeed(uint32_t seed);

    // Flags cleared, network ids based, players created, level started, first two world updates.
    virtual void startMatch() = 0;
    // The game is over (and, for a restart, the level is reloaded once the outro is over).
    virtual void endGame() = 0;
    virtual void endGameForRestart() = 0;
    virtual void setNextLevelPending() = 0;
    // Names of the four slots, rankings NONE 0, default costumes.
    virtual void initPlayersNames() = 0;
    virtual int32_t getLocalPlayerIndex() = 0;

    virtual void setLevel(LevelLayout* level) = 0;
    virtual LevelLayout* getLevel() const = 0;
    // Lays the level out; progress (may be null) grows by weight x 1000 in all.
    virtual void loadLevel(int32_t restart, std::atomic<int32_t>* progress, float weight) = 0;
    // Tears the level down; nothing without a level.
    virtual void unloadLevel() = 0;
    // The tile of the cell, out of the tiled world and activated as an actor; null for no tile.
    virtual Kesto::Entity* takeTileAsActor(int32_t column, int32_t row) = 0;
    virtual Kesto::Entity* findActorByGuid(uint16_t key) const = 0;

protected:
    // The seed setMatchSeed leaves for the next match, a record of the game's services.
    struct PendingMatchSeed {
        uint32_t seed = 0;
        bool set = false;
    };
};
