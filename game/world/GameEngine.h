#pragma once
// The game engine of a match: it owns the game world, the actor factory, the online manager and
// the collision manager, keeps the game clock, the UI state, the game-wide random state and the
// lists of active and newly spawned actors.

#include "game/characters/CollisionsMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameWorld.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Kesto {
class Entity;
}

class GameEngine {
public:
    // UI states: 0 running, 1 paused; odd states stop the presentation steps.
    static constexpr uint8_t kUIRunning = 0;
    static constexpr uint8_t kUIPaused = 1;

    GameEngine();
    virtual ~GameEngine();
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    // The one game engine, or null.
    static GameEngine* getInstance() { return s_instance; }

    GameWorld& getWorld() { return *m_world; }
    ActorFactory& getActorFactory() { return *m_actorFactory; }
    OnlineMgr& getOnlineMgr() { return *m_onlineMgr; }
    CollisionsMgr& getCollisionsMgr() { return *m_collisionsMgr; }

    // The game clock in milliseconds.
    int64_t getGameTime() const { return m_gameTime; }
    void setGameTime(int64_t ms) { m_gameTime = ms; }
    // The current frame's elapsed milliseconds.
    int64_t getFrameTime() const { return m_frameTime; }
    void setFrameTime(int64_t ms) { m_frameTime = ms; }
    uint8_t getUIState() const { return m_uiState; }
    void setUIState(uint8_t state) { m_uiState = state; }
    bool isGameStarted() const { return m_gameStarted; }
    void setGameStarted(bool started) { m_gameStarted = started; }
    bool isGameOver() const { return m_gameOver; }
    void setGameOver(bool over) { m_gameOver = over; }
    // Systems multiply their elapsed time by it.
    float getTimeSpeedFactor() const { return m_timeSpeedFactor; }

    // The game-wide random state (0 until seeded); callers step it with the game's generator.
    uint32_t* getRandomState() { return &m_randomState; }

    // Actors near the screen, in activation order.
    const std::vector<Kesto::Entity*>& getActiveActors() const { return m_activeActors; }
    // Actors spawned this frame; the next frame activates them.
    const std::vector<Kesto::Entity*>& getSpawnedActors() const { return m_spawnedActors; }
    void addSpawnedActor(Kesto::Entity* entity);
    // Activates the entities spawned since the last call and empties the list.
    void activateSpawnedActors();
    // False when already active; else Tile removed, Culled added, view created, listed.
    bool activateActor(Kesto::Entity* entity, bool notify);
    // False when not active; else Culled removed, unlisted, view released.
    bool deactivateActor(Kesto::Entity* entity);
    // The same for the entity at a list position; returns the position.
    size_t deactivateActorAt(size_t position);
    // Deferred destruction: marks the entity (DestroyEntityCpt), clears Active and takes it off
    // the active list; the entity goes at the next frame. Marking twice changes nothing.
    void destroyActor(Kesto::Entity* entity);

    void registerActorGuid(uint16_t key, Kesto::Entity* entity) { m_actorGuids[key] = entity; }
    void unregisterActorGuid(uint16_t key) { m_actorGuids.erase(key); }
    Kesto::Entity* findActorByGuidKey(uint16_t key) const;
    // The entity whose OnlineCpt holds the id, or null.
    Kesto::Entity* findEntityByOnlineId(uint32_t id);

protected:
    static GameEngine* s_instance;

    std::unique_ptr<GameWorld> m_world;
    std::unique_ptr<ActorFactory> m_actorFactory;
    std::unique_ptr<OnlineMgr> m_onlineMgr;
    std::unique_ptr<CollisionsMgr> m_collisionsMgr;
    std::vector<Kesto::Entity*> m_activeActors;
    std::vector<Kesto::Entity*> m_spawnedActors;
    std::map<uint16_t, Kesto::Entity*> m_actorGuids;
    int64_t m_gameTime = 0;
    int64_t m_frameTime = 0;
    float m_timeSpeedFactor = 1.0f;
    uint32_t m_randomState = 0;
    uint8_t m_uiState = kUIRunning;
    bool m_gameStarted = false;
    bool m_gameOver = false;
};
