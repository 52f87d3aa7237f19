/*
 * Runs one game from level loading through frame updates to teardown, over an entity world it
 * owns. loadLevel instantiates the level's cells, startMatch creates the players and starts the
 * systems, then execute advances a frame and paint draws it; stop and unloadLevel undo this in
 * turn. An actor joins the active list through activateActor, which gives it a view and
 * kTagCulled, a tag that here marks entities in use, not hidden ones. New spawns wait in a queue
 * until the next execute. Many entry points first hold the result of run() in a local, so that it
 * lasts for the whole call.
 */
#include "game/root/GameEngine.h"

#include "game/presentation/TilesetAffinities.h"
#include "game/world/Tilesets.h"
#include "game/playerdata/SaveGame.h"
#include "game/characters/CollisionsMgr.h"
#include "game/hud/GameUI.h"
#include "game/online/OnlineMgr.h"
#include "game/root/GameWorld.h"

#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "game/rules/events/EventMgr.h"
#include "engine/ecs/Entity.h"
#include "game/world/OnlineComponents.h"
#include "game/world/GameTags.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/GameViewServices.h"
#include "game/world/LoadingProgress.h"
#include "engine/core/math/Interpolation.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/characters/input/TouchInputSystem.h"
#include "game/characters/paths/PathFollowerSystem.h"
#include "game/presentation/Display.h"
#include "game/presentation/DrawableManager.h"
#include "game/presentation/DrawableSystem.h"
#include "game/presentation/EntityViewServices.h"
#include "game/presentation/IngameCameraSystem.h"
#include "game/presentation/PresentationComponents.h"
#include "game/rules/RulesComponents.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/sound/MusicManager.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

namespace {
// The scheduler group the engine runs its world under.
constexpr uint64_t kIngameGroup = 4;
} // namespace

GameEngine::GameEngine(Services services) {
    s_instance = this;
    if (services == Services::OwnGame) m_ownServices = std::make_unique<GameServices>();
    // The services are either this engine's own or the application's shared ones; m_services is a
    // plain pointer, so just the own ones die with the engine.
    m_services = m_ownServices ? m_ownServices.get() : &GameServices::application();
    // What the engine installs and records while it is made belongs to its game.
    auto running = run();
    // The manager receives the address of m_randomState, the same state that startMatch overwrites
    // with the host's seed.
    m_drawableManager = std::make_unique<DrawableManager>(&m_randomState);
    m_display = std::make_unique<Display>();
    // The presentation draws the entities unless other view services were installed first.
    if (!GameViewServices::isInstalled()) {
        m_viewServices = std::make_unique<EntityViewServices>();
        GameViewServices::install(m_viewServices.get());
    }
    m_world = std::make_unique<GameWorld>();
    m_actorFactory = std::make_unique<ActorFactory>();
    ActorFactory::setInstance(m_actorFactory.get());
    m_actorFactory->world = m_world.get();
    // The order matters: setOnlineMgr(nullptr) falls back to m_onlineMgr, so that must exist
    // first, and the interface below takes its communication manager from the m_online this call
    // sets.
    m_onlineMgr = std::make_unique<OnlineMgr>(0);
    setOnlineMgr(nullptr);
    m_ui = std::make_unique<GameUI>(m_online->getComMgr());
    m_actorGuids.max_load_factor(1.0f);
    m_collisionsMgr = std::make_unique<CollisionsMgr>();
    m_world->getScheduler().setGroupMask(kIngameGroup);
    m_world->createDebugEntitySystem();
    m_display->onEngineCreated();
}

GameEngine::~GameEngine() {
    auto running = run();
    // The interface first, then the entities (with the systems' deactivation), then the
    // level-wide objects, the factory and the managers, then the lists and the world itself.
    m_ui.reset();
    m_actorGrid.clear();
    m_world->clear();
    m_drawableManager.reset();
    // The installed view services are withdrawn only if they are this engine's own, since the
    // global pointer would otherwise outlive them; services installed by someone else stay in
    // place.
    if (m_viewServices && &GameViewServices::get() == m_viewServices.get()) GameViewServices::install(nullptr);
    m_tiledWorld.reset();
    m_actorFactory.reset();
    m_collisionsMgr.reset();
    m_spawnPoints.clear();
    m_actorGuids.clear();
    m_spawnedActors.clear();
    m_activeActors.clear();
    m_world.reset();
    m_onlineMgr.reset();
    // A later engine may have replaced the instance in its constructor; in that case its pointer
    // must survive this destructor.
    if (s_instance == this) s_instance = nullptr;
}

Kesto::World& GameEngine::getEntityWorld() { return *m_world; }

Kesto::World* GameEngine::findEntityWorld() { return m_world.get(); }

void GameEngine::loadWorldData() { m_world->initDataManagers(); }

// The affinities are built from the world's data, so the data managers have to be initialised
// first.
void GameEngine::initWorldData() {
    loadWorldData();
    buildTilesetAffinities(Global_GD::get(), *m_world);
}

