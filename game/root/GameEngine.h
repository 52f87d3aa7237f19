#pragma once
// The game engine of a match: it owns the game world, the actor factory, the online manager and
// the collision manager, keeps the game clock, the UI state, the game-wide random state and the
// lists of active and newly spawned actors. It is a view manager whose own load, unload, start,
// stop, execute and paint replace the manager's; a match runs the same with or without a view
// manager around it. It answers what each layer below asks of it (WorldEngine, CharacterEngine,
// RulesEngine, OnlineEngine, PresentationEngine, HudEngine, MetaEngine, one over the other).

#include "game/playerdata/LeagueRanking.h"
#include "game/playerdata/SkinCostume.h"
#include "game/world/ActorFactory.h"
#include "game/world/ActorGrid.h"
#include "game/world/Camera.h"
#include "game/meta/MetaEngine.h"
#include "game/world/GameServices.h"
#include "game/world/InGameUI.h"
#include "game/world/MatchServices.h"
#include "game/world/LevelLayout.h"
#include "game/world/TiledWorld.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kesto {
class Entity;
class Graphic;
class World;
} // namespace Kesto
// The layers above the world's base, known here by name only: the game world (the composition
// root) and the managers the engine owns.
class CollisionsMgr;
class Display;
class DrawableManager;
class EventLink;
class GameViewServices;
class GameUI;
class GameWorld;
class OnlineMgr;
struct CharacterLinks;

class GameEngine : public MetaEngine {
public:
    explicit GameEngine(Services services = Services::Application);
    ~GameEngine() override;
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    // The running game's engine; outside any running game, the engine made last that still
    // lives (or the one set since), or null (WorldEngine::getInstance; setInstance sets the
    // latter).
    static GameEngine* getInstance() { return static_cast<GameEngine*>(WorldEngine::getInstance()); }

    // The services and match records of the engine's game.
    GameServices& services() override { return *m_services; }

    GameWorld& getWorld() { return *m_world; }
    // The same world as the engine's entity world, for code below the game world that needs its
    // entities and filters only.
    Kesto::World& getEntityWorld() override;
    // The same, or null while the engine has no world (during its destruction).
    Kesto::World* findEntityWorld() override;
    // The world's template and layer libraries made over the resource root and loaded.
    void loadWorldData() override;
    // The same, then the tile affinities of the world's templates.
    void initWorldData() override;
    // The systems the character code reaches, as the world wired them; null without a world.
    const CharacterLinks* getCharacterLinks() const override;
    ActorFactory& getActorFactory() override { return *m_actorFactory; }
    OnlineMgr& getOnlineMgr() override { return *m_online; }
    // The online manager as the events' link to the session.
    EventLink* getEventLink() const override;
    // The engine uses this manager (its own one when null) and the manager knows the engine.
    void setOnlineMgr(OnlineMgr* online) override;
    // The online manager shows its transport's debug window (nothing without a transport).
    void showOnlineDebugWindow();
    // The current cube skin's teleporter ground actor (a layout hash).
    uint32_t getCubeSkinValue() override { return MatchServices::get().teleporterGroundActor(); }
    CollisionsMgr& getCollisionsMgr() override { return *m_collisionsMgr; }
    // The shared view pools of the level's tiles and decorations.
    DrawableManager* getDrawableManager() override { return m_drawableManager.get(); }
    // The painter of the game frame.
    Display& getDisplay() override { return *m_display; }

