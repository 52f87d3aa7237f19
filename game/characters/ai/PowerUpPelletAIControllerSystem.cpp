/*
 * Moves power-up pellets away from threats by setting the wished direction of each one the filter
 * holds. steer first lets updatePanicState settle the state for the frame, then collects the open
 * directions and has chooseDirection draw one by cost. The state change and the choice both rest
 * on computeGlobalThreat, which sums computeThreat over title characters, lethal ghosts and
 * glitches at a given point. The nemesis kept in the pellet's component feeds back into
 * computeThreat, so a running panic changes later scores. The start and end of a panic are posted
 * as events, and applyPowerPelletPanic copies such an event onto the pellet entity.
 */
#include "game/characters/ai/PowerUpPelletAIControllerSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/ai/AIDebugUI.h"
#include "game/characters/ai/BotServices.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/GlitchwaveCpt.h"
#include "game/world/PowerUpPelletCpt.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/ActorFactory.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace Kesto;

namespace {

using PanicEvent = PowerPelletPanicEvent<PowerUpPelletSystem>;

// Distance from the pellet to the point where a direction is scored. The choice and the debug view
// share it, so the listed values are the ones the draw uses.
constexpr float kProbeStep = 0.51f;
// A pellet stops only on a tile at least this many cells inside every border.
constexpr int32_t kStopMargin = 3;
// The threat of an entity at distance 0 (or closer, after the weighting).
const float kTouchingThreat = std::ldexp(1.0f, 126);

// Exact comparison without a tolerance. Negating (1, 0) gives (-1, -0), which still equals (-1, 0)
// because -0 == 0.
bool sameVector(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

} // namespace

// The Active tag is required on top of the listed components, so an entity without it is neither
// steered nor counted as a source of threat.
EntityFilter* PowerUpPelletAIControllerSystem::makeFilter(const char* name, std::initializer_list<uint32_t> components) {
    EntityFilter* filter = getWorld()->getFilterMgr().createFilter(name, 0);
    for (uint32_t type : components) filter->addRequiredComponent(type);
    filter->addRequiredTag(kTagActive);
    return filter;
}

bool PowerUpPelletAIControllerSystem::userActivate() {
    const uint32_t transform = Component<TransformCpt>::GetTypeId();
    m_filter = makeFilter("PowerUp filter",
                          {transform, Component<DirectionCpt>::GetTypeId(), Component<PowerUpPelletAIControllerCpt>::GetTypeId()});
    m_gulpers = makeFilter("PowerUp AI title characters", {transform, Component<GulperCpt>::GetTypeId()});
    m_ghosts = makeFilter("PowerUp AI ghosts", {transform, Component<GhostCpt>::GetTypeId()});
    m_glitches = makeFilter("PowerUp AI glitches", {transform, Component<GlitchwaveCpt>::GetTypeId()});
    return true;
}

// The pointers are cleared after the filters are destroyed; steer then returns at its null check
// and the threat sums skip the missing sources.
bool PowerUpPelletAIControllerSystem::userDeactivate() {
    for (EntityFilter** filter : {&m_filter, &m_gulpers, &m_ghosts, &m_glitches}) {
        if (*filter) getWorld()->getFilterMgr().destroyFilter(*filter);
        *filter = nullptr;
    }
    return true;
}

void PowerUpPelletAIControllerSystem::steer(int64_t ms) {
    if (!m_filter) return;
    const BattleConfig& config = getBattleConfig();
    for (Entity* entity : m_filter->getEntities()) {
        auto* pellet = entity->getComponent<PowerUpPelletAIControllerCpt>();
        auto* direction = entity->getComponent<DirectionCpt>();
        if (!pellet || !direction) continue;
        const Vector2 position = getEntityPosition(entity);
        // The cool-down runs in every state and may go below 0. With 500 ms and 16 ms frames it is
        // 4 after 31 frames and -12 after 32, when turning back is allowed again.
        pellet->uTurnCooldown -= ms;
        // Must be read before updatePanicState, because turning back is allowed only in the frame
        // that enters the panic, not during the rest of it.
        const int32_t previous = pellet->state;
        updatePanicState(position, *pellet);
        const bool allowReverse = pellet->state == kPelletPanic && pellet->uTurnCooldown < 1 && previous != kPelletPanic;
        const std::vector<Vector2> candidates = getAvailableDirections(positionToTile(position), direction->motion, allowReverse);
        drawDebugView(candidates, position, *pellet);
        // Idle clears the motion as well as the wish; clearing the wish alone would leave the old
        // motion in place.
        if (pellet->state == kPelletIdle) {
            direction->motion = Vector2();
            direction->wishedDirection = Vector2();
        } else if (!candidates.empty()) {
            const Vector2 choice = chooseDirection(candidates, position, *pellet);
            direction->wishedDirection = choice;
            // Restarts the cool-down for any choice opposite to the current motion, whatever the
            // state.
            if (sameVector(choice, -direction->motion)) pellet->uTurnCooldown = static_cast<int64_t>(config.energizerUTurnCooldown);
        }
    }
}

void PowerUpPelletAIControllerSystem::updatePanicState(const Vector2& position, PowerUpPelletAIControllerCpt& pellet) {
    const BattleConfig& config = getBattleConfig();
    Entity* self = pellet.getEntity();
    Entity* top = nullptr;
    const float total = computeGlobalThreat(pellet, position, config.energizerAISearchRadius, &top);

    // Leaving idle takes the whole call, so a pellet that was standing still can panic in the next
    // frame at the earliest.
    if (pellet.state == kPelletIdle) {
        if (total > 0.0f) pellet.state = kPelletFleeing;
        return;
    }
    if (pellet.state == kPelletFleeing) {
        // Any active glitch adds to the total at every distance, so in practice a pellet comes to
        // rest only when there is none and no other threat is within the search radius.
        if (total == 0.0f) {
            const TransformCpt* transform = self ? self->getComponent<TransformCpt>() : nullptr;
            const DirectionCpt* direction = self ? self->getComponent<DirectionCpt>() : nullptr;
            const Vector2 motion = direction ? direction->motion : Vector2();
            // Without a transform both positions are equal, so no tile change is seen and the
            // pellet keeps going.
            const Vector2 before = transform ? transform->previousPosition : position;
            // Stops only in the frame in which the leading tile changes between the previous and
            // the current position, not at an arbitrary point along the way.
            if (!(leadingTile(before, motion) == leadingTile(position, motion)) &&
                isTileWithinMargin(positionToTile(position), kStopMargin)) {
                pellet.state = kPelletIdle;
                return;
            }
        }
        // Ghosts never become top, so with only ghosts in range the pellet flees but does not
        // panic.
        if (!top) return;
        // The single strongest threat is tested, not the total: several weak threats cannot add up
        // to a panic.
        if (computeThreat(top, pellet, position) < config.energizerPanicThreshold) return;
        // A title character must also be in straight sight to start a panic; a glitch needs no
        // line of sight.
        if (!top->getComponent<GlitchwaveCpt>() && !isInStraightSight(position, getEntityPosition(top))) return;
        pellet.nemesis = top;
        pellet.state = kPelletPanic;
        postPanic(self, true);
        return;
    }
    // In panic.
    Entity* nemesis = isKnownThreat(pellet.nemesis) ? pellet.nemesis : nullptr;
    // A nemesis that has left the threat filters counts as 0, which ends the panic as long as the
    // limit is above 0.
    const float threat = nemesis ? computeThreat(nemesis, pellet, position) : 0.0f;
    // The lower limit keeps the state from flickering around the threshold. With a threshold of
    // 0.5 and a hysteresis of 0.1, a panic starts at a weighted distance of 2 and ends only beyond
    // 2.5.
    const float limit = config.energizerPanicThreshold - config.energizerPanicHysteresisValue;
    // When a glitch becomes the strongest threat, the panic over the old nemesis ends at once. The
    // next update can start a new one with the glitch as nemesis, which also gives a new chance to
    // turn back.
    const bool glitchTakesOver = top && top != nemesis && top->getComponent<GlitchwaveCpt>();
    if (!glitchTakesOver && threat >= limit) return;
    pellet.nemesis = nullptr;
    pellet.state = kPelletFleeing;
    postPanic(self, false);
}

float PowerUpPelletAIControllerSystem::computeGlobalThreat(PowerUpPelletAIControllerCpt& pellet, const Vector2& point, float radius,
                                                           Entity** top) {
    // The radius is measured from the pellet itself and the threat from the point. All probes of
    // one decision therefore weigh the same entities, and none drops out because a probe lies
    // slightly farther away.
    const Vector2 own = getEntityPosition(pellet.getEntity());
    float total = 0.0f;
    float strongest = 0.0f;
    Entity* found = nullptr;
    if (m_gulpers) {
        for (Entity* gulper : m_gulpers->getEntities()) {
            if (distanceThroughWormholes(getEntityPosition(gulper), own) > radius) continue;
            const float threat = computeThreat(gulper, pellet, point);
            total += threat;
            // The strict comparison keeps the earlier entity on a tie, so a title character wins
            // over an equally strong glitch.
            if (threat > strongest) strongest = threat, found = gulper;
        }
    }
    if (m_ghosts) {
        BotServices& services = BotServices::get();
        for (Entity* ghost : m_ghosts->getEntities()) {
            if (!services.isLethalGhost(ghost) || distanceThroughWormholes(getEntityPosition(ghost), own) > radius) continue;
            // Ghosts raise the total but are left out of the search for the strongest.
            total += computeThreat(ghost, pellet, point);
        }
    }
    if (m_glitches) {
        for (Entity* glitch : m_glitches->getEntities()) {
            const float threat = computeThreat(glitch, pellet, point);
            total += threat;
            if (threat > strongest) strongest = threat, found = glitch;
        }
    }
    if (top) *top = found;
    return total;
}

float PowerUpPelletAIControllerSystem::computeThreat(const Entity* entity, const PowerUpPelletAIControllerCpt& pellet,
                                                     const Vector2& point) {
    if (!entity || !entity->hasTag(kTagActive) || entity->getComponent<DeadCpt>()) return 0.0f;
    const BattleConfig& config = getBattleConfig();
    BotServices& services = BotServices::get();
    if (entity->getComponent<GlitchwaveCpt>()) {
        const float d = distanceThroughWormholes(getEntityPosition(entity), point);
        // Here the threat grows with distance, doubling per unit. With a safe radius of 6 and a
        // buffer of 2 it is 1 at distance 4 and 8 at distance 7, so directions that lead back
        // inward are cheaper.
        return std::exp2(d - services.getGlitchSafeRadius(entity) + config.glitchwavePowerUpFearBuffer);
    }
    const Vector2 where = getEntityPosition(entity);
    float e = distanceThroughWormholes(where, point);
    if (entity->getComponent<GulperCpt>() || entity->getComponent<GhostCpt>()) {
        // The weights below scale the distance, not the threat: a factor above 1 makes the entity
        // count as farther away and less dangerous, a factor below 1 as closer.
        if (!isBotCharacter(entity)) e *= 1.0f + config.energizerHumanPreference / 100.0f;
        const int32_t owner = getOwnerPlayerIndex(entity);
        const int32_t firstTo = services.getFirstTo();
        // Without a number of wins to reach there is nothing to hate.
        if (owner >= 0 && owner <= 3 && firstTo > 0) {
            // With 2 wins of 4 and a hatred of 50 the factor is 0.75: distance 4 counts as 3, and
            // the threat rises from 0.25 to 0.33.
            const float share = static_cast<float>(services.getPlayerWins(owner)) / static_cast<float>(firstTo);
            e *= 1.0f - config.energizerWinnersHatred * share / 100.0f;
        }
    }
    if (isInStraightSight(tileCenterOfPosition(point), where)) e *= 1.0f - config.energizerThreatInSightDangerosity / 100.0f;
    if (entity == pellet.nemesis) e *= 1.0f - config.energizerNemesisDangerosity / 100.0f;
    // Weights may push the distance to 0 or below, where 1 / e would be infinite or negative. The
    // finite 2^126 lets up to three such threats add up without overflowing a float.
    return e > 0.0f ? 1.0f / e : kTouchingThreat;
}

Vector2 PowerUpPelletAIControllerSystem::chooseDirection(const std::vector<Vector2>& candidates, const Vector2& position,
                                                         PowerUpPelletAIControllerCpt& pellet) {
    if (candidates.empty()) return Vector2();
    const BattleConfig& config = getBattleConfig();
    const float radius = pellet.state == kPelletPanic ? config.energizerAIPanicSearchRadius : config.energizerAISearchRadius;
    std::vector<float> costs(candidates.size());
    float best = FLT_MAX;
    for (size_t i = 0; i < candidates.size(); ++i) {
        costs[i] = computeGlobalThreat(pellet, position + candidates[i] * kProbeStep, radius, nullptr);
        best = std::min(best, costs[i]);
    }
    // The distance below this limit is a direction's weight. Costs 1, 1.5 and 3 with a tolerance
    // of 1 give a limit of 2 and weights 1, 0.5 and none, so the first is drawn twice as often as
    // the second.
    const float limit = best + config.energizerAIPathThreatTolerence;
    float total = 0.0f;
    for (float cost : costs) {
        if (cost <= limit) total += limit - cost;
    }
    float target = 0.0f;
    if (CharacterEngine* engine = CharacterEngine::getInstance()) {
        // Advances the engine's random state once per call, even for a single candidate; an added
        // or skipped draw shifts the later results taken from that state. Without an engine the
        // target stays 0 and the first direction with a positive weight wins.
        target = total * static_cast<float>(CharacterEngine::stepRandom(*engine->getRandomState())) * (1.0f / 2147483648.0f);
    }
    float running = 0.0f;
    const Vector2* last = nullptr;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!(costs[i] <= limit)) continue;
        running += limit - costs[i];
        if (running > target) return candidates[i];
        last = &candidates[i];
    }
    // Reached when no running sum exceeds the target, for example when all weights are 0 because
    // the tolerance is 0 or is lost in rounding beside a huge cost. The last direction within the
    // limit is then taken.
    return last ? *last : candidates.front();
}

