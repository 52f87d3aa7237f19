/*
 * Advances the maze's characters once per update, in three passes over entity filters: movers,
 * bumped characters, then stopped ones. The first two passes work out a speed, hand it to
 * moveCharacter, and let stepAlongDirection compute the new position and motion on plain values
 * before anything is written back. Wall bumps and wormhole jumps are reported by that step as
 * flags and acted on afterwards. Remote characters take the same path, with a wish and an extra
 * speed derived from their received state. The filters exist only between userActivate and
 * userDeactivate, and the wormhole list is filled at level start.
 */
#include "game/characters/movement/MovementSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/input/HapticMgr.h"
#include "game/characters/BoundingBoxSystems.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/movement/MovementServices.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/PowerUpPelletCpt.h"
#include "game/world/WormholeCpt.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/OnlineDevice.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldSystems.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

namespace {

bool isZero(const Vector2& v) { return v.x == 0.0f && v.y == 0.0f; }
// The cell whose square holds the position (rounded down, so below 0 is outside the level).
Vector2i cellBelow(const Vector2& p) { return {static_cast<int32_t>(std::floor(p.x)), static_cast<int32_t>(std::floor(p.y))}; }
// Two zero vectors also count as reversed, so a caller that cares about standing still tests for
// zero itself.
bool isReverseOf(const Vector2& v, const Vector2& motion) { return v.x == -motion.x && v.y == -motion.y; }

EntityFilter* createFilter(World& world, const char* name, uint32_t stateType, bool gulpersOnly) {
    EntityFilter* filter = world.getFilterMgr().createFilter(name, 0);
    filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    filter->addRequiredComponent(stateType);
    if (gulpersOnly) filter->addRequiredComponent(Component<GulperCpt>::GetTypeId());
    filter->addRequiredTag(kTagActive);
    filter->addRequiredTag(kTagCulled);
    return filter;
}

// Takes the pointer by reference to null it, so a second call does nothing and the update passes,
// which test their filter first, return early.
void destroyFilter(World& world, EntityFilter*& filter) {
    if (filter) world.getFilterMgr().destroyFilter(filter);
    filter = nullptr;
}

// The entity's bounding box moved to its position; false without a transform or a bounding box.
bool entityBounds(Entity* entity, AARectangle& box) {
    const auto* transform = entity->getComponent<TransformCpt>();
    const auto* bounds = entity->getComponent<BoundingBoxCpt>();
    if (!transform || !bounds) return false;
    // The box is brought up to date before it is read on the next line; swapping the two could use
    // an outdated box.
    BoundingBoxSystem::ensureBox(entity, false);
    box = bounds->box.translated(transform->position);
    return true;
}

bool isLocalPlayerEntity(const Entity* entity) { return entity->getComponent<LocalPlayerControllerCpt>() != nullptr; }

int64_t gameTime() {
    const CharacterEngine* engine = CharacterEngine::getInstance();
    return engine ? engine->getGameTime() : 0;
}

} // namespace

bool MovementSystem::userActivate() {
    World& world = *getWorld();
    m_moveFilter = createFilter(world, "Move state system", Component<MoveStateCpt>::GetTypeId(), false);
    // Only this filter also asks for a GulperCpt, so a bumped entity without one is not pushed by
    // updateBumped.
    m_bumpFilter = createFilter(world, "Bump state system", Component<BumpStateCpt>::GetTypeId(), true);
    m_stopFilter = createFilter(world, "Stop move system", Component<StopStateCpt>::GetTypeId(), false);
    m_directionFilter = createFilter(world, "Direction system", Component<DirectionCpt>::GetTypeId(), false);
    return true;
}

bool MovementSystem::userDeactivate() {
    World& world = *getWorld();
    destroyFilter(world, m_moveFilter);
    destroyFilter(world, m_bumpFilter);
    destroyFilter(world, m_stopFilter);
    destroyFilter(world, m_directionFilter);
    // The world's entities are gone or going: no wormhole may stay listed.
    MovementServices::get().collectWormholes(nullptr);
    return true;
}

void MovementSystem::setSpeedLevel(int32_t level) {
    const int32_t clamped = std::clamp(level, 0, 2);
    if (clamped != level) printText("[game] warning: speed level %d is outside 0..2; %d is used\n", level, clamped);
    m_speedLevel = clamped;
}