    // The game clock in milliseconds.
    int64_t getGameTime() const override { return m_gameTime; }
    void setGameTime(int64_t ms) override { m_gameTime = ms; }
    // The current frame's elapsed milliseconds.
    int64_t getFrameTime() const override { return m_frameTime; }
    void setFrameTime(int64_t ms) override { m_frameTime = ms; }
    uint8_t getUIState() const override { return m_uiState; }
    // A change to a non-zero state is refused while the game is over or when the in-game
    // interface refuses it; 0 is always accepted. True when the state is the asked one afterwards
    // (setUIState(state) asks with the argument -1).
    bool setUIStateWith(int32_t state, int32_t argument) override;
    bool isGameStarted() const override { return m_gameStarted; }
    void setGameStarted(bool started) { m_gameStarted = started; }
    bool isGameOver() const override { return m_gameOver; }
    void setGameOver(bool over) { m_gameOver = over; }
    bool isRestartRequested() const { return m_restartRequested; }
    bool isNextLevelPending() const { return m_nextLevelPending; }
    // The match is over and its players leave (cleared by every match start), and the host of an
    // online match was lost; the meta state's playing rule reads both.
    bool isMatchEnded() const override { return m_matchFlag; }
    void setMatchEnded(bool ended) { m_matchFlag = ended; }
    bool isHostLost() const override { return m_hostLost; }
    void setHostLost(bool lost) { m_hostLost = lost; }
    // Systems multiply their elapsed time by it.
    float getTimeSpeedFactor() const override { return m_timeSpeedFactor; }
    // Sets the factor until the next frame recomputes it.
    void setTimeSpeedFactor(float factor) { m_timeSpeedFactor = factor; }
    // Milliseconds the match ran while not over and with no UI state up.
    int64_t getPlayTime() const override { return m_playTime; }
    int64_t getMatchStartTime() const { return m_matchStartTime; }
    // Play time at which the glitch appears (battle); -1 when the glitch is disabled. A short game
    // can have a start below 0 (the glitch comes at once): hasGlitchStart tells the two apart.
    int32_t getGlitchStartTime() const override { return m_glitchStartTime; }
    bool hasGlitchStart() const override { return m_hasGlitchStart; }
    void setApplicationPaused(bool paused) { m_applicationPaused = paused; }

    // The game-wide random state (0 until seeded); callers step it with stepRandom.
    uint32_t* getRandomState() override { return &m_randomState; }

    // --- In-game interface ---------------------------------------------------------------
    // The interface over the game (created with the engine; never null while the engine lives).
    InGameUI* getInGameUI() override { return m_ui.get(); }
    // The same as the game's own interface class, or null when another interface was installed.
    GameUI* getGameUI() override;
    // Replaces the interface (tests); null gives the engine a new interface of the game's own.
    void setInGameUI(std::unique_ptr<InGameUI> ui);
    // The debug windows switch (a debug key toggles it in debug builds).
    bool isDebugWindowsShown() const override { return m_debugWindowsShown; }
    void setDebugWindowsShown(bool shown) { m_debugWindowsShown = shown; }

    // --- Match -------------------------------------------------------------------------------
    // The in-game interface's data: the engine shows no background of its own, so nothing else
    // is loaded.
    void load() override;
    void unload() override;
    // Start of the engine's run: the match start time is the game clock.
    void start() override;
    void stop() override;
    // The engine is paused while an in-game interface state is up.
    bool isPaused() override { return m_uiState != kUIRunning; }
    // Loading and starting the engine as an element starts a match.
    void loadAndStart() override { startMatch(); }
    // Flags cleared, network ids based, players created, level started, first two world updates.
    void startMatch() override;
    // Systems' level start, tiles registered and tagged by the visible rectangle.
    void startLevel();
    // One frame of the match; -1.
    int32_t execute(int64_t dt) override;
    // Each painting of the game world: the touch input's paint, which cuts the swipes recognised
    // in the frame back to the finger's newest position.
    void paint(Kesto::Graphic* graphic) override;
    bool arePlayersReady() override;
    void pauseIfPlayerMissing();
    void restartLevelIfRequested();
    // The game is over (and, for a restart, the level is reloaded once the outro is over): every
    // title character's power-up and power-down ends, the power sound loops stop and the pause
    // button is hidden.
    void endGame() override;
    void endGameForRestart() override;
    void setNextLevelPending() override { m_nextLevelPending = true; }
    bool isNextLevelReady() override { return m_nextLevelPending && MatchServices::get().isOutroOver(); }

