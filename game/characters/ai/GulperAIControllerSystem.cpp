/*
 * Steers each bot by sampling a point just ahead in its open directions, summing signed costs of
 * the things around that point, and drawing at random among the directions whose cost is close to
 * the lowest. decideAll counts down the bot's timers, checks whether it may choose now, sets its
 * mode and passes the candidates to chooseDirection, which calls computeCost for each. The mode
 * must come first because it selects the weights. The filters made in userActivate supply the
 * sources, and a null filter drops its kind from the sum. Movement receives the result through
 * wishedDirection.
 */
#include "game/characters/ai/GulperAIControllerSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/ai/AIDebugUI.h"
#include "game/characters/ai/BotServices.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/OnlineDevice.h"
#include "game/world/FruitCpt.h"
#include "game/world/GlitchwaveCpt.h"
#include "game/world/PickableCpt.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/world/PowerUpPelletCpt.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

using namespace Kesto;

namespace {

// A probe lies this far ahead of the bot along a candidate direction.
constexpr float kProbeStep = 0.51f;
// Influences of nearby sources grow as 4 / distance, capped at half a tile.
constexpr float kProximityScale = 4.0f;
// The cap also keeps the division finite at distance 0: one source counts at most 4 / 0.5 = 8
// before its weight.
constexpr float kMinInfluenceDistance = 0.5f;
constexpr int32_t kOppositeControls = 0;
constexpr int32_t kPowerDownBait = 2;
constexpr int32_t kPowerDownMuzzle = 3;
constexpr int32_t kPhaseActive = 1;

const char* const kModeNames[kBotAIModeCount] = {"Aggressive", "Defensive", "Neutral", "Kill", "Fear", "Bait"};

// The difficulty arrays indexed with this have three entries, so an index out of range is pulled
// to the nearest one.
int32_t clampDifficulty(int32_t index) { return std::clamp(index, 0, 2); }

bool isLive(const Entity* entity) { return entity && entity->hasTag(kTagActive) && !entity->getComponent<DeadCpt>(); }

// Exact comparison suits direction vectors that are copied or negated, and -0 equals 0, so a
// negated axis direction still matches. It does not suit computed positions.
bool sameVector(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

// The next value of the game's random state as a draw in [0, 1] (single precision: the largest
// states round to exactly 1).
float drawUnit() {
    CharacterEngine* engine = CharacterEngine::getInstance();
    if (!engine) return 0.0f;
    // The engine's state is stepped in place, so adding or removing a draw changes the later draws
    // from the same state.
    const uint32_t state = CharacterEngine::stepRandom(*engine->getRandomState());
    return static_cast<float>(state) * (1.0f / 2147483648.0f);
}

// The weight of another title character by its power.
float gulperWeight(const BotAIProfile& p, const GulperCpt& other) {
    // The order is a priority: a power-up of type 0 to 3 outweighs any power-down, and a
    // power-down other than bait or muzzle leaves the character plain.
    if (other.powerUpType == 0) return p.energizedOther;
    if (other.powerUpType >= 1 && other.powerUpType <= 3) return p.poweredOther;
    if (other.powerDownType == kPowerDownBait) return p.baitedOther;
    if (other.powerDownType == kPowerDownMuzzle) return p.muzzledOther;
    return p.plainOther;
}

template <class Pellet>
bool isAvailablePellet(const Entity* entity) {
    const Pellet* pellet = entity->getComponent<Pellet>();
    return pellet && pellet->isAvailable();
}

} // namespace

const char* botAIModeName(int32_t mode) { return mode >= 0 && mode < kBotAIModeCount ? kModeNames[mode] : "UNKNOWN"; }

// The table is built once and returned by reference. Each controller state copies it into its own
// profiles, so changing one bot's weights leaves the table and the other bots alone.
const std::array<BotAIProfile, kBotAIModeCount>& builtInBotAIProfiles() {
    // influenceRadius, energizedOther, poweredOther, plainOther, lethalGhost, pickable, powerUpPellet,
    // glitch, laser, electricField, airStrike, powerDownPellet, baitedOther, muzzledOther.
    static const std::array<BotAIProfile, kBotAIModeCount> profiles = {{
        {18, 3, 1, -0.7f, 10, -0.3f, -10, 25, 5, 10, 10, 2.5f, -10, 0}, // Aggressive
        {18, 5, 5, 0, 10, -1, -5, 25, 7.5f, 10, 10, 7.5f, -5, 0},       // Defensive
        {18, 5, 2.5f, 0, 5, -0.5f, -5, 25, 7.5f, 10, 10, 5, -5, 0},     // Neutral
        {20, 2, -1, -5, -1, 0, 0, 25, 4, 4, 10, 0, -10, -5},            // Kill
        {12, 5, 5, 0, -0.2f, -0.2f, 0, 25, 10, 15, 15, -2, -0.5f, 0},   // Fear
        {24, 10, 10, 10, 10, 0, 0, 25, 7.5f, 10, 10, -1, 10, 0},        // Bait
    }};
    return profiles;
}

void GulperAIControllerCpt::reset() {
    mode = kBotNeutral;
    // A bot standing on any other tile does not match this value, so the wait on an unchanged tile
    // cannot hold back its first decision.
    lastDecisionTile = Vector2i{-1, -1};
    lastDecisionTime = 0;
    lastChangeTime = 0;
    uTurnCooldown = 0;
    decisionBlockerCooldown = 0;
    const int32_t gameMode = MatchServices::get().getGameMode();
    if (gameMode == MatchServices::kModeBattle) {
        flipChance = flipChanceByDifficulty[static_cast<size_t>(clampDifficulty(BotServices::get().getBattleDifficulty()))];
    } else if (gameMode == MatchServices::kModeLearn) {
        flipChance = flipChanceByDifficulty[0];
    }
    if (const GulperAIControllerCptGD* gd = getGD()) playerIndex = gd->controllerNum;
}

const GulperAIControllerCptGD* GulperAIControllerCpt::getGD() const {
    // A definition of another type gives null as well, and reset() then leaves playerIndex as it
    // was.
    return dynamic_cast<const GulperAIControllerCptGD*>(ComponentBase::getGD());
}

void GulperAIControllerCptGD::reflect(ReflectiveFunctor& functor) { reflectField(functor, controllerNum, "controllerNum"); }

// The Active tag is added to each filter here, so inactive entities neither decide nor influence a
// bot.
EntityFilter* GulperAIControllerSystem::makeFilter(const char* name, std::initializer_list<uint32_t> components) {
    EntityFilter* filter = getWorld()->getFilterMgr().createFilter(name, 0);
    for (uint32_t type : components) filter->addRequiredComponent(type);
    filter->addRequiredTag(kTagActive);
    return filter;
}

bool GulperAIControllerSystem::userActivate() {
    const uint32_t transform = Component<TransformCpt>::GetTypeId();
    m_filter = makeFilter("gulper AI filter", {transform, Component<DirectionCpt>::GetTypeId(), Component<GulperCpt>::GetTypeId(),
                                               Component<GulperAIControllerCpt>::GetTypeId()});
    m_gulpers = makeFilter("gulper AI title characters", {transform, Component<GulperCpt>::GetTypeId()});
    m_ghosts = makeFilter("gulper AI ghosts", {transform, Component<GhostCpt>::GetTypeId()});
    m_powerDownPellets = makeFilter("gulper AI power-down pellets", {transform, Component<PowerDownPelletCpt>::GetTypeId()});
    m_powerUpPellets = makeFilter("gulper AI power-up pellets", {transform, Component<PowerUpPelletCpt>::GetTypeId()});
    m_pickables = makeFilter("gulper AI pickables", {transform, Component<PickableCpt>::GetTypeId()});
    // An entity that has both components is left out, so fruit does not count with the pickable
    // weight.
    m_pickables->addExcludedComponent(Component<FruitCpt>::GetTypeId());
    m_glitches = makeFilter("gulper AI glitches", {transform, Component<GlitchwaveCpt>::GetTypeId()});
    // The power actors come from the rules above; the links give their component types.
    const CharacterLinks& links = characterLinksOf(getWorld());
    // A power without a wired component type gets no filter, and computeCost skips it on the null
    // pointer. Lasers and air strikes need no TransformCpt because their reach comes from the
    // services and not from an entity position.
    if (links.laserComponent != CharacterLinks::kNoComponentType)
        m_lasers = makeFilter("gulper AI lasers", {links.laserComponent});
    if (links.electricFieldComponent != CharacterLinks::kNoComponentType)
        m_fields = makeFilter("gulper AI electric fields", {transform, links.electricFieldComponent});
    if (links.airStrikeComponent != CharacterLinks::kNoComponentType)
        m_airStrikes = makeFilter("gulper AI air strikes", {links.airStrikeComponent});
    return true;
}

bool GulperAIControllerSystem::userDeactivate() {
    for (EntityFilter** filter : {&m_filter, &m_gulpers, &m_ghosts, &m_powerDownPellets, &m_powerUpPellets, &m_pickables, &m_glitches,
                                  &m_lasers, &m_fields, &m_airStrikes}) {
        // Unwired powers have no filter to destroy. Clearing the pointers lets the other methods
        // see that the system is inactive.
        if (*filter) getWorld()->getFilterMgr().destroyFilter(*filter);
        *filter = nullptr;
    }
    return true;
}

const std::vector<Entity*>& GulperAIControllerSystem::getTitleCharacters() const {
    // Static, so the returned reference stays valid when there is no filter.
    static const std::vector<Entity*> none;
    return m_gulpers ? m_gulpers->getEntities() : none;
}

void GulperAIControllerSystem::setDifficultyIndex(int32_t index) { difficultyIndex = clampDifficulty(index); }

void GulperAIControllerSystem::onLevelStart() {
    showDebugView = false;
    if (m_filter) {
        for (Entity* entity : m_filter->getEntities()) {
            if (auto* bot = entity->getComponent<GulperAIControllerCpt>()) setPersonalityMode(*bot);
        }
    }
    const int32_t gameMode = MatchServices::get().getGameMode();
    // Any other game mode keeps the index set earlier.
    if (gameMode == MatchServices::kModeBattle) setDifficultyIndex(BotServices::get().getBattleDifficulty());
    else if (gameMode == MatchServices::kModeLearn) setDifficultyIndex(0);
}

void GulperAIControllerSystem::update(int64_t ms) {
    CharacterEngine* engine = CharacterEngine::getInstance();
    // A client of an online game returns before the debug view too, so it neither decides nor
    // draws.
    if (MatchServices::get().isOnlineGame() && !(engine && isOnlineHost(*engine))) return;
    decideAll(ms);
    drawDebugView();
}

void GulperAIControllerSystem::decideAll(int64_t ms) {
    CharacterEngine* engine = CharacterEngine::getInstance();
    if (!m_filter || !engine) return;
    const BattleConfig& config = getBattleConfig();
    const size_t difficulty = static_cast<size_t>(clampDifficulty(difficultyIndex));
    for (Entity* entity : m_filter->getEntities()) {
        // A dead bot is skipped before its timers, so its cool-downs stand still until it lives
        // again.
        if (entity->getComponent<DeadCpt>()) continue;
        auto* bot = entity->getComponent<GulperAIControllerCpt>();
        auto* direction = entity->getComponent<DirectionCpt>();
        const auto* transform = entity->getComponent<TransformCpt>();
        if (!bot || !direction || !transform) continue;
        const Vector2 position = transform->position;
        const Vector2i tile = positionToTile(position);

        // Both timers run on every frame, including those on which the bot then takes no decision,
        // and stop at 0.
        bot->uTurnCooldown = std::max<int64_t>(bot->uTurnCooldown - ms, 0);
        bot->decisionBlockerCooldown = std::max<int64_t>(bot->decisionBlockerCooldown - ms, 0);
        const int64_t now = engine->getGameTime();
        // A bot whose wish runs into a wall and that cannot go on either stands still: it decides
        // again at once, whatever its blocker and its decision wait say, and may turn back.
        const bool standing = isStandingIntoWall(tile, *direction);
        if (!standing) {
            if (bot->decisionBlockerCooldown > 0) continue;
            // On an unchanged tile the bot waits out the forced-decision interval. With an
            // interval of 500 and a decision at 1000, it waits at 1400 because 1000 > 900, and
            // decides at 1500 because 1000 > 1000 fails. A new tile skips this wait.
            if (tile == bot->lastDecisionTile && bot->lastDecisionTime > now - config.gulpBotForcedDecisionFrequency) continue;
        }

        // Time and tile are noted before the candidates are known, so a bot with no way to go also
        // waits before it tries again, unless it stands against a wall.
        bot->lastDecisionTime = now;
        bot->lastDecisionTile = tile;
        // chooseDirection takes its weights from the mode, so the mode has to reflect the current
        // power-ups first.
        updateMode(*bot);
        const std::vector<Vector2> candidates = getAvailableDirections(tile, direction->motion, bot->uTurnCooldown < 1 || standing);
        if (candidates.empty()) continue;
        Vector2 choice = chooseDirection(candidates, position, *bot);

        if (!sameVector(choice, direction->wishedDirection)) {
            if (bot->mode == kBotKill || bot->mode == kBotFear || bot->mode == kBotBait) {
                // Two changes of wish closer together than the minimum start the blocker, which
                // damps wavering in these three modes. The present change still goes through; only
                // later decisions are held back.
                if (now - bot->lastChangeTime < config.gulpBotMinDecisionFrequencies[difficulty]) {
                    bot->decisionBlockerCooldown = config.gulpBotDecisionBlockerCooldowns[difficulty];
                }
                // Noted whether or not the blocker started, so the next change is measured from
                // this one.
                bot->lastChangeTime = now;
            }
            const GulperCpt* gulper = entity->getComponent<GulperCpt>();
            if (gulper && gulper->powerDownType == kOppositeControls && gulper->powerPhase == kPhaseActive) {
                // The draw becomes a percentage compared with the flip chance: at 50, a draw of
                // 0.37 gives 37 and flips, while 0.62 gives 62 and does not.
                const float draw = drawUnit() * 100.0f;
                const Vector2 flipped = directionToVector(oppositeDirection(vectorToDirection(choice)));
                // The flip takes the reverse of the choice, when that way is open.
                if (draw <= bot->flipChance && !isBlockedFrom(tile, flipped)) {
                    choice = flipped;
                    // A flip starts the blocker in every mode and without the frequency test, so
                    // the reversed wish is not corrected on the next frame.
                    bot->decisionBlockerCooldown = config.gulpBotDecisionBlockerCooldowns[difficulty];
                    bot->lastChangeTime = now;
                }
            }
        }
        direction->wishedDirection = choice;
        // Compared after a possible flip, so a flip into the reverse also starts the cool-down. A
        // non-zero choice of a bot without motion does not match, so setting off from a standstill
        // costs nothing.
        if (sameVector(choice, -direction->motion)) bot->uTurnCooldown = config.gulpBotuTurnAICooldown[difficulty];
    }
}

bool GulperAIControllerSystem::isBlockedFrom(const Vector2i& tile, const Vector2& way) {
    // Measured from the tile's centre, so the answer depends on the tile and not on where in it
    // the bot is.
    return isTileBlocked(tileOfPositionPlus(tileCenter(tile), way));
}

bool GulperAIControllerSystem::isStandingIntoWall(const Vector2i& tile, const DirectionCpt& direction) {
    const Vector2 wish = direction.wishedDirection;
    const Vector2 motion = direction.motion;
    // An empty wish is not a wish into a wall, so such a bot still goes through the normal waits.
    if (sameVector(wish, Vector2()) || !isBlockedFrom(tile, wish)) return false;
    // A bot whose motion is still open is rolling on with a wish saved for later, and does not
    // count as standing.
    return sameVector(motion, Vector2()) || isBlockedFrom(tile, motion);
}

void GulperAIControllerSystem::updateMode(GulperAIControllerCpt& bot) {
    Entity* powered = BotServices::get().findPoweredUpGulper(getTitleCharacters());
    // Decided again with each decision, so a bot leaves Kill or Fear at its first decision after
    // the power-up has ended.
    if (!powered) setPersonalityMode(bot);
    else bot.mode = powered == bot.getEntity() ? kBotKill : kBotFear;
}

void GulperAIControllerSystem::setPersonalityMode(GulperAIControllerCpt& bot) {
    // The mode follows from player number plus characters alive. With 4 alive, player 3 gives 7
    // and is Defensive, player 4 gives 8 and is Neutral, and players 1 and 2 are Aggressive. With
    // 3 alive, player 4 gives 7 and turns Defensive while the others are Aggressive.
    const int32_t sum = bot.playerIndex + BotServices::get().countAliveGulpers(getTitleCharacters());
    bot.mode = sum == 7 ? kBotDefensive : sum == 8 ? kBotNeutral
                                                   : kBotAggressive;
}

Vector2 GulperAIControllerSystem::chooseDirection(const std::vector<Vector2>& candidates, const Vector2& position,
                                                  GulperAIControllerCpt& bot) {
    // The final return indexes the candidates, so an empty list has to leave here with a zero
    // vector.
    if (candidates.empty()) return Vector2();
    const BattleConfig& config = getBattleConfig();
    const BotAIProfile& profile = bot.profiles[static_cast<size_t>(std::clamp(bot.mode, 0, kBotAIModeCount - 1))];
    const DirectionCpt* direction = bot.getEntity() ? bot.getEntity()->getComponent<DirectionCpt>() : nullptr;
    // Without motion the reverse is the zero vector, which matches no real direction, so no
    // candidate pays the U-turn cost.
    const Vector2 reverse = direction ? -direction->motion : Vector2();

    std::vector<float> costs(candidates.size());
    float best = FLT_MAX;
    size_t cheapest = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        // From a tile's centre, 0.51 lands just across the border in the neighbouring tile, so the
        // candidates are compared at clearly different points.
        const Vector2 probe = position + candidates[i] * kProbeStep;
        float cost = computeCost(bot, probe.x, probe.y, profile.influenceRadius);
        if (sameVector(candidates[i], reverse)) cost += config.gulpBotUTurnCost;
        costs[i] = cost;
        // The strict comparison keeps the first of equal costs. A NaN cost never becomes the best.
        if (cost < best) best = cost, cheapest = i;
    }
    // Cleared first, so a direction that is not a candidate this time shows no score from an
    // earlier decision.
    bot.debugScores.fill(GulperAIControllerState::kNoScore);
    if (showDebugView) {
        for (size_t i = 0; i < candidates.size(); ++i) {
            const Direction d = vectorToDirection(candidates[i]);
            // The array has four slots, so a vector that is not an axis direction must not be used
            // as an index.
            if (isAxisDirection(d)) bot.debugScores[static_cast<size_t>(d)] = costs[i];
        }
    }