void MovementSystem::onLevelStart() {
    if (m_directionFilter) {
        for (Entity* entity : m_directionFilter->getEntities()) {
            DirectionCpt* direction = entity->getComponent<DirectionCpt>();
            // Only the wish is seeded, not the motion: the first step that finds the neighbouring
            // tile free turns the wish into motion.
            direction->wishedDirection = directionToVector(direction->direction);
        }
    }
    // Any other mode keeps the speed level that was set before.
    const int32_t mode = MatchServices::get().getGameMode();
    if (mode == MatchServices::kModeBattle) setSpeedLevel(MovementServices::get().getBattleDifficulty());
    else if (mode == MatchServices::kModeLearn) setSpeedLevel(0);
    MovementServices::get().collectWormholes(currentTiledWorld());
}

void MovementSystem::onLevelEnd() { MovementServices::get().collectWormholes(nullptr); }

void MovementSystem::update(int64_t dt) {
    const CharacterEngine* engine = CharacterEngine::getInstance();
    // Without an engine, before the start and after the end nothing moves, and stop times do not
    // advance either.
    if (!engine || !engine->isGameStarted() || engine->isGameOver()) return;
    // Movers go first, so a character that returns to the move state in one of the later passes is
    // not also moved as a mover in the same update.
    updateMovers(dt);
    updateBumped(dt);
    updateStopped(dt);
}

// Each loop holds its filter locked: a state switch or a death made during the walk takes effect
// when the walk ends, and every character is visited once.
void MovementSystem::updateMovers(int64_t dt) {
    if (!m_moveFilter) return;
    MovementServices& services = MovementServices::get();
    EntityFilterLock lock(m_moveFilter);
    for (Entity* entity : m_moveFilter->getEntities()) {
        // A wall effect of 1 marks the mover dead through setDead; from the next update on it is
        // skipped here and keeps its last position and flags.
        if (entity->getComponent<DeadCpt>()) continue;
        MoveStateCpt* move = entity->getComponent<MoveStateCpt>();
        DirectionCpt* direction = entity->getComponent<DirectionCpt>();
        if (!move || !direction) continue;
        // Cleared before the step, so after the pass the two flags describe this frame alone.
        move->hitWall = false;
        move->teleported = false;
        const Vector2 wished = getWishedDirection(entity);
        // Turning back needs no tile centre: a mover with motion (1, 0) and wish (-1, 0) flips at
        // once, even in the middle of a tile. Other turns wait for findTurnTile.
        if (!isZero(wished) && isReverseOf(wished, direction->motion)) direction->motion = wished;
        // The catch-up part can be negative. If it outweighs the normal speed, the step returns
        // without moving, so a remote character that is too far ahead waits.
        const float speed = computeSpeed(entity).speed + remoteCatchUpSpeed(entity);
        moveCharacter(entity, true, move->getWallEffect(), dt, speed);
        services.snapIfOutsideSmoothing(entity);
    }
}

void MovementSystem::updateBumped(int64_t dt) {
    if (!m_bumpFilter) return;
    MovementServices& services = MovementServices::get();
    EntityFilterLock lock(m_bumpFilter);
    for (Entity* entity : m_bumpFilter->getEntities()) {
        const float speed = computeSpeed(entity).speed + remoteCatchUpSpeed(entity);
        // Turning is off, so a bumped character keeps its line whatever its controller wishes;
        // wall effect 0 makes a wall end the bump.
        moveCharacter(entity, false, 0, dt, speed);
        services.snapIfOutsideSmoothing(entity);
    }
}

void MovementSystem::updateStopped(int64_t dt) {
    if (!m_stopFilter) return;
    const BattleConfig& config = getBattleConfig();
    EntityFilterLock lock(m_stopFilter);
    for (Entity* entity : m_stopFilter->getEntities()) {
        StopStateCpt* stop = entity->getComponent<StopStateCpt>();
        if (!stop) continue;
        stop->elapsed += dt;
        // With a duration of 500 and frames of 16 ms, the stop lasts until elapsed reaches 512,
        // since 496 is not past the limit. The default duration of -1 selects the configured time.
        const int32_t limit = stop->duration > 0 ? static_cast<int32_t>(stop->duration) : config.energizerShockwaveStopDuration;
        if (stop->elapsed <= limit) continue;
        CharacterCpt* character = entity->getComponent<CharacterCpt>();
        if (!character) continue;
        CharacterCpt::switchToMoveState(*character);
        // Added to the boost rather than assigned, so a boost the character still has is kept.
        character->speedBoost += config.speedBoostAfterStop;
    }
}