// Gives null when setInGameUI has installed an interface that is not a GameUI, so callers must
// check the result.
GameUI* GameEngine::getGameUI() { return dynamic_cast<GameUI*>(m_ui.get()); }

// Takes ownership and destroys the previous interface. Passing null brings back a plain GameUI,
// which keeps m_ui non-null for load, execute and paint, as they use it unchecked.
void GameEngine::setInGameUI(std::unique_ptr<InGameUI> ui) {
    m_ui = ui ? std::move(ui) : std::make_unique<GameUI>(m_online->getComMgr());
}

void GameEngine::load() { m_ui->load(); }

void GameEngine::unload() { m_ui->unload(); }

void GameEngine::showOnlineDebugWindow() { m_online->showDebugWindow(); }

const CharacterLinks* GameEngine::getCharacterLinks() const { return m_world ? &m_world->getCharacterLinks() : nullptr; }

EventLink* GameEngine::getEventLink() const { return m_online; }

// Null selects the engine's own manager. The previous manager is detached first, but only if it
// still points at this engine, so one already taken over by another engine keeps its new link. The
// engine does not own a manager passed in: the caller must keep it alive while it is set.
void GameEngine::setOnlineMgr(OnlineMgr* online) {
    if (m_online && m_online->getGameEngine() == this) m_online->setGameEngine(nullptr);
    m_online = online ? online : m_onlineMgr.get();
    m_online->setGameEngine(this);
    // A game of its own reaches its online manager through its services.
    if (m_ownServices) m_ownServices->setEventLink(m_online);
}

// Queues the entity for the next activateSpawnedActors. Null is ignored, so spawnActor can pass on
// the factory's result unchecked.
void GameEngine::addSpawnedActor(Entity* entity) {
    if (entity) m_spawnedActors.push_back(entity);
}

void GameEngine::activateSpawnedActors() {
    // The queue is swapped out before the loop: an activation that spawns further actors then
    // appends to the emptied member, not to the vector being walked, and those actors wait for the
    // next call.
    std::vector<Entity*> spawned;
    spawned.swap(m_spawnedActors);
    for (Entity* entity : spawned) activateActor(entity, true);
}

// Returns false for null and for an actor already in the list, so an actor gets one entry and one
// view. Taking off kTagTile turns a former tile into a plain actor. The notify flag is passed on
// to both tag changes.
bool GameEngine::activateActor(Entity* entity, bool notify) {
    if (!entity) return false;
    if (std::find(m_activeActors.begin(), m_activeActors.end(), entity) != m_activeActors.end()) return false;
    entity->removeTag(kTagTile, notify);
    entity->addTag(kTagCulled, notify);
    GameViewServices::get().createEntityView(entity);
    m_activeActors.push_back(entity);
    return true;
}

bool GameEngine::deactivateActor(Entity* entity) {
    auto it = std::find(m_activeActors.begin(), m_activeActors.end(), entity);
    if (it == m_activeActors.end()) return false;
    deactivateActorAt(static_cast<size_t>(it - m_activeActors.begin()));
    return true;
}

// Erasing shifts the following actors down, so the returned position is where the next one now
// sits: removing index 1 of A, B, C returns 1, which then holds C. A loop over the list must
// therefore not advance after a removal. A position past the end comes back unchanged.
size_t GameEngine::deactivateActorAt(size_t position) {
    if (position >= m_activeActors.size()) return position;
    Entity* entity = m_activeActors[position];
    entity->removeTag(kTagCulled, true);
    m_activeActors.erase(m_activeActors.begin() + static_cast<std::ptrdiff_t>(position));
    GameViewServices::get().releaseEntityView(entity);
    return position;
}

// Marks the entity for destruction and takes it out of play; its memory is not released here, so
// pointers held during the current call stay usable. The DestroyEntityCpt doubles as the guard
// that makes a second call do nothing.
void GameEngine::destroyActor(Entity* entity) {
    if (!entity || entity->getComponent<DestroyEntityCpt>()) return;
    entity->addComponent<DestroyEntityCpt>(nullptr, true);
    entity->removeTag(kTagActive, true);
    // An entity without this tag is not expected in the active list, which spares the linear
    // search.
    if (!entity->hasTag(kTagCulled)) return;
    auto it = std::find(m_activeActors.begin(), m_activeActors.end(), entity);
    if (it == m_activeActors.end()) return;
    entity->removeTag(kTagCulled, true);
    m_activeActors.erase(it);
    GameViewServices::get().releaseEntityView(entity);
}

// Null means either an unknown key or a key filed with a null entity; the other methods that walk
// this map allow for such entries too.
Entity* GameEngine::findActorByGuid(uint16_t key) const {
    auto it = m_actorGuids.find(key);
    return it == m_actorGuids.end() ? nullptr : it->second;
}