    // --- Level -------------------------------------------------------------------------------
    void setLevel(LevelLayout* level) override { m_level = level; }
    LevelLayout* getLevel() const override { return m_level; }
    TiledWorld* getTiledWorld() const override { return m_tiledWorld.get(); }
    const std::vector<Kesto::Vector2>& getSpawnPoints() const { return m_spawnPoints; }
    // The current camera's position.
    Kesto::Vector2 getCameraPosition() const override { return getCamera().getPosition(); }
    // The current camera: the level's camera (made by the level load, centred on the level) or
    // one set since; the engine's own default camera outside levels. Tile culling and the view
    // system look through it.
    Game::Camera& getCamera() override { return *m_currentCamera; }
    const Game::Camera& getCamera() const override { return *m_currentCamera; }
    // Null falls back to the engine's default camera. The camera is not owned.
    void setCurrentCamera(Game::Camera* camera) override { m_currentCamera = camera ? camera : &m_defaultCamera; }
    // The camera the level load made, or null (before a load, after the level ends).
    Game::Camera* getLevelCamera() const { return m_levelCamera.get(); }
    // Deletes the level camera when camera is it (the camera modifier does at level end), the
    // engine falling back to its default camera; any other camera is left alone (false).
    bool deleteLevelCamera(Game::Camera* camera) override;
    // Actors parked away from the screen.
    ActorGrid& getActorGrid() override { return m_actorGrid; }
    // Lays the level out; progress (may be null) grows by weight x 1000 in all.
    void loadLevel(int32_t restart, std::atomic<int32_t>* progress, float weight) override;
    void instantiateLevel(std::atomic<int32_t>* progress, float weight);
    // Tears the level down; nothing without a level.
    void unloadLevel() override;
    Kesto::Entity* buildGround(size_t layerIndex, int32_t column, int32_t row, int32_t width, int32_t height, bool notify);
    struct NeighbourMask {
        bool isWall = false;
        uint8_t mask = 0;
    };
    // Walls of the cell and of its eight neighbours inside the grid (bits 1 N, 2 E, 4 S, 8 W,
    // 16 NE, 32 SE, 64 SW, 128 NW with y up).
    static NeighbourMask getNeighbourMask(const LevelLayout& level, size_t layer, int32_t column, int32_t row,
                                          int32_t width, int32_t height);
    struct WormholeSearch {
        bool found = false;
        int32_t column = 0;
        int32_t row = 0;
        int32_t dx = 0;
        int32_t dy = 0;
    };
    // The first wormhole of the 3 x 3 window around the cell (layers, rows, columns in order).
    static WormholeSearch findWormholeAround(const LevelLayout& level, int32_t column, int32_t row, int32_t width,
                                             int32_t height);
    void createCameraModifierActor();
    // The tile of the cell, out of the tiled world and activated as an actor; null for no tile.
    Kesto::Entity* takeTileAsActor(int32_t column, int32_t row) override;
    // A new actor at the position, activated at the next frame.
    void spawnActor(uint32_t layoutHash, const Kesto::Vector2& position) override;

    // Actors near the screen, in activation order.
    const std::vector<Kesto::Entity*>& getActiveActors() const override { return m_activeActors; }
    // Actors spawned this frame; the next frame activates them.
    const std::vector<Kesto::Entity*>& getSpawnedActors() const override { return m_spawnedActors; }
    void addSpawnedActor(Kesto::Entity* entity) override;
    // Activates the entities spawned since the last call and empties the list.
    void activateSpawnedActors();
    // Active actors with a culling box wholly outside the visible area (and neither moving
    // linearly nor dead) leave the list for the entity grid and lose Culled.
    void desactivateActors();
    // Parked actors that still carry Active and whose culling box overlaps the visible area come
    // back into the list with Culled.
    void activateActors();
    // False when already active; else Tile removed, Culled added, view created, listed.
    bool activateActor(Kesto::Entity* entity, bool notify) override;
    // False when not active; else Culled removed, unlisted, view released.
    bool deactivateActor(Kesto::Entity* entity) override;
    // The same for the entity at a list position; returns the position.
    size_t deactivateActorAt(size_t position);
    // Deferred destruction: marks the entity (DestroyEntityCpt), clears Active and takes it off
    // the active list; the entity goes at the next frame. Marking twice changes nothing.
    void destroyActor(Kesto::Entity* entity) override;

    void registerActorGuid(uint16_t key, Kesto::Entity* entity) override { m_actorGuids[key] = entity; }
    // The entity loses its replication components and is marked for destruction; its map entry
    // goes (the entry of its own online index, or the given one when it has none).
    void unregisterActorGuid(uint16_t key) override;
    Kesto::Entity* findActorByGuid(uint16_t key) const override;
    void collectPlayerEntities(std::vector<Kesto::Entity*>& entities) const override;
    // The entity whose OnlineCpt holds the id, or null.
    Kesto::Entity* findEntityByOnlineId(uint32_t id) override;