    // A negative or undefined tolerance keeps the cheapest alone.
    const float configured = config.gulpBotAIBadPathTolerances[static_cast<size_t>(clampDifficulty(difficultyIndex))];
    const float tolerance = configured > 0.0f ? configured : 0.0f;
    const float limit = best + tolerance;
    float total = 0.0f;
    for (float cost : costs) {
        // A direction weighs as much as its cost stays below the limit. Costs 2, 3 and 9 with a
        // tolerance of 2 give a limit of 4 and weights 2 and 1, a total of 3; the third direction
        // is out.
        if (cost <= limit) total += limit - cost;
    }
    // The draw is taken even when the total is 0, so each call advances the random state by one
    // step.
    const float target = total * drawUnit();
    float running = 0.0f;
    for (size_t i = 0; i < candidates.size(); ++i) {
        // Written as a negated test so that a NaN cost is skipped too.
        if (!(costs[i] <= limit)) continue;
        running += limit - costs[i];
        // With the weights 2 and 1, a draw of 0.5 gives a target of 1.5 and the first direction
        // wins at 2; a draw of 0.8 gives 2.4 and the second wins at 3.
        if (running > target) return candidates[i];
    }
    // A draw of exactly 1 or a zero tolerance reaches past every weight: the cheapest one wins.
    return candidates[cheapest];
}

