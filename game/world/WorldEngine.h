#pragma once
// What the world's base asks of the game engine of a match (game/root's WorldEngine answers): its
// entity world and factory, the actors it keeps active, spawned and parked, its level's tiles and
// camera, its clock's state and its in-game interface. The layers above extend it with what they
// ask in turn (CharacterEngine, RulesEngine, OnlineEngine, PresentationEngine, HudEngine).

#include "engine/app/ViewMgr.h"
#include "game/world/ActorFactory.h"
#include "game/world/ActorGrid.h"
#include "game/world/Camera.h"
#include "game/world/GameServices.h"
#include "game/world/InGameUI.h"
#include "game/world/TiledWorld.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class World;
} // namespace Kesto

class WorldEngine : public Kesto::ViewMgr {
public:
    // UI states: 0 running, 1 paused; odd states stop the presentation steps.
    static constexpr uint8_t kUIRunning = 0;
    static constexpr uint8_t kUIPaused = 1;

    WorldEngine() = default;
    ~WorldEngine() override = default;
    WorldEngine(const WorldEngine&) = delete;
    WorldEngine& operator=(const WorldEngine&) = delete;

    // The running game's engine; outside any running game, the engine made last that still
    // lives (or the one set since), or null.
    static WorldEngine* getInstance() {
        WorldEngine* running = GameServices::runningEngine();
        return running ? running : s_instance;
    }
    // Makes another engine the one code outside any running game reaches.
    static void setInstance(WorldEngine* engine) { s_instance = engine; }
    // The current engine's interface, or null without an engine.
    static InGameUI* getRunningUI() {
        WorldEngine* engine = getInstance();
        return engine ? engine->getInGameUI() : nullptr;
    }

    // The services and match records of the engine's game.
    virtual GameServices& services() = 0;
    // The engine's game is the running one for the life of the guard: the engine's own entry
    // points (frame, paint, level and match starts) run under one; code driving a game from
    // outside those (a test, a device's receive step) takes one too.
    [[nodiscard]] GameServices::Running run() { return GameServices::Running(this, services()); }

    // The engine's entity world, and the same or null while the engine has no world.
    virtual Kesto::World& getEntityWorld() = 0;
    virtual Kesto::World* findEntityWorld() = 0;
    virtual ActorFactory& getActorFactory() = 0;
    // Actors parked away from the screen.
    virtual ActorGrid& getActorGrid() = 0;
    virtual TiledWorld* getTiledWorld() const = 0;
    // The current camera; null falls back to the engine's default camera (not owned).
    virtual Game::Camera& getCamera() = 0;
    virtual const Game::Camera& getCamera() const = 0;
    virtual void setCurrentCamera(Game::Camera* camera) = 0;
    virtual bool isGameStarted() const = 0;
    virtual bool isGameOver() const = 0;
    // The interface over the game (never null while the engine lives).
    virtual InGameUI* getInGameUI() = 0;

    // Actors near the screen, in activation order, and the ones spawned this frame.
    virtual const std::vector<Kesto::Entity*>& getActiveActors() const = 0;
    virtual const std::vector<Kesto::Entity*>& getSpawnedActors() const = 0;
    virtual void addSpawnedActor(Kesto::Entity* entity) = 0;
    virtual bool deactivateActor(Kesto::Entity* entity) = 0;
    // Deferred destruction: the entity goes at the next frame.
    virtual void destroyActor(Kesto::Entity* entity) = 0;

protected:
    // The engine made last that still lives: the fallback of code that runs outside any running
    // game (a menu, a tool) in a process where one engine plays; two games side by side each run
    // under their own guard and never read it.
    static WorldEngine* s_instance;
};