void PowerUpPelletAIControllerSystem::drawDebugView(const std::vector<Vector2>& candidates, const Vector2& position,
                                                    PowerUpPelletAIControllerCpt& pellet) {
    if (!showDebugView || !isDebugUIFrameOpen()) return;
    const BattleConfig& config = getBattleConfig();
    if (beginDebugWindow("PowerUp AI")) {
        if (pellet.state == kPelletPanic) {
            const Entity* nemesis = isKnownThreat(pellet.nemesis) ? pellet.nemesis : nullptr;
            debugText("PANIC! : namesis = %s", nemesis ? lookupHashedName(nemesis->getGDHash()) : "");
        }
        debugText("Possible ways : %lu", static_cast<unsigned long>(candidates.size()));
        debugText("Global Threat level : %f",
                  static_cast<double>(computeGlobalThreat(pellet, position, config.energizerAISearchRadius, nullptr)));
        // Same radius rule as in chooseDirection; the two must change together or the window shows
        // other costs than those used.
        const float radius = pellet.state == kPelletPanic ? config.energizerAIPanicSearchRadius : config.energizerAISearchRadius;
        for (const Vector2& d : candidates) {
            const float threat = computeGlobalThreat(pellet, position + d * kProbeStep, radius, nullptr);
            debugText("%s : %f", directionToString(vectorToDirection(d)), static_cast<double>(threat));
        }
    }
    // Called even when beginDebugWindow returned false, so that begin and end stay paired.
    endDebugWindow();
}