float GulperAIControllerSystem::computeCost(GulperAIControllerCpt& bot, float probeX, float probeY, float radius) {
    // The mode is clamped because it indexes the profiles directly.
    const BotAIProfile& p = bot.profiles[static_cast<size_t>(std::clamp(bot.mode, 0, kBotAIModeCount - 1))];
    const Entity* self = bot.getEntity();
    const Vector2 probe(probeX, probeY);
    BotServices& services = BotServices::get();
    // Every distance of the cost goes through the same wormholes: read them once.
    const WormholeRoutes routes;
    // The sum may be negative: attracting sources lower it, and the lowest total wins. A power-up
    // pellet of weight -10 at distance 2 adds -10 * 4 / 2 = -20.
    float cost = 0.0f;
    if (m_gulpers) {
        for (const Entity* other : m_gulpers->getEntities()) {
            // The bot is left out, since it is always close to its own probe and would distort the
            // costs.
            if (other == self) continue;
            const GulperCpt* gulper = other->getComponent<GulperCpt>();
            const float weight = gulper ? gulperWeight(p, *gulper) : 0.0f;
            // A zero weight skips the distance work, as do the weight tests before the loops
            // below.
            if (weight != 0.0f) cost += weight * proximityInfluence(other, probe, radius, routes);
        }
    }
    if (m_ghosts && p.lethalGhost != 0.0f) {
        for (const Entity* ghost : m_ghosts->getEntities()) {
            if (ghost != self && services.isLethalGhost(ghost)) cost += p.lethalGhost * proximityInfluence(ghost, probe, radius, routes);
        }
    }
    if (m_powerDownPellets && p.powerDownPellet != 0.0f) {
        for (const Entity* pellet : m_powerDownPellets->getEntities()) {
            if (isAvailablePellet<PowerDownPelletCpt>(pellet)) cost += p.powerDownPellet * proximityInfluence(pellet, probe, radius, routes);
        }
    }
    if (m_powerUpPellets && p.powerUpPellet != 0.0f) {
        for (const Entity* pellet : m_powerUpPellets->getEntities()) {
            if (isAvailablePellet<PowerUpPelletCpt>(pellet)) cost += p.powerUpPellet * proximityInfluence(pellet, probe, radius, routes);
        }
    }
    if (m_pickables && p.pickable != 0.0f) {
        for (const Entity* pickable : m_pickables->getEntities()) cost += p.pickable * proximityInfluence(pickable, probe, radius, routes);
    }
    if (m_glitches && p.glitch != 0.0f) {
        // No radius is passed here: the glitch acts at any distance, unlike the sources above.
        for (const Entity* glitch : m_glitches->getEntities()) cost += p.glitch * glitchInfluence(glitch, probe, routes);
    }
    if (m_lasers && p.laser != 0.0f) {
        for (const Entity* laser : m_lasers->getEntities()) cost += p.laser * laserInfluence(laser, probe, radius, self);
    }
    if (m_fields && p.electricField != 0.0f) {
        for (const Entity* field : m_fields->getEntities()) cost += p.electricField * electricFieldInfluence(field, probe, radius, self, routes);
    }
    if (m_airStrikes && p.airStrike != 0.0f) {
        for (const Entity* strike : m_airStrikes->getEntities()) cost += p.airStrike * airStrikeInfluence(strike, probe, radius);
    }
    return cost;
}