Entity* GameEngine::findEntityByOnlineId(uint32_t id) {
    // The online system's filter once the level runs; before that, every entity of the world.
    if (const OnlineSystem* online = m_world ? m_world->m_onlineSystem : nullptr; online && online->getFilter())
        return online->getOnlineEntityById(id);
    Entity* found = nullptr;
    m_world->getEntityMgr().forEachEntity([&](Entity* entity) {
        // The walk cannot be left early from inside the callback, so the remaining entities are
        // skipped and the first match stands.
        if (found) return;
        const OnlineCpt* online = entity->getComponent<OnlineCpt>();
        if (online && online->onlineId == id) found = entity;
    });
    return found;
}

// Removes a player's character from the game: its network sender and receiver go first, then its
// map entry, then the entity is marked by destroyActor. An unknown key does nothing, and an entry
// holding null is just erased.
void GameEngine::unregisterActorGuid(uint16_t key) {
    auto it = m_actorGuids.find(key);
    if (it == m_actorGuids.end()) return;
    // The pointer is copied out because erasing the entry invalidates the iterator, while the
    // entity is still needed for destroyActor.
    Entity* entity = it->second;
    if (!entity) {
        m_actorGuids.erase(it);
        return;
    }
    entity->removeComponent<CharacterSenderCpt>(true);
    entity->removeComponent<CharacterReceiverCpt>(true);
    // A character without an online player component is filed under the given key only.
    const OnlinePlayerCpt* player = entity->getComponent<OnlinePlayerCpt>();
    m_actorGuids.erase(player ? static_cast<uint16_t>(player->onlineIndex) : key);
    destroyActor(entity);
}

// Appends to the caller's vector without clearing it. Null entries are passed on as they are, and
// the order follows the hash map, so it must not be relied on to be the same on two devices.
void GameEngine::collectPlayerEntities(std::vector<Entity*>& entities) const {
    for (const auto& [key, entity] : m_actorGuids) entities.push_back(entity);
}

// Moves a tile out of the tile grid into the active list, so that from then on it is handled, and
// at unloadLevel destroyed, as an actor. Returns null when there is no tiled world or it yields no
// tile for the cell.
Entity* GameEngine::takeTileAsActor(int32_t column, int32_t row) {
    Entity* tile = m_tiledWorld ? m_tiledWorld->takeTile(column, row) : nullptr;
    if (!tile) return nullptr;
    tile->removeTag(kTagTile, true);
    // The view the tiled world gave it is forgotten; activation makes one of its own.
    GameViewServices::get().releaseEntityView(tile);
    activateActor(tile, true);
    return tile;
}

void GameEngine::spawnActor(uint32_t layoutHash, const Vector2& position) {
    addSpawnedActor(m_actorFactory->createActorAt(layoutHash, position));
}

// --- Match -----------------------------------------------------------------------------------

bool GameEngine::setUIStateWith(int32_t state, int32_t argument) {
    // Asking for the current state counts as success and triggers no enter or leave call.
    if (state == m_uiState) return true;
    MatchServices& match = MatchServices::get();
    // Going back to state 0 is granted unconditionally, even after the game is over, whereas other
    // states can be refused below.
    if (state == 0) {
        // The state is stored before the match is told, so a nested request for the same state
        // from within the callback returns at once instead of recursing.
        m_uiState = 0;
        match.leaveUIState(state, argument);
        return true;
    }
    if (m_gameOver || !match.acceptsUIState(state)) return false;
    m_uiState = static_cast<uint8_t>(state);
    match.enterUIState(state, argument);
    return true;
}

// While a game runs, an unplugged pad keeps its player: the engine notices the missing pad itself.
void GameEngine::start() {
    auto running = run();
    // This is the zero point from which updateTimeSpeedFactor measures its ramp.
    m_matchStartTime = getGameTime();
    if (BrovaInputMapper* mapper = BrovaInputMapper::getInstance()) mapper->setReassignOnDisconnect(false);
}

void GameEngine::stop() {
    auto running = run();
    m_ui->stop();
    getWorld().m_skinned3DObjectSystem->stopAll();
    getWorld().m_mirrorEffectSystem->stopAll();
    if (BrovaInputMapper* mapper = BrovaInputMapper::getInstance()) mapper->setReassignOnDisconnect(true);
    if (LevelSFXMgr* sfx = LevelSFXMgr::getInstance()) sfx->stopAll();
}

