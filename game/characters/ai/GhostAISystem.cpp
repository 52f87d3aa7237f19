/*
 * Picks the wished direction of AI-driven ghosts, one decision per tile. update() leads to
 * chooseDirectionOf, which lists the open ways, drops the dangerous ones, asks chooseTargetTile
 * where to head and keeps the ways that lead nearest to it. chooseTargetTile first refreshes the
 * hunted character in the controller and then turns its position into a tile by targeting style.
 * Styles depend on each other: the ambusher looks at the first chaser's target and the flanker at
 * the first chaser's tile, so the filter's order matters.
 */
#include "game/characters/ai/GhostAISystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/ghosts/GhostServices.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/ActorFactory.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/OnlineDevice.h"
#include "game/world/WorldComponents.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/characters/DeadSystem.h"
#include "game/world/MatchServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

using namespace Kesto;

namespace {

Vector2 motionOf(const Entity* e) {
    const DirectionCpt* d = e ? e->getComponent<DirectionCpt>() : nullptr;
    return d ? d->motion : Vector2();
}

// (trunc(x), trunc(y)).
Vector2i truncated(float x, float y) { return {static_cast<int32_t>(std::trunc(x)), static_cast<int32_t>(std::trunc(y))}; }

} // namespace

bool GhostControllerSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("ghost AI filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<DirectionCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<GhostControllerCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

bool GhostControllerSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    // The null pointer marks the system as inactive: onLevelStart and chooseDirection return early
    // on it.
    m_filter = nullptr;
    return true;
}

void GhostControllerSystem::onLevelStart() {
    if (!m_filter) return;
    for (Entity* e : m_filter->getEntities()) {
        // Only ghosts in the filter at this moment get a home tile here; one that becomes active
        // later keeps the homeTile it has.
        if (GhostControllerCpt* c = e->getComponent<GhostControllerCpt>()) c->homeTile = positionToTile(getEntityPosition(e));
    }
}

void GhostControllerSystem::update(int64_t ms) {
    (void)ms;
    CharacterEngine* engine = CharacterEngine::getInstance();
    const bool host = engine && isOnlineHost(*engine);
    if (host || !MatchServices::get().isOnlineGame()) chooseDirection();
}

void GhostControllerSystem::chooseDirection() {
    if (!m_filter) return;
    // The loop runs over a copy, so it stays valid even if the filter's list changes while ghosts
    // decide.
    const std::vector<Entity*> ghosts(m_filter->getEntities().begin(), m_filter->getEntities().end());
    for (Entity* ghost : ghosts) chooseDirectionOf(ghost);
}

void GhostControllerSystem::chooseDirectionOf(Entity* ghost) {
    GhostControllerCpt* controller = ghost->getComponent<GhostControllerCpt>();
    DirectionCpt* direction = ghost->getComponent<DirectionCpt>();
    if (!controller || !direction) return;
    const Vector2i tile = positionToTile(getEntityPosition(ghost));
    std::vector<Vector2> open = getAvailableDirections(tile, direction->motion, false);

    // Still on the tile of the last decision: the wish stands while it stays open.
    const Direction wished = vectorToDirection(direction->wishedDirection);
    // A wish that is no longer among the open ways falls through, so the ghost decides again
    // without having to leave the tile.
    if (tile == controller->lastDecisionTile && wished != NONE &&
        std::any_of(open.begin(), open.end(), [&](const Vector2& v) { return vectorToDirection(v) == wished; })) {
        return;
    }

    GhostServices& services = GhostServices::get();
    const Vector2 centre = tileCenter(tile);
    open.erase(std::remove_if(open.begin(), open.end(),
                              [&](const Vector2& d) {
                                  // Probed from the tile's centre, not from the ghost's position,
                                  // so the verdict on a way does not shift while the ghost crosses
                                  // its tile.
                                  const Vector2 probe(centre.x + d.x, centre.y + d.y);
                                  return services.isInLaserBeam(probe) || services.isInElectricField(probe) ||
                                         services.isInAirStrikeDanger(probe);
                              }),
               open.end());
    // Nothing open and safe: try again next frame.
    if (open.empty()) return;

    // Recorded only once a safe way exists, so a tile where the ghost found none does not count as
    // decided.
    controller->lastDecisionTile = tile;
    const Vector2i target = chooseTargetTile(ghost);
    // The largest float lets a wanderer take any of the remaining ways, while the other styles
    // accept only those that tie for the smallest distance. The wanderer's target is still updated
    // by the call above.
    const float threshold = controller->getGhostType() == GhostControllerCptGD::kWanderer ? FLT_MAX : minDistanceToTarget(open, tile, target);
    direction->wishedDirection = pickDirectionTowardTarget(open, tile, target, threshold);
}

Entity* GhostControllerSystem::liveTarget(const GhostControllerCpt& controller) const {
    if (!controller.target) return nullptr;
    const CharacterSystem* characters = runningCharacterLinks().characters;
    const EntityFilter* all = characters ? characters->getCharacterFilter() : nullptr;
    // Without a character list the pointer cannot be checked, so the target counts as gone.
    if (!all) return nullptr;
    // Compared as addresses first: a destroyed target is not read.
    const std::vector<Entity*>& live = all->getEntities();
    if (std::find(live.begin(), live.end(), controller.target) == live.end()) return nullptr;
    // A new character may occupy the address of a destroyed one. The stored identifier tells them
    // apart.
    return getEntityGuid(controller.target) == controller.targetGuid ? controller.target : nullptr;
}