float GulperAIControllerSystem::proximityInfluence(const Entity* entity, const Vector2& probe, float radius) {
    // Tested before the routes are built, so an inactive or dead source does not cost a reading of
    // the wormholes. The other overload tests again because computeCost calls it directly.
    if (!isLive(entity)) return 0.0f;
    return proximityInfluence(entity, probe, radius, WormholeRoutes());
}

float GulperAIControllerSystem::proximityInfluence(const Entity* entity, const Vector2& probe, float radius,
                                                   const WormholeRoutes& routes) {
    if (!isLive(entity)) return 0.0f;
    const float d = routes.distance(getEntityPosition(entity), probe);
    if (d > radius) return 0.0f;
    // Distance 2 gives 2 and distance 0.2 is capped at 8. Past the radius the influence drops
    // straight to 0 instead of fading out.
    return kProximityScale / std::max(d, kMinInfluenceDistance);
}

float GulperAIControllerSystem::glitchInfluence(const Entity* glitch, const Vector2& probe) {
    if (!isLive(glitch) || !glitch->getComponent<GlitchwaveCpt>()) return 0.0f;
    return glitchInfluence(glitch, probe, WormholeRoutes());
}

float GulperAIControllerSystem::glitchInfluence(const Entity* glitch, const Vector2& probe, const WormholeRoutes& routes) {
    if (!isLive(glitch) || !glitch->getComponent<GlitchwaveCpt>()) return 0.0f;
    const float d = routes.distance(getEntityPosition(glitch), probe);
    const float safe = BotServices::get().getGlitchSafeRadius(glitch);
    // The influence doubles with every tile outwards and has no cap, so far outside the zone it
    // outgrows the other sources. With a safe radius of 10 and a buffer of 1, distance 9 gives 1
    // and distance 12 gives 8.
    return std::exp2(d - safe + getBattleConfig().glitchwavePowerUpFearBuffer);
}