void GameEngine::computeGlitchStartTime() {
    const BattleConfig& config = getBattleConfig();
    // Cleared up front so that both early returns leave the glitch disabled.
    m_hasGlitchStart = false;
    const int32_t index = MatchServices::get().getGameDurationTimer();
    // The negative test has to come before the cast, which would turn -1 into a huge unsigned
    // index.
    if (index < 0 || static_cast<size_t>(index) >= config.gameDurationTimes.size()) {
        printText("[game] error: game duration %d is not one of the %zu battle durations; the glitch is disabled\n", index,
                  config.gameDurationTimes.size());
        m_glitchStartTime = -1;
        return;
    }
    if (!(config.glitchwaveSpeed != 0.0f) || !(config.glitchwaveApparitionSpeed != 0.0f)) {
        printText("[game] error: glitchwaveSpeed and glitchwaveApparitionSpeed must not be 0; the glitch is disabled\n");
        m_glitchStartTime = -1;
        return;
    }
    // Works backwards from the end of the game, in milliseconds. With a duration of 180000, an
    // initial radius of 20 and a speed of 0.5, the wave needs 40000 to close, so t1 is 140000. If
    // the apparition radius is 30 at an apparition speed of 2, the approach from 30 to 20 takes
    // another 5000, and the glitch starts at 135000. A short game can give a negative time, which
    // is why m_hasGlitchStart, not the sign, tells whether the value is valid.
    const int32_t t1 = static_cast<int32_t>(static_cast<float>(config.gameDurationTimes[static_cast<size_t>(index)]) -
                                            config.glitchwaveInitialRadius / config.glitchwaveSpeed * 1000.0f);
    const int32_t t2 = static_cast<int32_t>(static_cast<float>(t1) - (config.glitchwaveApparitionRadius - config.glitchwaveInitialRadius) /
                                                                         config.glitchwaveApparitionSpeed * 1000.0f);
    m_glitchStartTime = t2;
    m_hasGlitchStart = true;
}

// Accepts only the camera the engine owns; any other pointer, or null, is refused with false. If
// it is the current camera, the engine lets go of it before the deletion so that m_currentCamera
// does not dangle.
bool GameEngine::deleteLevelCamera(Game::Camera* camera) {
    if (!camera || camera != m_levelCamera.get()) return false;
    if (m_currentCamera == camera) setCurrentCamera(nullptr);
    m_levelCamera.reset();
    return true;
}

void GameEngine::startLevel() {
    auto running = run();
    m_world->startLevel();
    if (IngameCameraSystem* camera = m_world->m_ingameCameraSystem) camera->stopTransition();
    if (!m_tiledWorld) return;
    m_tiledWorld->registerTilesForDisplay();
    // instantiateLevel put kTagCulled on the tiles without notifying. It is taken off here with
    // notification, for tiles and for the actors in the grid, and then given back through
    // addCulledTagInRect, so the started systems see the change.
    for (int32_t row = 0; row < m_tiledWorld->getHeight(); ++row) {
        for (int32_t column = 0; column < m_tiledWorld->getWidth(); ++column) {
            if (Entity* tile = m_tiledWorld->getTile(column, row)) tile->removeTag(kTagCulled, true);
        }
    }
    const AARectangle level(0.0f, 0.0f, static_cast<float>(m_tiledWorld->getWidth()), static_cast<float>(m_tiledWorld->getHeight()));
    for (ActorGrid::RectIterator it = m_actorGrid.beginRect(level, true); !it.isEnd(); it.next()) {
        it.current()->removeTag(kTagCulled, true);
    }
    m_tiledWorld->addCulledTagInRect(true);
}

void GameEngine::startMatch() {
    auto running = run();
    MatchServices& match = MatchServices::get();
    m_matchFlag = false;
    // These flags must be down before the first execute, or a restart left over from the last
    // match would fire again.
    m_nextLevelPending = m_gameOver = m_restartRequested = m_gameStarted = false;
    // Every device of the match draws from the host's seed.
    PendingMatchSeed& pending = m_services->record<PendingMatchSeed>();
    if (pending.set) m_randomState = pending.seed;
    // A seed serves one match. Without a new one, the next match goes on from the current random
    // state.
    pending.set = false;
    // The base has to be set before createPlayers, so that the players' actors are already made
    // under this device's number.
    ActorFactory::setNetworkIdBase(m_online->getLocalPlayerIndex());
    match.createPlayers(*this);
    startLevel();
    if (match.getGameMode() == MatchServices::kModeBattle) computeGlitchStartTime();
    // The round.
    if (m_tiledWorld) m_tiledWorld->computeVisibleRect();
    m_ui->start();
    match.onRoundStart();
    m_display->createRenderStates();
    if (Display3DSystem* scene = m_world->m_display3DSystem) {
        scene->captureLevelInfo();
        // The maze is framed in the part of the screen the interface leaves to it.
        float top = 0.0f, bottom = 1.0f;
        m_ui->getPlayArea(top, bottom);
        if (m_tiledWorld)
            scene->frameLevel(static_cast<float>(m_tiledWorld->getWidth()), static_cast<float>(m_tiledWorld->getHeight()), top, bottom);
        else
            scene->clearFraming();
    }
    m_timeSpeedFactor = 1.0f;
    m_playTime = 0;
    // The world is updated with a time step of zero, so its systems run on the new players and
    // level before the first frame without moving the game's clock.
    m_world->update(0.0f);
    m_world->update(0.0f);
    m_uiState = 0;
}

void GameEngine::updateTimeSpeedFactor() {
    // The factor climbs from 1 to the configured maximum as the time since start() goes from 0 to
    // timeToMaxTimeSpeedFactor, and is clamped beyond it. It is recomputed from the clock on each
    // call, so skipped frames do not accumulate an error.
    const BattleConfig& config = getBattleConfig();
    const float sinceStart = static_cast<float>(getGameTime() - m_matchStartTime);
    // A ramp of zero length would leave the remapping with an empty input range, so it is handled
    // apart.
    if (config.timeToMaxTimeSpeedFactor <= 0) {
        // No ramp: the maximum factor from the start.
        m_timeSpeedFactor = config.maxTimeSpeedFactor;
        return;
    }
    m_timeSpeedFactor = Kesto::remapClamped(1.0f, config.maxTimeSpeedFactor, 0.0f,
                                            static_cast<float>(config.timeToMaxTimeSpeedFactor), sinceStart);
}