MovementSystem::Speed MovementSystem::computeSpeed(const Entity* entity) const {
    const BattleConfig& config = getBattleConfig();
    const MoveStateCpt* move = entity->getComponent<MoveStateCpt>();
    const float base = move ? move->getSpeed(m_speedLevel) : 0.0f;
    // An entity without a MoveStateCpt has a base of 0 and counts as affected by hurry-up.
    const bool notAffected = move ? !move->isSpeedAffectedByHurryUp() : false;
    float v = base;
    // A bump replaces the walking speed instead of adding to it.
    if (const BumpStateCpt* bump = entity->getComponent<BumpStateCpt>()) v = bump->getBumpSpeed() * bump->speedFactor;
    float sum = 0.0f;
    if (const CharacterCpt* character = entity->getComponent<CharacterCpt>()) sum += character->dotSpeedBonus + character->speedBoost;
    if (const GulperCpt* gulper = entity->getComponent<GulperCpt>()) sum += gulper->speedMultiplier;
    if (const PowerUpPelletCpt* pellet = entity->getComponent<PowerUpPelletCpt>(); pellet && pellet->isInPanic) {
        // Added to the speed itself, not to the sum, so the factor and the level's multiplier
        // scale it too.
        v += config.energizerPanicSpeedBonus;
    }
    // A time factor of 1 adds nothing, and 1.2 adds 0.2.
    if (const CharacterEngine* engine = CharacterEngine::getInstance()) sum += engine->getTimeSpeedFactor() - 1.0f;
    if (!notAffected && MovementServices::get().isHurryUp()) {
        sum = sum / config.hurryUpSpeedMultiplierDivider + config.hurryUpSpeedMultiplierFixValue;
    }
    const float m = config.globalSpeedMultipliers[static_cast<size_t>(std::clamp(m_speedLevel, 0, 2))];
    // Penalties below -1 are cut to a factor of 0, so a character cannot be driven backwards by
    // them.
    float speed = m * (v * std::max(sum + 1.0f, 0.0f));
    // A floor, not part of the factor: base 4 with a multiplier of 0.5 and no bonuses gives 2,
    // which is raised to 4 again.
    if (speed < base) speed = base;
    return {speed, m};
}

float MovementSystem::remoteCatchUpSpeed(const Entity* entity) const {
    MovementServices::ReceivedState received;
    if (!MovementServices::get().getReceivedState(entity, received)) return 0.0f;
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    const DirectionCpt* direction = entity->getComponent<DirectionCpt>();
    if (!transform || !direction) return 0.0f;
    const Vector2 error = received.position - transform->position;
    const float s = error.length() * getBrovaGlobalParams().multiSmoothLerpValue;
    // Only an error pointing exactly against the motion slows the character. With motion (1, 0),
    // an error of (-2, 0) and a lerp value of 3 the result is -6; an error ahead or to the side
    // gives +6.
    return isReverseOf(directionToVector(vectorToDirection(error)), direction->motion) ? -s : s;
}

Vector2 MovementSystem::getWishedDirection(const Entity* entity) const {
    const DirectionCpt* direction = entity->getComponent<DirectionCpt>();
    if (!direction) return {0.0f, 0.0f};
    MovementServices::ReceivedState received;
    if (!MovementServices::get().getReceivedState(entity, received)) return direction->wishedDirection;
    // The motion already matches the received one, so no turn is wanted and any remaining distance
    // is left to remoteCatchUpSpeed.
    if (received.motion == direction->motion) return {0.0f, 0.0f};
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    const Vector2 here = transform ? transform->position : Vector2();
    return directionToVector(vectorToDirection(received.position - here));
}