void GhostControllerSystem::setTarget(GhostControllerCpt& controller, Entity* target) {
    controller.target = target;
    controller.targetGuid = target ? getEntityGuid(target) : 0xFFFFFFFFu;
}

bool GhostControllerSystem::isTargetLost(const GhostControllerCpt& controller) const {
    Entity* target = liveTarget(controller);
    if (!target || !target->hasTag(kTagActive) || DeadSystem::isDead(target)) return true;
    const GulperCpt* gulper = target->getComponent<GulperCpt>();
    if (gulper && gulper->powerUpType != -1) return true;
    return distanceThroughWormholes(getEntityPosition(controller.getEntity()), getEntityPosition(target)) > controller.getWanderingAggroRadius();
}

Vector2i GhostControllerSystem::chooseTargetTile(Entity* ghost) {
    GhostControllerCpt& c = *ghost->getComponent<GhostControllerCpt>();
    // A lost target goes before the radius is picked, because the radius depends on whether one is
    // still held: by default 5 with a target and 10 without.
    if (isTargetLost(c)) setTarget(c, nullptr);
    const float radius = c.target ? c.getChangeTargetAggroRadius() : c.getWanderingAggroRadius();
    const int32_t type = c.getGhostType();
    GhostServices& services = GhostServices::get();

    Entity* baited = services.findPoweredDownGulper();
    const GulperCpt* baitedGulper = baited ? baited->getComponent<GulperCpt>() : nullptr;
    // A character with power-down type 2 overrides the style's own search and both radii. The
    // style still shapes the tile afterwards, so a flanker or ambusher aims off this character's
    // tile.
    if (baitedGulper && baitedGulper->powerDownType == 2) {
        setTarget(c, baited);
    } else if (type == GhostControllerCptGD::kAmbusher) {
        Entity* excluded = nullptr;
        for (Entity* other : m_filter->getEntities()) {
            const GhostControllerCpt* o = other->getComponent<GhostControllerCpt>();
            if (o && o->getGhostType() == GhostControllerCptGD::kChaser) {
                // The chaser may hold a stale pointer, so it goes through liveTarget. The search
                // stops at the first chaser even when that one hunts nobody, and then nothing is
                // excluded.
                excluded = liveTarget(*o);
                break;
            }
        }
        Entity* found = services.findNearestGulper(ghost, true, radius, excluded);
        // When the chaser's target is the only character in reach, the ambusher shares it instead
        // of going home.
        if (!found && excluded) found = services.findNearestGulper(ghost, true, radius);
        setTarget(c, found);
    } else {
        setTarget(c, services.findNearestGulper(ghost, true, radius));
    }
    if (!c.target) return c.homeTile;

    const Vector2i t = positionToTile(getEntityPosition(c.target));
    const Vector2 m = motionOf(c.target);
    const BrovaGlobalParams& params = getBrovaGlobalParams();
    if (type == GhostControllerCptGD::kFlanker) {
        const float ahead = static_cast<float>(params.cyraTilesPrediction);
        // A target that stands still has zero motion, so the predicted tile is its own.
        const Vector2i a = truncated(static_cast<float>(t.x) + m.x * ahead, static_cast<float>(t.y) + m.y * ahead);
        const Vector2i r = getReferenceTile();
        // Point reflection of the predicted tile about the reference: with r = (4, 4) and a = (7,
        // 5) the result is (4 + 2 * 3, 4 + 2 * 1) = (10, 6). It may lie outside the level, since
        // it only serves to compare distances.
        return {r.x + 2 * (a.x - r.x), r.y + 2 * (a.y - r.y)};
    }
    if (type == GhostControllerCptGD::kAmbusher) {
        const float ahead = static_cast<float>(params.roselTilesPrediction);
        // For a target on (5, 5) moving along (1, 0), a prediction of 4 tiles would give (9, 5).
        return truncated(static_cast<float>(t.x) + m.x * ahead, static_cast<float>(t.y) + m.y * ahead);
    }
    return t;
}

Vector2i GhostControllerSystem::getReferenceTile() const {
    if (m_filter) {
        for (Entity* e : m_filter->getEntities()) {
            const GhostControllerCpt* c = e->getComponent<GhostControllerCpt>();
            if (c && c->getGhostType() == GhostControllerCptGD::kChaser) return positionToTile(getEntityPosition(e));
        }
    }
    if (Entity* lowest = GhostServices::get().findLowestPlayerCharacter()) {
        const Vector2 p = getEntityPosition(lowest), m = motionOf(lowest);
        // Subtracting the motion steps backwards: a character at x = 8 moving along (1, 0) gives x
        // = 5. One that stands still gives its own tile.
        return positionToTile(Vector2(p.x - 3.0f * m.x, p.y - 3.0f * m.y));
    }
    return {0, 0};
}