// Online, the players are ready when no slot is waiting, which the match reports as -1. Offline,
// the assigned pads must be connected and the application must not be paused.
bool GameEngine::arePlayersReady() {
    MatchServices& match = MatchServices::get();
    if (match.isOnlineGame()) return match.findWaitingSlot() == -1;
    return !m_applicationPaused && match.areAssignedPadsConnected();
}

void GameEngine::pauseIfPlayerMissing() {
    // Outside state 0 nothing is posted, so once the pause has changed the interface state the
    // event is not repeated in the following frames.
    if (m_uiState != 0) return;
    MatchServices& match = MatchServices::get();
    if (match.getGameKind() == MatchServices::kGameKindBattleArena || arePlayersReady()) return;
    match.postPauseEvent(getGameTime(), m_online->getLocalPlayerIndex(), match.findWaitingSlot());
}

void GameEngine::restartLevelIfRequested() {
    if (!m_restartRequested || !MatchServices::get().isOutroOver()) return;
    // The level has to be fetched before unloadLevel, which sets m_level to null; it is put back
    // afterwards because loadLevel reads it. unloadLevel also clears m_restartRequested, so one
    // request gives one restart.
    LevelLayout* level = MatchServices::get().getCurrentLevel();
    if (!level) level = m_level;
    stop();
    unloadLevel();
    m_level = level;
    loadLevel(1, nullptr, 1.0f);
    startMatch();
}

int32_t GameEngine::execute(int64_t dt) {
    KESTO_PROFILE_SCOPE("GameEngine::execute");
    auto running = run();
    updateTimeSpeedFactor();
    // Play time stands still after the game is over and while the interface is in a state other
    // than 0, such as a pause.
    if (!m_gameOver && m_uiState == 0) {
        m_playTime += dt;
        // The progression's play time; the next stamped save adds it to the total.
        if (dt > 0) SaveGame::get().getProgression().m_unsavedTimePlayedInMilliSeconds += static_cast<uint64_t>(dt);
    }
    pauseIfPlayerMissing();
    {
        KESTO_PROFILE_SCOPE("GameEngine::Update Tile Culling");
        if (m_tiledWorld) m_tiledWorld->updateCulling();
    }
    {
        KESTO_PROFILE_SCOPE("GameEngine::Manage Actors Activations");
        // New spawns come first, so they already belong to the active list when the deactivation
        // and activation passes run.
        activateSpawnedActors();
        desactivateActors();
        activateActors();
    }
    m_ui->execute(dt);
    // The game starts once the interface lets it run (the countdown's end).
    if (!m_gameStarted && MatchServices::get().getUIState() != 0) {
        m_gameStarted = true;
        if (MusicManager* music = MusicManager::getInstance()) music->playIngameLoop(0);
        MatchServices::get().showPauseButton();
    }
    // Done before the world's update, so that a restarted level is the one updated and drawn in
    // this frame, not the old one.
    restartLevelIfRequested();
    {
        KESTO_PROFILE_SCOPE("GameEngine::WorldProcess");
        m_world->update(static_cast<float>(dt));
    }
    m_display->execute();
    return -1;
}

void GameEngine::paint(Kesto::Graphic* graphic) {
    auto running = run();
    // The 3D scene first, under the view entities, then the touch controls over the frame; none
    // of it once the win screen covers the game. The interface over everything.
    if (!m_ui->isWinScreenReady()) {
        // The systems are handed over anew at each paint, so the display does not depend on
        // pointers from an earlier level.
        m_display->setSystems(m_world->m_display3DSystem, m_world->m_viewSystem);
        m_display->setTrails(m_world->m_gulperTrailSystem);
        m_display->paint(graphic);
        if (TouchInputSystem* touch = m_world->m_touchInputSystem) touch->paint(graphic);
    }
    m_ui->paint(graphic);
}

void GameEngine::endGame() {
    m_gameOver = true;
    endPlay();
}

// Ends the game like endGame but also raises the flag that restartLevelIfRequested waits for; the
// reload itself happens in a later step of execute, once the outro is over.
void GameEngine::endGameForRestart() {
    m_gameOver = true;
    m_restartRequested = true;
    endPlay();
}

void GameEngine::endPlay() {
    auto running = run();
    CharacterServices& characters = CharacterServices::get();
    characters.endAllPowerUps();
    characters.endAllPowerDowns();
    characters.stopPowerLoops();
    MatchServices::get().hidePauseButton();
}

// --- Level -----------------------------------------------------------------------------------