void MovementSystem::moveCharacter(Entity* entity, bool allowTurn, int32_t wallEffect, int64_t dt, float speed) {
    TransformCpt* transform = entity->getComponent<TransformCpt>();
    DirectionCpt* direction = entity->getComponent<DirectionCpt>();
    if (!transform || !direction) return;
    Vector2 position = transform->position;
    Vector2 motion = direction->motion;
    const Vector2 wished = getWishedDirection(entity);
    bool teleported = false, bumped = false;
    // Works on copies of position and motion. At most one of the two flags comes back true,
    // because the step returns as soon as it sets either.
    stepAlongDirection(allowTurn, wished, dt, position, motion, teleported, bumped, speed);
    // Reads the transform before the new position is stored, so the collider reflects where the
    // entity stood at the start of the step.
    updateTeleportCollider(entity);
    // Stored before the handlers run, so that they and the services they call find the entity at
    // its new place and motion.
    transform->position = position;
    direction->motion = motion;
    if (bumped) onWallBump(entity, wallEffect, position);
    if (teleported) onTeleported(entity, *transform, position);
}

void MovementSystem::stepAlongDirection(bool allowTurn, const Vector2& wished, int64_t dt, Vector2& position, Vector2& motion,
                                        bool& teleported, bool& bumped, float speed) {
    // Distance in tiles: 5 tiles per second over 16 ms gives 0.08.
    float d = speed / 1000.0f * static_cast<float>(dt);
    Vector2 from = position;
    // A unit wish turns at most once per step; the bound only guards against other vectors.
    for (int32_t pass = 0; pass < kMaxCrossedTiles; ++pass) {
        // Written as a negation so that NaN is refused along with zero and negative distances.
        if (!(d > 0.0f)) return;
        const Vector2 next = from + motion * d;
        position = next;
        const Vector2i toTile = positionToTile(next);
        Vector2 step = next - from;
        step.normalize();
        // Leaving a cell is told by the cells below the positions: truncation would keep a mover
        // that walks out of the level's left or bottom edge "in" the edge cell for a whole tile
        // more, past a wormhole on that edge.
        if (cellBelow(from) != cellBelow(next)) {
            if (const WormholeCpt* wormhole = crossWormhole(cellBelow(from), motion)) {
                // The mover lands on the destination's centre with its motion unchanged, and the
                // rest of the step's distance is dropped.
                position = from = tileCenter(wormholeDestination(*wormhole));
                teleported = true;
                return;
            }
        }
        const Vector2i a = leadingTile(from, step);
        const Vector2i b = leadingTile(next, step);
        // No new leading tile was reached, so there is nothing to search. A standing mover is let
        // through despite equal tiles, because it still has to be able to take up a wish.
        if (a == b && !isZero(motion)) {
            if (isTileBlocked(b)) {
                position = tileCenter(toTile);
                motion = {0.0f, 0.0f};
                bumped = true;
            }
            return;
        }
        Vector2i tile;
        // Tried before the stop search, so a mover whose path is blocked further on turns off
        // instead of bumping when its wished side is free.
        if (allowTurn && findTurnTile(a, b, wished, step, tile)) {
            motion = wished;
            from = tileCenter(tile);
            // The distance past the turn centre is spent along the new direction: a centre passed
            // 0.03 tiles ago leaves d at 0.03 for the next pass. That pass also checks walls and
            // wormholes on the new course.
            d = (next - from).length();
            continue;
        }
        if (findStopTile(a, b, step, tile)) {
            position = tileCenter(tile);
            motion = {0.0f, 0.0f};
            bumped = true;
        }
        return;
    }
}

const WormholeCpt* MovementSystem::crossWormhole(const Vector2i& fromTile, const Vector2& motion) {
    const WormholeCpt* wormhole = wormholeAt(fromTile);
    // The motion has to equal the entry direction exactly; leaving the tile any other way is an
    // ordinary step.
    return wormhole && directionToVector(static_cast<Direction>(wormhole->direction)) == motion ? wormhole : nullptr;
}

bool MovementSystem::findTurnTile(const Vector2i& a, const Vector2i& b, const Vector2& wished, const Vector2& step, Vector2i& turnTile) {
    // No wish, or a wish to go straight on, needs no turn.
    if (isZero(wished) || wished == step) return false;
    Vector2i t = a;
    for (int32_t i = 0; i < kMaxCrossedTiles; ++i) {
        // From a = (3, 2) to b = (5, 2) with step (1, 0) and wish (0, 1), the tiles tested are (3,
        // 3) and (4, 3); b itself is left for a later step. Testing before comparing with b means
        // that the mover's own tile is examined even when a equals b.
        if (!isTileBlocked(neighbourTile(t, wished))) {
            turnTile = t;
            return true;
        }
        t = neighbourTile(t, step);
        if (t == b) return false;
    }
    printText("time : %ld\n", static_cast<long>(gameTime()));
    return false;
}