namespace {
// The power actor carries its component of the type the links gave (never for an unwired type).
bool hasPowerComponent(const Entity* entity, uint32_t type) {
    // The type is tested first so that the marker for an unwired power is never used for a
    // component lookup.
    return type != CharacterLinks::kNoComponentType && entity->getComponent(type) != nullptr;
}
} // namespace

float GulperAIControllerSystem::laserInfluence(const Entity* laser, const Vector2& probe, float radius, const Entity* bot) {
    if (!isLive(laser) || !hasPowerComponent(laser, characterLinksOf(laser->getWorld()).laserComponent)) return 0.0f;
    BotServices& services = BotServices::get();
    // A bot ignores its own laser. Without a known holder the laser counts for every bot.
    if (bot && services.getPowerHolder(laser) == bot) return 0.0f;
    const float c = services.getLaserBeamDistance(laser, probe);
    if (c > radius) return 0.0f;
    // A laser that is still charging counts as twice as far away: at distance 2 it gives 4 / 4 =
    // 1, and once charged 4 / 2 = 2. The radius test above uses the plain distance in both cases.
    const float reach = services.isLaserCharged(laser) ? c : 2.0f * c;
    return kProximityScale / std::max(reach, kMinInfluenceDistance);
}

float GulperAIControllerSystem::electricFieldInfluence(const Entity* field, const Vector2& probe, float radius, const Entity* bot) {
    if (!isLive(field) || !hasPowerComponent(field, characterLinksOf(field->getWorld()).electricFieldComponent)) return 0.0f;
    return electricFieldInfluence(field, probe, radius, bot, WormholeRoutes());
}