GameEngine::NeighbourMask GameEngine::getNeighbourMask(const LevelLayout& level, size_t layer, int32_t column, int32_t row,
                                                       int32_t width, int32_t height) {
    // Cells outside the level count as open, so the border needs no special treatment in the loop
    // below.
    const auto isWall = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const Entity* e = level.getCell(layer, x, y);
        const CollisionCpt* collision = e ? e->getComponent<CollisionCpt>() : nullptr;
        return collision && collision->isWall();
    };
    // The position in this table is the bit number: the four sides take bits 0 to 3, the diagonals
    // bits 4 to 7. Walls above (row + 1) and to the left give bits 0 and 3, a mask of 9.
    // Reordering the rows would change what chooseGroundActor and groundRotation receive.
    static const int32_t offsets[8][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    NeighbourMask result;
    result.isWall = isWall(column, row);
    for (int32_t bit = 0; bit < 8; ++bit) {
        if (isWall(column + offsets[bit][0], row + offsets[bit][1])) result.mask |= static_cast<uint8_t>(1u << bit);
    }
    return result;
}

GameEngine::WormholeSearch GameEngine::findWormholeAround(const LevelLayout& level, int32_t column, int32_t row, int32_t width,
                                                          int32_t height) {
    WormholeSearch result;
    // The window is the cell and its eight neighbours, cut at the level's edges: at column 0 it
    // spans columns 0 to 1. The first wormhole wins, lower layers before higher ones, then by row
    // and column.
    const int32_t x0 = std::max(column - 1, 0), x1 = std::min(column + 1, width - 1);
    const int32_t y0 = std::max(row - 1, 0), y1 = std::min(row + 1, height - 1);
    for (size_t layer = 0; layer < level.getLayerCount(); ++layer) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                const Entity* e = level.getCell(layer, x, y);
                const WormholeCpt* wormhole = e ? e->getComponent<WormholeCpt>() : nullptr;
                if (!wormhole) continue;
                result.found = true;
                result.column = x;
                result.row = y;
                // The direction becomes a unit step along one axis, with up as a growing row.
                switch (wormhole->direction) {
                case LEFT: result.dx = -1; break;
                case RIGHT: result.dx = 1; break;
                case UP: result.dy = 1; break;
                case DOWN: result.dy = -1; break;
                default: break;
                }
                return result;
            }
        }
    }
    return result;
}

Entity* GameEngine::buildGround(size_t layerIndex, int32_t column, int32_t row, int32_t width, int32_t height, bool notify) {
    const WormholeSearch wormhole = findWormholeAround(*m_level, column, row, width, height);
    // Walls are read from the layer just below the ground's, so layerIndex must be at least 1; at
    // 0 the unsigned subtraction would wrap. instantiateLevel skips ground in the first layer for
    // this reason.
    const NeighbourMask walls = getNeighbourMask(*m_level, layerIndex - 1, column, row, width, height);
    MatchServices& match = MatchServices::get();
    bool nearTeleporter = wormhole.found;
    const uint32_t layout = match.chooseGroundActor(walls.isWall, walls.mask, nearTeleporter, column, row, wormhole.column,
                                                    wormhole.row, wormhole.dx, wormhole.dy);
    Entity* ground = m_actorFactory->createActorNotify(layout, notify);
    if (!ground) return nullptr;
    if (Skinned3DObjectCpt* object = ground->getComponent<Skinned3DObjectCpt>()) {
        if (nearTeleporter) {
            // Near a wormhole the ground turns to match its direction: right 90, left 270, up 180,
            // and 0 for down or no direction. Elsewhere the rotation follows from the surrounding
            // walls.
            object->angles[2] = wormhole.dx == 1 ? 90.0f : wormhole.dx == -1 ? 270.0f
                                                       : wormhole.dy == 1    ? 180.0f
                                                                             : 0.0f;
        } else {
            object->angles[2] = static_cast<float>(match.groundRotation(walls.isWall, walls.mask));
        }
    }
    return ground;
}

void GameEngine::createCameraModifierActor() {
    static const HashedName cameraModifier("CameraModifier");
    Entity* actor = m_actorFactory->createActorNotify(cameraModifier.value, true);
    if (!actor) return;
    // The reset comes before the activation, so the actor does not enter play with values left in
    // its layout.
    if (CameraModifierCpt* modifier = actor->getComponent<CameraModifierCpt>()) modifier->reset();
    activateActor(actor, true);
}

