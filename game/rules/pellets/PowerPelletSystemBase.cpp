/*
 * Takes one pellet of a kind from countdown to eating. On the host or offline, update runs the
 * spawn timer down and spawn posts an event with the tile, the reserved guid and the layout.
 * onSpawnEvent stores these, shows the effects and starts the appear timer, at whose end
 * createAnnouncedPellet builds the actor, so peers build the same pellet from the same event. The
 * canAccept methods judge an event without changing any state. m_pelletActive marks a pellet on
 * the board until release or restart, and tile and power draws both step the engine's random
 * state.
 */
#include "game/rules/pellets/PowerPelletSystemBase.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/EventPayloads.h"
#include "game/rules/pellets/PelletServices.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameTags.h"
#include "game/world/MatchServices.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <limits>

using Kesto::Entity;
using Kesto::Vector2;

namespace {
// Scores within this of the best one seen so far join the draw.
constexpr float kScoreTolerance = 0.01f;

bool isPowerType(int32_t type) { return type >= 0 && type <= 3; }
} // namespace

// --- Filters and lifecycle ---------------------------------------------------------------------

void PowerPelletSystemBase::createFilters(Kesto::World& world, uint32_t pelletTypeId) {
    m_filter = world.getFilterMgr().createFilter(getName(), 0);
    m_filter->addRequiredComponent(Kesto::Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(pelletTypeId);
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    // Each kind names its own filter, so the power-up and power-down systems do not create two
    // filters of one name in the same world.
    m_gulpers = world.getFilterMgr().createFilter(isPowerUpKind() ? "Power Up Pellet Gulpers" : "Power Down Pellet Gulpers", 0);
    m_gulpers->addRequiredComponent(Kesto::Component<TransformCpt>::GetTypeId());
    m_gulpers->addRequiredComponent(Kesto::Component<GulperCpt>::GetTypeId());
    m_gulpers->addRequiredTag(kTagActive);
}

void PowerPelletSystemBase::destroyFilters(Kesto::World& world) {
    if (m_filter) world.getFilterMgr().destroyFilter(m_filter);
    if (m_gulpers) world.getFilterMgr().destroyFilter(m_gulpers);
    m_filter = nullptr;
    m_gulpers = nullptr;
}

void PowerPelletSystemBase::restart() {
    m_timerRunning = true;
    // The count must be reset before getSpawnDelay is asked below, since a subclass may choose
    // between the initial and the respawn delay by it.
    m_spawnCount = 0;
    // Clearing the appear timer and the pending fields drops a pellet that was announced but has
    // not appeared yet.
    m_appearTimer = 0;
    m_pendingTile = Vector2i();
    m_pendingId = -1;
    m_pendingActor = 0;
    m_spawnTimer = getSpawnDelay();
    // A pellet that is already in the filter counts as active, so the restart does not lead to a
    // second one beside it.
    m_pelletActive = m_filter && m_filter->size() > 0;
    refillPool();
}

void PowerPelletSystemBase::rearm() {
    m_timerRunning = true;
    m_spawnTimer = getSpawnDelay();
}

void PowerPelletSystemBase::release() {
    ++m_releaseCount;
    // A release with no active pellet is counted but leaves the timer alone, so a countdown under
    // way is not started over.
    if (!m_pelletActive) return;
    m_pelletActive = false;
    rearm();
}

// --- Per frame ---------------------------------------------------------------------------------

void PowerPelletSystemBase::update(int64_t dt) {
    RulesEngine* engine = RulesEngine::getInstance();
    // canSpawn holds back both timers below. While it is false they stand still and keep their
    // values.
    if (!engine || !engine->isGameStarted() || engine->isGameOver() || !canSpawn()) return;
    // Only a running timer spawns: after a spawn the timer waits for the spawn event, a release
    // or a restart, so a respawn delay of 0 cannot announce a second pellet every frame.
    if (engine->isHostOrOffline() && m_timerRunning) {
        m_spawnTimer -= dt;
        if (m_spawnTimer <= 0) {
            m_timerRunning = false;
            spawn();
        }
    }
    // The appear timer also runs on peers that are not the host, since every peer that took the
    // spawn event builds the pellet itself.
    if (m_appearTimer >= 1) {
        m_appearTimer -= dt;
        if (m_appearTimer <= 0) createAnnouncedPellet();
    }
}

void PowerPelletSystemBase::spawn() {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return;
    const Vector2i tile = chooseSpawnTile();
    const uint32_t actor = getSpawnActor();
    const int64_t clock = engine->getGameTime();
    // The id is reserved before the pellet exists and goes out with the event, so the actor gets
    // the same guid wherever it is created and later events can name it.
    const int32_t guid = ActorFactory::reserveActorGuid();
    postSpawnEvent(clock, packTile(tile), guid, actor);
}

// --- Tile choice -------------------------------------------------------------------------------

std::vector<Vector2i> PowerPelletSystemBase::bestTiles(bool avoidHazards) {
    // Scores each free inner tile by its distance to the nearest title character or to the other
    // kind's pellet, and keeps the tiles whose score is about the largest. The list is empty
    // without a grid or when either side of the grid is no longer than kMinLevelSize.
    std::vector<Vector2i> best;
    const TiledWorld* grid = currentTiledWorld();
    if (!grid || grid->getWidth() <= kMinLevelSize || grid->getHeight() <= kMinLevelSize) return best;
    PelletServices& services = PelletServices::get();
    Vector2 other;
    const PowerPelletSystemBase* otherSystem = getOtherPelletSystem();
    // The other system also reports a pellet that is announced but not yet created, so two pellets
    // that spawn close together in time still keep apart.
    const bool hasOther = otherSystem && otherSystem->findPelletPosition(other);
    const float glitchMargin = getGlitchMargin();
    float bestScore = 0.0f;
    // The border is left out on both sides: with a border of 2 and a width of 20, columns 2 to 17
    // are tried.
    for (int32_t row = kSpawnBorder; row < grid->getHeight() - kSpawnBorder; ++row) {
        for (int32_t column = kSpawnBorder; column < grid->getWidth() - kSpawnBorder; ++column) {
            const Vector2i tile{column, row};
            if (isTileBlocked(tile)) continue;
            const Vector2 centre = tileCenter(tile);
            if (avoidHazards) {
                if (isWormholeNear(tile) || services.isInsideGlitchWithMargin(centre, glitchMargin) || isInDanger(centre)) continue;
            }
            // The score starts at the largest float so that the first distance replaces it and
            // each later one can only lower it.
            float score = std::numeric_limits<float>::max();
            if (m_gulpers) {
                for (Entity* gulper : m_gulpers->getEntities()) {
                    if (const TransformCpt* t = gulper->getComponent<TransformCpt>()) score = std::min(score, distanceToTileCenter(t->position, tile));
                }
            }
            if (hasOther) score = std::min(score, distanceToTileCenter(other, tile));
            // With a best score of 5.0, a tile at 5.02 clears the list and becomes the new best,
            // tiles at 5.005 and 4.995 join, and one at 4.98 is dropped. A joining tile does not
            // change bestScore, so near ties cannot creep upwards.
            if (score > bestScore + kScoreTolerance) {
                best.assign(1, tile);
                bestScore = score;
            } else if (score > bestScore - kScoreTolerance) {
                best.push_back(tile);
            }
        }
    }
    return best;
}

Vector2i PowerPelletSystemBase::chooseSpawnTile() {
    std::vector<Vector2i> best = bestTiles(true);
    // With every free inner tile ruled out by hazards the pellet still goes inside the maze.
    if (best.empty()) best = bestTiles(false);
    // The draw comes before the check for an empty list, so with an engine the random state
    // advances exactly once per call whatever tiles were found. Without an engine the draw stays 0
    // and the first tile is taken.
    uint32_t draw = 0;
    if (RulesEngine* engine = RulesEngine::getInstance()) draw = RulesEngine::stepRandom(*engine->getRandomState());
    if (best.empty()) {
        Kesto::logMessage("[pellets] warning: %s finds no free inner tile; the pellet goes to tile (0, 0)\n", getName());
        return Vector2i();
    }
    // The remainder keeps the index in range: a draw of 17 with 5 tiles picks index 2. The empty
    // list has to be handled first, because a remainder by 0 is undefined.
    return best[draw % best.size()];
}

// Prefers the position of a real pellet in the filter and falls back to the announced tile while
// the appear timer runs. On false the position is left untouched, so callers must check the result
// before using it.
bool PowerPelletSystemBase::findPelletPosition(Vector2& position) const {
    if (m_filter) {
        for (Entity* pellet : m_filter->getEntities()) {
            if (const TransformCpt* t = pellet->getComponent<TransformCpt>()) {
                position = t->position;
                return true;
            }
        }
    }
    if (m_appearTimer > 0) {
        position = tileCenter(m_pendingTile);
        return true;
    }
    return false;
}

uint64_t PowerPelletSystemBase::packTile(const Vector2i& tile) {
    // The column fills the low 32 bits and the row the high ones, so tile (3, 5) becomes
    // 0x0000000500000003. The step through uint32_t stops a negative column from spreading its
    // sign bits over the row.
    return static_cast<uint64_t>(static_cast<uint32_t>(tile.x)) | (static_cast<uint64_t>(static_cast<uint32_t>(tile.y)) << 32);
}

Vector2i PowerPelletSystemBase::unpackTile(uint64_t location) {
    // The cast back to a signed number restores negative coordinates, which lets the grid check in
    // canAcceptSpawn refuse them.
    return {static_cast<int32_t>(static_cast<uint32_t>(location & 0xFFFFFFFFu)), static_cast<int32_t>(static_cast<uint32_t>(location >> 32))};
}

// --- Announcement and appearance ---------------------------------------------------------------

bool PowerPelletSystemBase::canAcceptSpawn(const SpawnPowerPelletPayload& event) {
    // An active pellet refuses the event silently; the refusals below are logged because they
    // point to an event with unusable content.
    if (m_pelletActive) return false;
    if (!PelletServices::get().isPelletActor(isPowerUpKind(), static_cast<uint32_t>(event.actorChoice))) {
        Kesto::logMessage("[pellets] spawn event refused: layout %08x is no pellet of the %s\n", static_cast<uint32_t>(event.actorChoice),
                          getName());
        return false;
    }
    const Vector2i tile = unpackTile(event.location);
    const TiledWorld* grid = currentTiledWorld();
    // The tile comes straight from the event, so it is checked before onSpawnEvent places effects
    // on it. Without a grid no tile can be checked and the event is refused.
    if (!grid || !grid->isInside(tile.x, tile.y)) {
        Kesto::logMessage("[pellets] spawn event refused: tile (%d, %d) is outside the grid\n", tile.x, tile.y);
        return false;
    }
    return true;
}

void PowerPelletSystemBase::onSpawnEvent(const SpawnPowerPelletPayload& event) {
    // The count goes up before getSpawnDelay is asked, so the delay loaded here is already that of
    // a later pellet. The timer is loaded but stopped until a rearm, a release or a restart sets
    // it running.
    ++m_spawnCount;
    m_timerRunning = false;
    m_spawnTimer = getSpawnDelay();
    const Vector2i tile = unpackTile(event.location);
    if (RulesEngine* engine = RulesEngine::getInstance()) {
        const Vector2 centre = tileCenter(tile);
        for (const char* effect : {"fx_powerup_in_behind", "fx_powerup_in_ground", "fx_powerup_in_front"})
            engine->spawnActor(Kesto::HashedName(effect).value, centre);
    }
    PelletServices::get().playSound("PowerUpSpawn");
    m_appearTimer = getAppearDelay();
    // The id, layout and tile wait here until the appear timer runs out; the single set of fields
    // means that a further spawn event replaces them.
    m_pendingId = event.guid;
    m_pendingActor = static_cast<uint32_t>(event.actorChoice);
    m_pendingTile = tile;
}

void PowerPelletSystemBase::createAnnouncedPellet() {
    RulesEngine* engine = RulesEngine::getInstance();
    // Layout 0 stands for no pellet: isPelletActor lets such an event pass, its effects play, and
    // nothing is built here.
    if (!engine || m_pendingActor == 0) return;
    Entity* pellet = engine->getActorFactory().createActorWithGuid(m_pendingActor, static_cast<ActorGUID>(m_pendingId));
    if (!pellet) return;
    if (TransformCpt* t = pellet->getComponent<TransformCpt>()) t->setPosition(tileCenter(m_pendingTile));
    if (MatchServices::get().isOnlineGame()) {
        // Within an online game this test can only mean the host, which becomes the sender for the
        // pellet while the other peers receive. Offline neither role is given.
        if (engine->isHostOrOffline()) {
            PlayerServices::get().makeCharacterSender(pellet);
        } else {
            PlayerServices::get().makeCharacterReceiver(pellet);
        }
    }
    // The state is set before onPelletCreated, so the hook finds a standing pellet and may still
    // change that.
    if (CharacterCpt* character = pellet->getComponent<CharacterCpt>()) character->stateTypeId = Kesto::Component<StopStateCpt>::GetTypeId();
    onPelletCreated(pellet);
    engine->addSpawnedActor(pellet);
    // Set only once the actor exists; the early returns above leave the system without an active
    // pellet.
    m_pelletActive = true;
}

// --- Eating ------------------------------------------------------------------------------------

Entity* PowerPelletSystemBase::findByNetworkId(int32_t id) {
    RulesEngine* engine = RulesEngine::getInstance();
    return engine ? engine->findEntityByOnlineId(static_cast<uint32_t>(id)) : nullptr;
}

bool PowerPelletSystemBase::canAcceptEaten(const PowerPelletEatenPayload& event) {
    if (!isPowerType(event.powerType)) {
        Kesto::logMessage("[pellets] eaten event refused: power type %d is outside 0 to 3\n", event.powerType);
        return false;
    }
    Entity* pellet = findByNetworkId(event.pellet);
    // A taken flag exists only on a pellet with this system's component, so a pellet of the other
    // kind is refused. Only the presence of the flag is tested, not its value. While a title
    // character holds a power of this kind, further eatings are refused.
    return pellet && getTakenFlag(pellet) && !isPowerOfKindHeld();
}

// --- The power bag -----------------------------------------------------------------------------

void PowerPelletSystemBase::setAllowedPowers(const std::vector<int32_t>& choices) {
    // Compared as sets: the same choices in another order keep the bag as it is.
    bool changed = choices.size() != m_allowed.size();
    for (size_t i = 0; !changed && i < choices.size(); ++i)
        changed = std::find(m_allowed.begin(), m_allowed.end(), choices[i]) == m_allowed.end();
    // The mark is only set here and cleared by refillPool, so a change is not lost if the same
    // choices are passed again before the bag is refilled.
    if (changed) m_allowedChanged = true;
    m_allowed = choices;
}

void PowerPelletSystemBase::refillPool() {
    // A partly used bag stays as it is unless the choices changed, so a restart does not bring
    // back the powers already drawn.
    if (m_allowedChanged || m_pool.empty()) m_pool = m_allowed;
    m_allowedChanged = false;
}

// Draws without putting back: with the choices 0 to 3, four draws give each type once before the
// bag is filled again. The same type can still come twice in a row across a refill. Without
// choices the result is -1.
int32_t PowerPelletSystemBase::drawPowerType(const std::vector<int32_t>& choices) {
    setAllowedPowers(choices);
    refillPool();
    if (m_pool.empty()) return -1;
    uint32_t draw = 0;
    if (RulesEngine* engine = RulesEngine::getInstance()) draw = RulesEngine::stepRandom(*engine->getRandomState());
    // With the bag {0, 1, 2, 3} and a draw of 6 the index is 2, so type 2 is returned and {0, 1,
    // 3} remains. The type was just read from the bag, so the search below always finds it and the
    // erase is valid.
    const int32_t type = m_pool[draw % m_pool.size()];
    m_pool.erase(std::find(m_pool.begin(), m_pool.end(), type));
    return type;
}