float GulperAIControllerSystem::electricFieldInfluence(const Entity* field, const Vector2& probe, float radius, const Entity* bot,
                                                       const WormholeRoutes& routes) {
    if (!isLive(field) || !hasPowerComponent(field, characterLinksOf(field->getWorld()).electricFieldComponent)) return 0.0f;
    BotServices& services = BotServices::get();
    if (bot && services.getPowerHolder(field) == bot) return 0.0f;
    // Measured to the field's edge, so the value is negative inside it.
    const float d = routes.distance(getEntityPosition(field), probe) - services.getElectricFieldRadius(field);
    if (d > radius) return 0.0f;
    // An inactive field counts as twice as far away, but only outside it: a negative distance
    // stays below the cap when doubled, so inside the field the influence is 8 in either phase.
    const float reach = services.isElectricFieldActive(field) ? d : 2.0f * d;
    return kProximityScale / std::max(reach, kMinInfluenceDistance);
}

float GulperAIControllerSystem::airStrikeInfluence(const Entity* strike, const Vector2& probe, float radius) {
    if (!isLive(strike) || !hasPowerComponent(strike, characterLinksOf(strike->getWorld()).airStrikeComponent)) return 0.0f;
    // The service's danger goes into the cost as it is, without the 4 / distance curve, so its
    // scale acts directly with the airStrike weight.
    return BotServices::get().getAirStrikeDanger(strike, probe, radius);
}

void GulperAIControllerSystem::drawDebugView() {
    if (!showDebugView || !m_filter || !isDebugUIFrameOpen()) return;
    BotServices& services = BotServices::get();
    if (beginDebugWindow("GulpBots AIs")) {
        for (Entity* entity : m_filter->getEntities()) {
            const auto* bot = entity->getComponent<GulperAIControllerCpt>();
            if (!bot) continue;
            // A bot of no player (-1) or of a number outside 1 to 4 has no name to show.
            const std::string name = services.getPlayerName(bot->playerIndex - 1);
            debugText("%s AI is %s", name.c_str(), botAIModeName(bot->mode));
            // The Direction values from LEFT to DOWN index the four score slots, in the order in
            // which chooseDirection fills them.
            for (int32_t d = LEFT; d <= DOWN; ++d) {
                const float score = bot->debugScores[static_cast<size_t>(d)];
                // A slot still holding the no-score value was not a candidate at the last
                // decision, or was cleared while the view was off, so its line is left out.
                if (score != GulperAIControllerState::kNoScore) debugText("%s : %0.2f", directionToString(static_cast<Direction>(d)), score);
            }
            debugText("---------------------");
        }
    }
    endDebugWindow();
}