void GameEngine::loadLevel(int32_t restart, std::atomic<int32_t>* progress, float weight) {
    auto running = run();
    if (!m_level) {
        printText("[game] error: no level to load\n");
        return;
    }
    // unloadLevel forbids guid allocation, so it has to be allowed again before the first actor is
    // made. The numbering also restarts, which gives a reloaded level the same starting point.
    ActorFactory::setGuidAllocForbidden(false);
    ActorFactory::resetActorGuids();
    MatchServices::get().onLevelLoad(*this, restart);
    const int32_t width = std::max(m_level->getWidth(), 0);
    const int32_t height = std::max(m_level->getHeight(), 0);
    // The tiled world and the grid's bounds must be ready before instantiateLevel, which files
    // tiles by cell and asks whether a cell is already taken.
    m_tiledWorld = std::make_unique<TiledWorld>(this, m_world.get());
    m_tiledWorld->setSize(width, height);
    m_actorGrid.setBounds(width, height);
    m_level->resetRuntimePaths();
    DrawableSystem::preparePooledDrawables(*m_level, m_drawableManager.get());
    instantiateLevel(progress, weight);
    m_collisionsMgr->rebuild();
    m_levelCamera = std::make_unique<Game::Camera>(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    // The scene camera shows the whole maze: so do the level camera's culling and activation, or
    // actors in the maze's outer rows would be parked while they are seen.
    m_levelCamera->frameArea(static_cast<float>(width) + 2.0f, static_cast<float>(height) + 2.0f);
    setCurrentCamera(m_levelCamera.get());
    createCameraModifierActor();
    m_tiledWorld->initCulling(this);
}

void GameEngine::instantiateLevel(std::atomic<int32_t>* progress, float weight) {
    auto running = run();
    MatchServices& match = MatchServices::get();
    m_world.get()->m_fruitSystem->reset();
    CharacterSystem* characters = m_world->m_characterSystem;
    characters->resetCharacterOffset();

    const int32_t width = std::max(m_level->getWidth(), 0);
    const int32_t height = std::max(m_level->getHeight(), 0);
    const size_t layers = m_level->getLayerCount();
    // The total counts every cell of every layer, empty ones included, to match the advance() at
    // the top of the loop: 20 by 30 cells in 3 layers make 1800 steps. The casts keep the product
    // from overflowing 32 bits.
    LoadingProgress loading(progress, weight, static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * layers);
    const bool tutorial = match.getGameMode() == MatchServices::kModeLearn;
    EntityMgr& entities = m_world->getEntityMgr();

    for (size_t i = 0; i < layers; ++i) {
        const int32_t layerType = m_level->getLayerType(i);
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                loading.advance();
                Entity* e = m_level->getCell(i, column, row);
                if (!e) continue;
                // Cells are one unit wide and entities sit at their centre: column 3 gives 3.5.
                const float cx = static_cast<float>(column) + 0.5f;
                const float cy = static_cast<float>(row) + 0.5f;
                Entity* q = nullptr;
                // Fruit in the layout is not instantiated; its cell is just recorded as a place
                // where the fruit system may spawn one.
                if (e->getComponent<PickableCpt>() && e->hasTag(kTagFruit)) {
                    m_world->m_fruitSystem->addSpawnCell(column, row);
                    continue;
                }
                if (e->hasTag(kTagGround)) {
                    if (i == 0) {
                        printText("[game] warning: ground at (%d, %d) in the first layer has no layer of walls below it; skipped\n",
                                  column, row);
                        continue;
                    }
                    q = buildGround(i, column, row, width, height, false);
                    if (q) activateActor(q, true);
                } else if (e->hasTag(kTagTile) && !m_tiledWorld->getTile(column, row)) {
                    // Reached only while the cell has no tile yet, so the lowest layer's tile goes
                    // into the tiled world. A further tile on the same cell falls through to the
                    // branches below and normally becomes an actor.
                    const uint32_t remapped = GameViewServices::get().remapSkinName(e->getGDHash());
                    q = entities.createEntityFrom(*e, false, false);
                    if (q) {
                        q->setGDHash(remapped);
                        m_tiledWorld->setTile(column, row, q);
                    }
                } else if (e->getComponent<GhostCpt>() && !match.areGhostsAllowed()) {
                    continue;
                } else if (e->getComponent<GulperCpt>() && !tutorial) {
                    // Outside the tutorial a Gulper in the layout is merely a marker: its cell
                    // centre becomes a spawn point and no entity is made.
                    m_spawnPoints.emplace_back(cx, cy);
                    continue;
                } else if (e->getComponent<GulperCpt>()) {
                    q = m_actorFactory->createActorFrom(*e, false);
                    if (q) {
                        GulperCpt* gulper = q->getComponent<GulperCpt>();
                        // Controller numbers in the layout count from 1 and player indices from 0,
                        // so controller 1 becomes player 0. Without any controller the index stays
                        // -1; if both kinds are present, the AI's index is written last and
                        // stands.
                        gulper->playerIndex = -1;
                        if (const LocalPlayerControllerCpt* local = q->getComponent<LocalPlayerControllerCpt>()) {
                            gulper->playerIndex = static_cast<int16_t>(local->controllerNum - 1);
                        }
                        if (const GulperAIControllerCpt* ai = q->getComponent<GulperAIControllerCpt>()) {
                            gulper->playerIndex = static_cast<int16_t>(ai->playerIndex - 1);
                        }
                        if (CharacterCpt* character = q->getComponent<CharacterCpt>()) {
                            character->characterOffset = characters->nextCharacterOffset();
                        }
                        // Before the game has started, a tenth of the configured time is given:
                        // 3000 becomes 300.
                        gulper->invincibility = getBattleConfig().invicibilityTime * (m_gameStarted ? 1.0f : 0.1f);
                        activateActor(q, true);
                    }
                } else {
                    q = m_actorFactory->createActorFrom(*e, false);
                    if (q) activateActor(q, true);
                }
                if (!q) continue;
                // Common tail.
                if (GhostCpt* ghost = q->getComponent<GhostCpt>()) {
                    if (CharacterCpt* character = q->getComponent<CharacterCpt>()) {
                        character->characterOffset = characters->nextCharacterOffset();
                    }
                    const LocalPlayerControllerCpt* local = q->getComponent<LocalPlayerControllerCpt>();
                    // The field is unsigned, so 0xFFFF takes the place of -1 for a ghost without a
                    // local player.
                    ghost->playerIndex = local ? static_cast<uint16_t>(local->controllerNum - 1) : uint16_t(0xFFFF);
                }
                if (TransformCpt* transform = q->getComponent<TransformCpt>()) transform->setPosition({cx, cy});
                if (std::vector<LevelPath>* paths = m_level->getRuntimePaths()) {
                    PathFollowerSystem::bindPath(q, *paths, Vector2i{column, row});
                }
                // Entities of the kLayerLD layer keep the view layer from their own layout; others
                // are overridden only when they lie in a decoration layer.
                if (ViewLayerCpt* viewLayer = q->getComponent<ViewLayerCpt>(); viewLayer && layerType != LevelLayout::kLayerLD) {
                    if (isDecorationLevelLayer(layerType)) viewLayer->layerType = levelLayerToIndex(layerType);
                }
                // Both tags are set silently, as the level is still incomplete; resendAllEntities
                // at the end deals with the whole world at once.
                q->addTag(kTagActive, false);
                q->addTag(kTagCulled, false);
            }
        }
    }
    loading.finish();

    static const HashedName background("bg");
    const uint32_t backgroundHash = GameViewServices::get().remapSkinName(background.value);
    // The background is centred on the maze and belongs to neither the active list nor the tile
    // grid, so the final destroyAllEntities in unloadLevel is what removes it.
    if (Entity* bg = entities.createEntityFromLD(&backgroundHash, false, true)) {
        TransformSystem::setPosition(bg, static_cast<float>(m_tiledWorld->getWidth()) * 0.5f,
                                     static_cast<float>(m_tiledWorld->getHeight()) * 0.5f);
        bg->addTag(kTagCulled, true);
        bg->addTag(kTagActive, true);
    } else {
        printText("[game] background layout %08x (%s) names no loaded layout; the level has no background\n", backgroundHash,
                  lookupHashedName(backgroundHash));
    }
    match.afterInstantiation(*this);
    if (Display3DSystem* scene = m_world->m_display3DSystem) scene->applyCurrentSkinPreset();
    m_world->resendAllEntities();
}