bool MovementSystem::findStopTile(const Vector2i& a, const Vector2i& b, const Vector2& step, Vector2i& stopTile) {
    Vector2i t = a;
    for (int32_t i = 0; i < kMaxCrossedTiles; ++i) {
        // From a = (3, 2) to b = (5, 2) with (5, 2) blocked, (3, 2) passes and (4, 2) is the stop
        // tile. If only (6, 2) is blocked, b is reached first and the result is false.
        if (isTileBlocked(neighbourTile(t, step))) {
            stopTile = t;
            return true;
        }
        t = neighbourTile(t, step);
        if (t == b) return false;
    }
    return false;
}

void MovementSystem::updateTeleportCollider(Entity* entity) {
    TeleportColliderCpt* collider = entity->getComponent<TeleportColliderCpt>();
    if (!collider) return;
    AARectangle box;
    if (!entityBounds(entity, box)) {
        collider->active = false;
        return;
    }
    const Vector2 position = entity->getComponent<TransformCpt>()->position;
    // Width plus height is at least the box's diagonal, so as long as the box encloses the
    // entity's position, a wormhole inside it lies within the radius.
    Entity* nearest = MovementServices::get().findNearestWormhole(position, box.getWidth() + box.getHeight());
    const WormholeCpt* wormhole = nearest ? nearest->getComponent<WormholeCpt>() : nullptr;
    const TransformCpt* at = nearest ? nearest->getComponent<TransformCpt>() : nullptr;
    if (wormhole && at && box.contains(at->position.x, at->position.y)) {
        collider->active = true;
        // The shift from entrance to exit: an entrance at (0.5, 7.5) and a destination centre at
        // (18.5, 7.5) give (18, 0). It is meaningful only while active is true, since the other
        // branches leave the old value.
        collider->offset = tileCenter(wormholeDestination(*wormhole)) - at->position;
    } else {
        collider->active = false;
    }
}

void MovementSystem::onWallBump(Entity* entity, int32_t wallEffect, const Vector2& position) {
    static const HashedName kBumpChild("PlayerBump");
    static const HashedName kBumpEffect("fx_wall_bump_front");
    MovementServices& services = MovementServices::get();
    if (MoveStateCpt* move = entity->getComponent<MoveStateCpt>()) move->hitWall = true;
    if (ChildTransformSystem* children = getWorld()->find<ChildTransformSystem>()) {
        children->createChildReturn(entity, kBumpChild.value, kBumpEffect.value);
    }
    const bool local = isLocalPlayerEntity(entity);
    if (local) {
        services.onLocalPlayerAction();
        if (HapticMgr* haptics = HapticMgr::getSingleton()) haptics->playLightImpact();
    }
    services.playWallBump(local);
    // Effect 2 falls to the default, so it gets the flag, the visual and the sound but does not
    // end a bump.
    switch (wallEffect) {
    case 0: endBumpOnWall(entity); break;
    case 1: services.setDead(entity, gameTime()); break;
    case 3: {
        endBumpOnWall(entity);
        CharacterEngine* engine = CharacterEngine::getInstance();
        // In an online game only the host posts the explosion, so one hit is not posted by several
        // devices.
        if (!MatchServices::get().isOnlineGame() || (engine && isOnlineHost(*engine))) {
            services.postMissileExplosion(entity, position, 0);
        }
        break;
    }
    default: break;
    }
}

void MovementSystem::onTeleported(Entity* entity, TransformCpt& transform, const Vector2& position) {
    if (MoveStateCpt* move = entity->getComponent<MoveStateCpt>()) move->teleported = true;
    // Previous and current position are made equal, so the jump across the maze does not remain as
    // a displacement between them.
    transform.previousPosition = position;
    if (ChildTransformCpt* children = entity->getComponent<ChildTransformCpt>()) ChildTransformSystem::teleportChildren(*children);
    if (isLocalPlayerEntity(entity)) MovementServices::get().onLocalPlayerUsedWormhole();
}

void MovementSystem::endBumpOnWall(Entity* entity) {
    CharacterCpt* character = entity->getComponent<CharacterCpt>();
    // An ordinary mover has no BumpStateCpt and is left alone, which lets onWallBump call this for
    // movers and bumped characters alike.
    if (character && entity->getComponent<BumpStateCpt>()) CharacterCpt::switchToMoveState(*character);
}