    // --- Players (the title characters of the four slots; game/characters/PlayerCharacters.cpp) ---
    // Creates the characters of the slots by the online flag and the game mode.
    void createPlayers();
    // The slot's character from the game mode's layout, placed on spawn point order[slot];
    // null (logged) when the layout cannot be made.
    Kesto::Entity* createPlayerCharacter(int32_t slot, bool isBot, bool nonArena);
    Kesto::Entity* createBotPlayer(int32_t slot);
    Kesto::Entity* createHumanPlayer(int32_t slot, int32_t playerNumber);
    Kesto::Entity* createRemotePlayer(int32_t slot);
    // Names, drawn rankings and drawn costumes of the four slots.
    void initPlayersNamesAndSkins() override;
    // Names of the four slots, rankings NONE 0, default costumes.
    void initPlayersNames() override;
    // The slot record takes the slot's name, ranking and costume names; a bot, connected.
    static void fillPlayerSlot(int32_t slot);
    int32_t getLocalPlayerIndex() override;
    int32_t getPlayerCount() override;
    int32_t getHumanPlayerCount() override;
    // Online: whether this device is the host; offline: true.
    bool isHostOrOffline() override;

    // Player keys hash with 64-bit FNV-1a over their two bytes, low byte first.
    struct PlayerKeyHash {
        size_t operator()(uint16_t key) const {
            uint64_t h = 0xCBF29CE484222325ull;
            h = (h ^ (key & 0xFFu)) * 0x100000001B3ull;
            h = (h ^ (key >> 8)) * 0x100000001B3ull;
            return static_cast<size_t>(h);
        }
    };

public:
    // The glitch start of the battle's duration (startMatch runs it in a battle).
    void computeGlitchStartTime();

protected:
    void endPlay();
    void updateTimeSpeedFactor();

    // The services the engine's game owns (null when it plays with the application's), and the
    // ones it plays with.
    std::unique_ptr<GameServices> m_ownServices;
    GameServices* m_services = nullptr;

    std::unique_ptr<GameWorld> m_world;
    std::unique_ptr<ActorFactory> m_actorFactory;
    std::unique_ptr<OnlineMgr> m_onlineMgr;
    OnlineMgr* m_online = nullptr;
    std::unique_ptr<CollisionsMgr> m_collisionsMgr;
    std::unique_ptr<DrawableManager> m_drawableManager;
    std::unique_ptr<Display> m_display;
    // The presentation's view services, when the engine installed them.
    std::unique_ptr<GameViewServices> m_viewServices;
    std::unique_ptr<InGameUI> m_ui;
    bool m_debugWindowsShown = false;
    std::vector<Kesto::Entity*> m_activeActors;
    std::vector<Kesto::Entity*> m_spawnedActors;
    std::unordered_map<uint16_t, Kesto::Entity*, PlayerKeyHash> m_actorGuids;
    std::unique_ptr<TiledWorld> m_tiledWorld;
    LevelLayout* m_level = nullptr;
    std::vector<Kesto::Vector2> m_spawnPoints;
    Game::Camera m_defaultCamera;
    // The level's camera, from its load to its unload.
    std::unique_ptr<Game::Camera> m_levelCamera;
    Game::Camera* m_currentCamera = &m_defaultCamera;
    ActorGrid m_actorGrid;
    int64_t m_matchStartTime = 0;
    int64_t m_playTime = 0;
    int32_t m_glitchStartTime = 0;
    bool m_hasGlitchStart = false;
    bool m_nextLevelPending = false;
    bool m_restartRequested = false;
    bool m_matchFlag = false;
    bool m_hostLost = false;
    bool m_applicationPaused = false;
    int64_t m_gameTime = 0;
    int64_t m_frameTime = 0;
    float m_timeSpeedFactor = 1.0f;
    uint32_t m_randomState = 0;
    uint8_t m_uiState = kUIRunning;
    bool m_gameStarted = false;
    bool m_gameOver = false;
};