void GameEngine::unloadLevel() {
    // m_level is set to null below, so a second call without a load in between does nothing.
    if (!m_level) return;
    auto running = run();
    m_spawnPoints.clear();
    // Pending destructions are carried out first, while the level's systems and lists are still
    // there.
    m_world->m_destroyEntityMgr->update(true);
    m_world->endLevel();
    // The map does not own the characters: it just loses its entries here, and the entities go
    // with the lists and the entity manager below.
    for (const auto& [key, entity] : m_actorGuids) {
        if (!entity) continue;
        entity->removeComponent<CharacterSenderCpt>(true);
        entity->removeComponent<CharacterReceiverCpt>(true);
    }
    m_actorGuids.clear();
    for (Entity* spawned : m_spawnedActors) ActorFactory::destroyActor(spawned, false);
    m_spawnedActors.clear();
    // Taken from the back, which moves no other element, and removed from the list before being
    // destroyed, so the list does not hold a dead actor at any point.
    while (!m_activeActors.empty()) {
        Entity* actor = m_activeActors.back();
        actor->removeTag(kTagCulled, true);
        m_activeActors.pop_back();
        GameViewServices::get().releaseEntityView(actor);
        ActorFactory::destroyActor(actor, false);
    }
    m_actorGrid.destroyAll(false);
    if (m_tiledWorld) m_tiledWorld->destroyAllTiles(false);
    m_tiledWorld.reset();
    // The camera modifier deleted the level's camera at level end; a level without one leaves it
    // to go here. Whoever still pointed at it falls back.
    if (m_currentCamera == m_levelCamera.get()) setCurrentCamera(nullptr);
    m_levelCamera.reset();
    // The drawables are cleared after the actors and tiles that had views are gone.
    m_drawableManager->clear();
    m_level = nullptr;
    if (EventMgr* events = EventMgr::getInstance()) events->clearQueues();
    m_world->getFilterMgr().resetAll();
    m_gameOver = m_restartRequested = m_gameStarted = false;
    ActorFactory::resetActorGuids();
    // From here until the next loadLevel no actor guid may be handed out.
    ActorFactory::setGuidAllocForbidden(true);
    // Comes last as a sweep for entities that none of the lists above held.
    m_world->getEntityMgr().destroyAllEntities();
}