bool PowerUpPelletAIControllerSystem::isKnownThreat(Entity* entity) const {
    if (!entity) return false;
    for (const EntityFilter* filter : {m_gulpers, m_ghosts, m_glitches}) {
        if (filter && filter->contains(entity)) return true;
    }
    return false;
}

// Without an engine the event carries time 0. The guid identifies the pellet, and
// applyPowerPelletPanic looks the entity up by it.
PowerPelletPanicPayload PowerUpPelletAIControllerSystem::makePanicEvent(const Entity* pellet, bool panic) {
    CharacterEngine* engine = CharacterEngine::getInstance();
    return PanicEvent::make(engine ? engine->getGameTime() : 0, panic, static_cast<int32_t>(getEntityGuid(pellet)));
}

void PowerUpPelletAIControllerSystem::postPanic(const Entity* pellet, bool panic) {
    const PanicEvent event{makePanicEvent(pellet, panic)};
    GameEventHooks::get().postEvent(BaseEvent<PanicEvent>::getTypeId(), &event, PanicEvent::kPostedSize);
}

// Sets only the flag on PowerUpPelletCpt; the controller's state and nemesis stay untouched. An
// event whose guid finds no entity, or one without that component, is ignored.
void applyPowerPelletPanic(const PowerPelletPanicPayload& event) {
    CharacterEngine* engine = CharacterEngine::getInstance();
    Entity* entity = engine ? engine->findEntityByOnlineId(static_cast<uint32_t>(event.guid)) : nullptr;
    PowerUpPelletCpt* pellet = entity ? entity->getComponent<PowerUpPelletCpt>() : nullptr;
    if (pellet) pellet->isInPanic = event.panic != 0;
}
