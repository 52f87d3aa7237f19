/*
 * Runs the air strike power-up from the choice of its timing pattern to the kills, and reads its
 * definitions. apply() makes the strike and a pool of reusable strike targets; tick() then updates
 * the targets, releases the finished ones and starts the strikes whose moment has come. A target
 * falls, explodes, spreads its wave step by step and kills, all driven by its one timeLeft clock,
 * which runs on below zero after the impact. Ending the power-up only stops new strikes, so
 * missiles already falling finish their course. The queries at the end tell callers how dangerous
 * a position is.
 */
#include "game/rules/powers/AirStrikeSystem.h"

#include "engine/graphics/GameElement.h"
#include "engine/brimhigh/Brim3DA.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/ghosts/GhostSystem.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/AnimAssembly.h"
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/rules/powers/PowerServices.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameViewServices.h"
#include "game/world/RunningWorld.h"
#include "game/world/WorldLinks.h"
#include "game/characters/DeadSystem.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/TiledWorld.h"
#include "game/world/ViewPresence.h"
#include "game/world/ViewTransformCpt.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Kesto;

// ---------------------------------------------------------------------------------------------
// Definitions and components

std::string AirStrikeCptGD::patternKey(size_t n) {
    // The prefix takes 17 characters and a 64-bit n at most 20 digits, so with the terminator 38
    // of the 40 bytes are used at most. The 0 is a fixed part of the key, not padding: n = 10
    // gives "airStrikesTiming010".
    char key[40];
    std::snprintf(key, sizeof(key), "airStrikesTiming0%zu", n);
    return key;
}

void AirStrikeCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, distanceToTheTarget, "distanceToTheTarget");
    // Filled from the list first, so that writing stores the real number of patterns; reading
    // overwrites it with the stored one.
    int32_t howManyPattern = static_cast<int32_t>(patterns.size());
    reflectField(functor, howManyPattern, "howManyPattern");
    if (functor.isReading()) {
        patterns.clear();
        for (int32_t n = 1; n <= howManyPattern; ++n) {
            std::vector<float> pattern;
            reflectField(functor, pattern, patternKey(static_cast<size_t>(n)).c_str());
            // Keeps every stored pattern non-empty, which apply() relies on when it picks one at
            // random. With three patterns announced and the second one empty, only the first is
            // kept.
            if (pattern.empty()) break;
            patterns.push_back(std::move(pattern));
        }
    } else {
        for (size_t n = 0; n < patterns.size(); ++n) reflectField(functor, patterns[n], patternKey(n + 1).c_str());
    }
    reflectPowerUpKeys(functor);
}

void AirStrikeCptGD::onLoaded(Dependency* library, const uint32_t* gdHash) {
    (void)library;
    // Worked out afresh at each load. apply() does not read this flag but tests the patterns
    // themselves.
    refused = patterns.empty();
    if (refused) {
        printText(
            "[game] AirStrikeCptGD of template %08x: no timing pattern (\"howManyPattern\", \"airStrikesTiming01\"...); "
            "refused, the air strike does not start with it\n",
            gdHash ? *gdHash : 0u);
    }
}

void StrikeTargetCptGD::reflect(ReflectiveFunctor& functor) {
    reflectField(functor, timingOfEachStrike, "timingOfEachStrike");
    reflectField(functor, durationOfExplosion, "durationOfExplosion");
    reflectField(functor, radiusExplosion, "radiusExplosion");
    reflectField(functor, timingBetweenExplosion, "timingBetweenExplosion");
    reflectField(functor, distanceBetweenExplosion, "distanceBetweenExplosion");
    reflectField(functor, screenshakeIntensity, "screenshakeIntensity");
    reflectField(functor, radiusCubeWave, "radiusCubeWave");
    reflectField(functor, timingCubeWave, "timingCubeWave");
    reflectField(functor, missileHeightStart, "missileHeightStart");
    reflectField(functor, fallEaseCurve, "fallEaseCurve");
    reflectField(functor, fallEaseCurveCutAt, "fallEaseCurveCutAt");
    // Past 1 (or below 0) the circular curves have no value and the fall height would not be a
    // number: the whole curve is used instead.
    if (functor.isReading() && !(fallEaseCurveCutAt >= 0.0f && fallEaseCurveCutAt <= 1.0f)) {
        // The condition is written as a negated range test so that a NaN, for which every
        // comparison is false, ends up here too.
        printText(
            "[game] StrikeTargetCptGD: \"fallEaseCurveCutAt\" %g is outside [0, 1]; the whole fall curve (1) is "
            "used\n",
            static_cast<double>(fallEaseCurveCutAt));
        fallEaseCurveCutAt = 1.0f;
    }
    reflectField(functor, missilePuffOffset, "missilePuffOffset");
    reflectField(functor, animInDuration, "animInDuration");
    reflectField(functor, animOutDuration, "animOutDuration");
    reflectField(functor, multiplierForActivePart, "multiplierForActivePart");
}

// With the defaults 4.5 / 0.75 = 6 steps. The result need not be whole, so the wave compares its
// step counter with it as a float.
float StrikeTargetCptGD::steps() const { return radiusExplosion / distanceBetweenExplosion; }

// The cast drops the fraction: 6 steps give 5, and 6.4 steps give 5 as well.
int32_t StrikeTargetCptGD::lastStep() const { return static_cast<int32_t>(steps() - 1.0f); }

// With the defaults 1.25 + 0.5 x 6 = 4.25 seconds, the time a target stays in use after
// durationOfExplosion has run out.
float StrikeTargetCptGD::tail() const { return animOutDuration + animInDuration * steps(); }

// Tests the range again because the field can also be set without passing through reflect(). The
// result is always above 0 and at most 1.
float StrikeTargetCptGD::fallCut() const {
    return fallEaseCurveCutAt > 0.0f && fallEaseCurveCutAt <= 1.0f ? fallEaseCurveCutAt : 1.0f;
}

const StrikeTargetCptGD& StrikeTargetCpt::targetGD() const {
    // Static because a reference to it is handed out and must outlive the call.
    static const StrikeTargetCptGD defaults;
    const auto* gd = dynamic_cast<const StrikeTargetCptGD*>(getGD());
    return gd ? *gd : defaults;
}

namespace {

float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// The sine in-out curve.
float sineInOut(float t) { return (1.0f - std::cos(3.1415927f * t)) * 0.5f; }

// A phase of no length is over as soon as it begins.
float phaseProgress(float elapsed, float length) {
    // Also keeps a zero length out of the division below. Before the phase begins elapsed is
    // negative and the progress stays 0.
    if (!(length > 0.0f)) return elapsed >= 0.0f ? 1.0f : 0.0f;
    return sineInOut(clamp01(elapsed / length));
}

// A target must carry a DirectionCpt because aimAhead() follows its motion.
bool isLiveCharacter(const Entity* entity) {
    return entity && entity->hasTag(kTagActive) && !DeadSystem::isDead(entity) && entity->getComponent<DirectionCpt>();
}

} // namespace

// Runs from 0 at the launch to 1 at the impact and stays 1 afterwards, when timeLeft is negative.
// A fall of no length counts as finished.
float StrikeTargetCpt::getFallProgress() const {
    const float timing = targetGD().timingOfEachStrike;
    return timing > 0.0f ? clamp01(1.0f - timeLeft / timing) : 1.0f;
}

float StrikeExplosionCpt::getPhase1Progress() const { return phaseProgress(elapsed, phase1); }

// The time is counted from the end of phase 1, so it is negative, and the progress 0, until that
// phase is over.
float StrikeExplosionCpt::getPhase2Progress() const { return phaseProgress(elapsed - phase1, phase2); }

float StrikeExplosionCpt::getPhase3Progress() const { return phaseProgress(elapsed - phase1 - phase2, phase3); }

// ---------------------------------------------------------------------------------------------
// System

const char* AirStrikeSystem::missileName(int32_t colour) {
    // Indexed by the holder's player index. A strike without one has colour -1 and gets null here,
    // which spawnEffect() answers by spawning nothing.
    static const char* const kNames[4] = {"airStrikeMissile_yellow", "airStrikeMissile_green", "airStrikeMissile_pink",
                                          "airStrikeMissile_blue"};
    return colour >= 0 && colour < 4 ? kNames[colour] : nullptr;
}

const char* AirStrikeSystem::centreExplosionName(int32_t colour) {
    static const char* const kNames[4] = {"fx_centerExplosion_yellow", "fx_centerExplosion_green", "fx_centerExplosion_pink",
                                          "fx_centerExplosion_blue"};
    return colour >= 0 && colour < 4 ? kNames[colour] : nullptr;
}

const char* AirStrikeSystem::waveExplosionName(int32_t colour) {
    static const char* const kNames[4] = {"fx_explosion_yellow", "fx_explosion_green", "fx_explosion_pink", "fx_explosion_blue"};
    return colour >= 0 && colour < 4 ? kNames[colour] : nullptr;
}

AirStrikeSystem* AirStrikeSystem::running() { return runningWorldSystem<AirStrikeSystem>(); }

// Draws from the rules engine's random state, not from a generator of its own, so adding, dropping
// or reordering calls changes what later draws return. Without an engine the result is 0, which
// makes callers take their first choice.
uint32_t AirStrikeSystem::nextRandom() {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return 0;
    return RulesEngine::stepRandom(*engine->getRandomState());
}

// Plays the pattern through in advance and counts how many targets must exist so that each strike
// finds a free one, when a strike holds its target for the given occupied seconds. With occupied 4
// and moments 0, 1, 2, 5, the first three strikes each need a new target; at 5 the one busy until
// 4 is free again, so the answer is 3.
int32_t AirStrikeSystem::countTargetsNeeded(const std::vector<float>& timings, float occupied) {
    std::vector<float> busyUntil;
    int32_t pool = 0, count = 0;
    for (float t : timings) {
        for (size_t i = 0; i < busyUntil.size();) {
            // The comparison is strict: a target busy until exactly t is not free at t. The last
            // entry replaces the removed one, so i must not advance before that entry is tested
            // too.
            if (busyUntil[i] < t) {
                busyUntil[i] = busyUntil.back();
                busyUntil.pop_back();
                ++pool;
            } else {
                ++i;
            }
        }
        if (pool == 0) {
            ++count;
        } else {
            --pool;
        }
        // Whether new or reused, the target is taken again from this moment.
        busyUntil.push_back(t + occupied);
    }
    return count;
}

// Returns null, with the new actor destroyed again, when the power may not be applied or its
// definition has no pattern. Otherwise the strike is ready but nothing falls yet: tick() launches
// the first missile.
AirStrikeCpt* AirStrikeSystem::apply(Entity* holder) {
    if (!canApply(holder)) return nullptr;
    Entity* actor = createPowerActor(kActorName);
    AirStrikeCpt* strike = actor ? actor->getComponent<AirStrikeCpt>() : nullptr;
    const AirStrikeCptGD* gd = strike ? strike->airStrikeGD() : nullptr;
    if (!strike || !gd || gd->patterns.empty()) {
        if (strike) printText("[game] air strike without a timing pattern; it does not start\n");
        destroyActor(actor);
        return nullptr;
    }
    // Must come before the assignments below, since it replaces the whole state.
    strike->reset();
    strike->holder = holder;
    placeEntityAt(actor, getEntityPosition(holder));
    const GulperCpt* gulper = holder->getComponent<GulperCpt>();
    // Kept beside the holder pointer because it outlives it: onPowerUpEnded() clears the pointer,
    // and findHolder() then searches by this index.
    strike->playerIndex = gulper ? gulper->playerIndex : -1;

    GulperSystem* gulperSystem = gameWorldSystem<GulperSystem>(getWorld());
    EntityFilter* gulpers = gulperSystem ? gulperSystem->getFilter() : nullptr;
    if (gulpers) {
        // Takes the others without a check on their condition; startStrike() sorts out the unfit
        // ones when it needs a target.
        for (Entity* e : gulpers->getEntities()) {
            if (e != holder) strike->availableTargets.push_back(e);
        }
    }

    // The modulo needs at least one pattern, which the test above guarantees.
    strike->patternIndex = static_cast<int32_t>(nextRandom() % static_cast<uint32_t>(gd->patterns.size()));
    // One target is made before the count because its definition holds the durations the count
    // depends on.
    Entity* first = createTarget(*strike, holder);
    strike->timings = gd->patterns[static_cast<size_t>(strike->patternIndex)];
    const StrikeTargetCpt* firstTarget = first ? first->getComponent<StrikeTargetCpt>() : nullptr;
    const StrikeTargetCptGD defaults;
    const StrikeTargetCptGD& targetGD = firstTarget ? firstTarget->targetGD() : defaults;
    const int32_t needed = countTargetsNeeded(strike->timings, targetGD.timingOfEachStrike + targetGD.durationOfExplosion);
    // Starts at 1 because the first target already exists. With the defaults each strike is
    // counted as holding its target for 2 + 2 = 4 seconds.
    for (int32_t i = 1; i < needed; ++i) createTarget(*strike, holder);
    addSpawnedActor(actor);
    return strike;
}

// Makes one idle target and adds it to the strike's pool. It waits at (0, 0) until startStrike()
// gives it a tile.
Entity* AirStrikeSystem::createTarget(AirStrikeCpt& strike, Entity* holder) {
    RulesEngine* engine = RulesEngine::getInstance();
    Entity* entity = engine ? engine->getActorFactory().createActor(HashedName(kTargetName).value) : nullptr;
    StrikeTargetCpt* target = entity ? entity->getComponent<StrikeTargetCpt>() : nullptr;
    if (!target) {
        // A layout without a strike target gives no target: strikes due without a free one are skipped.
        if (entity) {
            destroyActor(entity);
        } else {
            printText("[game] air strike: the \"%s\" layout makes no actor\n", kTargetName);
        }
        return nullptr;
    }
    target->reset();
    target->colour = strike.playerIndex;
    // Settled once here, for the whole life of the target; updateTarget() applies kills only where
    // it is set.
    target->simulatedHere = isSimulatedLocally(holder) ? 1 : 0;
    target->active = 0;
    target->soundPlayed = 0;
    target->timeLeft = 0.0f;
    target->position = Vector2();
    placeEntityAt(entity, target->position);
    strike.strikeTargets.push_back(entity);
    addSpawnedActor(entity);
    return entity;
}

// Stops every running strike from launching more without cutting off what is in the air. Targets
// in use are left alone, and tick() goes on updating them until they are released.
void AirStrikeSystem::onPowerUpEnded() {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getEntities()) {
        if (AirStrikeCpt* strike = entity->getComponent<AirStrikeCpt>()) {
            strike->holder = nullptr;
            // With no timings left launchDueStrikes() returns at once, even while another target
            // is still active.
            strike->timings.clear();
        }
    }
}

// Finds who the kills are credited to. After the power-up has ended the pointer is null, so the
// player is looked up by index, first among the gulpers and then among the ghosts. Null when the
// index is outside 0 to 3 or nobody is found.
Entity* AirStrikeSystem::findHolder(const AirStrikeCpt& strike) const {
    if (strike.holder) return strike.holder;
    if (strike.playerIndex < 0 || strike.playerIndex > 3) return nullptr;
    if (!worldLinksOf(getWorld())) return nullptr;
    if (GulperSystem* gulpers = gameWorldSystem<GulperSystem>(getWorld())) {
        if (Entity* gulper = gulpers->findGulperOfPlayer(strike.playerIndex)) return gulper;
    }
    GhostSystem* ghosts = gameWorldSystem<GhostSystem>(getWorld());
    return ghosts ? ghosts->findGhostOfPlayer(strike.playerIndex) : nullptr;
}

// Targets are updated before new strikes start, so a target released in this tick can be reused in
// the same tick, and a new missile begins to fall in the next one.
void AirStrikeSystem::tick(AirStrikeCpt& strike, int64_t ms) {
    const float seconds = static_cast<float>(ms) / 1000.0f;
    Entity* holder = findHolder(strike);
    bool anyActive = false;
    for (Entity* entity : strike.strikeTargets) {
        StrikeTargetCpt* target = entity ? entity->getComponent<StrikeTargetCpt>() : nullptr;
        if (!target) continue;
        if (updateTarget(*target, holder, seconds)) releaseTarget(strike, *target);
        if (target->active) anyActive = true;
    }
    // While a strike is under way the pattern runs on whatever the holder's phase is.
    if (anyActive) {
        launchDueStrikes(strike, seconds);
        return;
    }
    if (isOver(strike)) return;
    const GulperCpt* gulper = holder ? holder->getComponent<GulperCpt>() : nullptr;
    // With no target active, which includes the wait for the first strike, the pattern's clock
    // advances only while the holder is in phase 1.
    if (gulper && gulper->powerPhase == 1) launchDueStrikes(strike, seconds);
}

// Active targets come first: the strike is not over while one is falling or exploding, even if its
// holder is dead or gone. After that it ends with the holder, with a change of the holder's power,
// or when every moment of the pattern has been used.
bool AirStrikeSystem::isOver(const AirStrikeCpt& strike) const {
    for (const Entity* entity : strike.strikeTargets) {
        const StrikeTargetCpt* target = entity ? entity->getComponent<StrikeTargetCpt>() : nullptr;
        if (target && target->active) return false;
    }
    const Entity* holder = strike.holder;
    if (!holder || !holder->hasTag(kTagActive) || DeadSystem::isDead(holder)) return true;
    const GulperCpt* gulper = holder->getComponent<GulperCpt>();
    if (!gulper || gulper->powerUpType != AirStrikeCpt::kPowerType) return true;
    return strike.nextStrike >= static_cast<int32_t>(strike.timings.size());
}

// Advances the pattern's clock and starts each strike whose moment has passed. The clock moves
// nowhere else, so ticks that skip this call do not count towards the moments.
void AirStrikeSystem::launchDueStrikes(AirStrikeCpt& strike, float seconds) {
    const int32_t count = static_cast<int32_t>(strike.timings.size());
    if (strike.nextStrike >= count) return;
    strike.elapsed += seconds;
    // A loop, because one long tick can pass several moments: going from 0.99 to 1.03 launches the
    // strikes at both 1.0 and 1.02.
    while (strike.nextStrike < count && strike.elapsed > strike.timings[static_cast<size_t>(strike.nextStrike)]) {
        StrikeTargetCpt* free = nullptr;
        for (Entity* entity : strike.strikeTargets) {
            StrikeTargetCpt* target = entity ? entity->getComponent<StrikeTargetCpt>() : nullptr;
            if (target && !target->active) {
                free = target;
                break;
            }
        }
        if (free) {
            // The closing strikes fall on random tiles instead of ahead of characters. With
            // moments 1, 3 and 3.3, the one at 3 is 0.3 from the end and the one at 3.3 is 0, so
            // both are random; the one at 1 is not.
            const bool nearEnd = strike.timings.back() - strike.timings[static_cast<size_t>(strike.nextStrike)] < 0.4f;
            startStrike(strike, *free, nearEnd);
            placeEntityAt(free->getEntity(), free->position);
        }
        // Moves on even when no target was free; otherwise the loop would never leave this moment.
        ++strike.nextStrike;
    }
    // The list depends on where the characters stand now, so it is shared by the strikes of one
    // call and built anew in a later one.
    m_candidates.clear();
}

// Walks from the character's tile along its motion and returns the centre of the last open tile
// before a wall, a wormhole or the end of the reach. A character without a direction is aimed at
// where it stands.
Vector2 AirStrikeSystem::aimAhead(const Entity* character, float distanceToTheTarget) {
    const Vector2i start = positionToTile(getEntityPosition(character));
    const DirectionCpt* direction = character ? character->getComponent<DirectionCpt>() : nullptr;
    const Vector2 v = direction ? direction->motion : Vector2();
    // Half of the draws shorten the reach by one. With 4.5 the walk ends at step 4 or, shortened
    // to 3.5, at step 3, as g must stay below the reach.
    const float reach = nextRandom() % 2 == 0 ? distanceToTheTarget - 1.0f : distanceToTheTarget;
    const Vector2 startCentre = tileCenter(start);
    bool found = false;
    Vector2i last = start;
    int32_t g = 0;
    // The body runs before the test so that the starting tile is checked even when the reach is 0
    // or less.
    do {
        const Vector2 p = startCentre + v * static_cast<float>(g);
        const Vector2i tile{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
        if (isTileBlocked(tile) || isWormholeNear(tile)) break;
        last = tile;
        found = true;
        ++g;
    } while (static_cast<float>(g) < reach);
    // If the very first tile is blocked or near a wormhole, its own centre is still the answer.
    return tileCenter(found ? last : start);
}

// Collects the tiles a random strike may fall on: open, away from wormholes and the glitch, and
// more than 5 tiles from every gulper, the holder included.
void AirStrikeSystem::buildCandidates() {
    m_candidates.clear();
    const TiledWorld* tiles = currentTiledWorld();
    GulperSystem* gulperSystem = gameWorldSystem<GulperSystem>(getWorld());
    const int32_t width = tiles ? tiles->getWidth() : 0, height = tiles ? tiles->getHeight() : 0;
    // Five tiles are left out along each edge, so a maze needs at least 11 each way to have one
    // left: at width 11 only column 5 qualifies.
    if (width > 10 && height > 10) {
        std::vector<Vector2> characters;
        if (gulperSystem && gulperSystem->getFilter()) {
            for (const Entity* e : gulperSystem->getFilter()->getEntities()) characters.push_back(getEntityPosition(e));
        }
        const GlitchwaveSystem* glitch = gameWorldSystem<GlitchwaveSystem>(getWorld());
        for (int32_t row = 5; row < height - 5; ++row) {
            for (int32_t column = 5; column < width - 5; ++column) {
                const Vector2i tile{column, row};
                if (isTileBlocked(tile) || isWormholeNear(tile)) continue;
                const Vector2 centre = tileCenter(tile);
                if (glitch && glitch->isInsideGlitchWithMargin(centre, 1.0f)) continue;
                // Compares squared lengths, 25 being 5 x 5. With no characters the condition holds
                // for every tile.
                const bool far = std::all_of(characters.begin(), characters.end(), [&](const Vector2& c) {
                    const Vector2 d = c - centre;
                    return d.dot(d) > 25.0f;
                });
                if (far) m_candidates.push_back(tile);
            }
        }
    }
    // Guarantees one entry, because startStrike() takes a random number modulo the size of this
    // list.
    if (m_candidates.empty()) m_candidates.push_back(Vector2i{0, 0});
}

// Picks the tile for an idle target and puts it into its falling state. A character is aimed at if
// one is available and the pattern is not near its end; otherwise a random candidate tile is used.
void AirStrikeSystem::startStrike(AirStrikeCpt& strike, StrikeTargetCpt& target, bool nearEnd) {
    std::vector<Entity*>& available = strike.availableTargets;
    // Goes from the back so that an erase does not shift entries still to be visited. A character
    // dropped here does not come back to the list during this air strike.
    for (size_t i = available.size(); i-- > 0;) {
        if (!isLiveCharacter(available[i])) available.erase(available.begin() + static_cast<std::ptrdiff_t>(i));
    }
    Vector2 position;
    if (!available.empty() && !nearEnd) {
        Entity* character = available.front();
        // Moved to the other list so that the next strike picks someone else; releaseTarget() puts
        // a character back at the end of the queue.
        available.erase(available.begin());
        strike.targetedCharacters.push_back(character);
        target.aimsAtCharacter = 1;
        const AirStrikeCptGD* gd = strike.airStrikeGD();
        position = aimAhead(character, gd ? gd->distanceToTheTarget : 4.5f);
    } else {
        target.aimsAtCharacter = 0;
        if (m_candidates.empty()) buildCandidates();
        const uint32_t index = nextRandom() % static_cast<uint32_t>(m_candidates.size());
        position = tileCenter(m_candidates[index]);
    }

    const StrikeTargetCptGD& gd = target.targetGD();
    target.position = position;
    // The position and this time must be set before spawnMissile(), which places the missile and
    // computes its starting height from them. The lists must be emptied before it too, since it
    // adds to them.
    target.timeLeft = gd.timingOfEachStrike;
    target.explosions.clear();
    target.effects.clear();
    target.pendingColourViews.clear();
    target.waveStep = 0;
    target.cubeStep = 0;
    target.active = 1;
    spawnMissile(target);
    // Stored once per strike, so that its end does not need the division at every tick.
    target.tail = gd.tail();
    const float d = gd.distanceBetweenExplosion;
    // Restored for each strike because spreadWave() sets the directions that met a wall to zero.
    target.waveOffsets = {Vector2(0.0f, d), Vector2(d, 0.0f), Vector2(0.0f, -d), Vector2(-d, 0.0f)};
}

// Creates an entity and records it in the target's effects, which is how releaseTarget() finds it
// to destroy it. Returns null for a null layout, without an engine, or when no actor is made.
Entity* AirStrikeSystem::spawnEffect(StrikeTargetCpt& target, const char* layout, const Vector2& at) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine || !layout) return nullptr;
    Entity* effect = engine->getActorFactory().createActor(HashedName(layout).value);
    if (!effect) return nullptr;
    placeEntityAt(effect, at);
    addSpawnedActor(effect);
    target.effects.push_back(effect);
    return effect;
}

void AirStrikeSystem::spawnMissile(StrikeTargetCpt& target) {
    target.missile = spawnEffect(target, missileName(target.colour), target.position);
    target.missileClipStarted = 0;
    target.puff = spawnEffect(target, kPuffName, target.position);
    // The puff has one layout for all colours, so it takes its colour later, from updateTarget(),
    // once its view exists. The missile has a layout per colour instead.
    if (target.puff && hasDrawable(target.puff)) target.pendingColourViews.push_back(target.puff);
    setFallHeights(target);
}

// Places the missile and its puff for the current timeLeft. It does nothing from the impact on,
// when the explosion takes over.
void AirStrikeSystem::setFallHeights(StrikeTargetCpt& target) {
    const StrikeTargetCptGD& gd = target.targetGD();
    if (target.timeLeft <= 0.0f) return;
    PowerServices& services = PowerServices::get();
    const float p = gd.timingOfEachStrike > 0.0f ? 1.0f - target.timeLeft / gd.timingOfEachStrike : 1.0f;
    const float cut = gd.fallCut();
    // Dividing by the curve's value at the cut makes the fall end at height 0 wherever the curve
    // is cut. For a quadratic curve cut at 0.5 this is 0.25; halfway through the fall the curve
    // gives 0.25 x 0.25 = 0.0625, so part is 0.25 and a missile starting at 24 is at 18.
    const float whole = services.ease(gd.fallEaseCurve, cut);
    // A curve that is 0 at the cut cannot be normalised: the fall is then linear.
    const float part = whole != 0.0f ? services.ease(gd.fallEaseCurve, cut * p) / whole : p;
    const float height = gd.missileHeightStart * (1.0f - part);
    if (TransformCpt* missile = target.missile ? target.missile->getComponent<TransformCpt>() : nullptr) missile->height = height;
    if (ViewTransformCpt* puff = target.puff ? target.puff->getComponent<ViewTransformCpt>() : nullptr) {
        puff->z = height + gd.missilePuffOffset;
    }
}

bool AirStrikeSystem::updateTarget(StrikeTargetCpt& target, Entity* holder, float seconds) {
    if (!target.active) return false;
    if (!target.missileClipStarted && target.missile && target.missile->getComponent<Skinned3DObjectCpt>()) {
        // The clip starts once the missile's model has its animation player.
        BrimCpu::Brim3DA* assembly = getEntityAssembly(target.missile);
        if (assembly && assembly->getAnimPlayer()) {
            static const HashedName kIdle("Idle");
            assembly->transitionToClip(0, kIdle.value);
            target.missileClipStarted = 1;
        }
    }
    GameViewServices& views = GameViewServices::get();
    // Tried at each tick, because a view may appear later than its entity. Entries are removed
    // once coloured, from the back so that the indices stay valid.
    for (size_t i = target.pendingColourViews.size(); i-- > 0;) {
        if (GameElement* view = views.getEntityView(target.pendingColourViews[i])) {
            view->setState(target.colour);
            target.pendingColourViews.erase(target.pendingColourViews.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    const StrikeTargetCptGD& gd = target.targetGD();
    target.timeLeft -= seconds;
    if (target.timeLeft > 0.0f) {
        setFallHeights(target);
        return false;
    }
    // Tested before the wave and the kills, so a finished strike does neither in its last tick.
    if (target.timeLeft + gd.durationOfExplosion + target.tail <= 0.0f) return true;
    if (!target.soundPlayed) {
        target.soundPlayed = 1;
        PowerServices::get().onPowerSound(PowerSound::AirStrikeExplosion);
    }
    advanceWave(target);
    for (Entity* piece : target.explosions) {
        if (StrikeExplosionCpt* explosion = piece->getComponent<StrikeExplosionCpt>()) explosion->elapsed += seconds;
    }
    // Kills start once the wave is complete and stop halfway through the tail. With the defaults
    // the sixth step is done just over 0.5 seconds after the impact at the earliest, and the
    // window closes at 2 + 2.125 = 4.125 seconds. Within it the test is repeated at each tick, so
    // a character who walks in late is caught too.
    if (target.simulatedHere && static_cast<float>(target.waveStep) >= gd.steps() &&
        gd.durationOfExplosion + target.timeLeft + target.tail * 0.5f > 0.0f) {
        applyKills(target, holder);
    }
    return false;
}

// Returns a target to the pool: its effects are destroyed and every pointer to them dropped, so
// that the next strike starts without stale entities.
void AirStrikeSystem::releaseTarget(AirStrikeCpt& strike, StrikeTargetCpt& target) {
    target.active = 0;
    for (Entity* effect : target.effects) destroyActor(effect);
    target.effects.clear();
    target.explosions.clear();
    target.pendingColourViews.clear();
    target.missile = target.puff = nullptr;
    // The oldest aimed-at character goes back to the end of the queue. Strikes of equal length
    // finish in the order they began, so the oldest entry belongs to the strike now ending.
    if (target.aimsAtCharacter && !strike.targetedCharacters.empty()) {
        strike.availableTargets.push_back(strike.targetedCharacters.front());
        strike.targetedCharacters.erase(strike.targetedCharacters.begin());
    }
}

// Does at most one wave step and one ring of bouncing cubes per tick, and nothing more once
// durationOfExplosion has passed since the impact.
void AirStrikeSystem::advanceWave(StrikeTargetCpt& target) {
    const StrikeTargetCptGD& gd = target.targetGD();
    if (gd.durationOfExplosion + target.timeLeft <= 0.0f) return;
    const float sinceImpact = -target.timeLeft;
    if (static_cast<float>(target.waveStep) < gd.steps()) {
        // Step 0 is the impact itself. Later steps wait for their time: with 0.1 seconds between
        // them, step 3 comes once more than 0.3 seconds have passed.
        if (target.waveStep == 0) {
            explodeCentre(target);
            ++target.waveStep;
        } else if (gd.timingBetweenExplosion * static_cast<float>(target.waveStep) < sinceImpact) {
            spreadWave(target);
            // Raised only after the pieces are spawned, because spreadWave() and
            // spawnExplosionPiece() read it as the number of the step being made.
            ++target.waveStep;
        }
    }

    // The rings are counted in half tiles: a cube bounces if its distance is above b / 2 and at
    // most c / 2. The first ring, played at the impact, goes from 0 to 4, so it covers the cubes
    // up to 2 tiles away.
    const int32_t b = target.cubeStep;
    if (0.5f * static_cast<float>(b) > gd.radiusCubeWave) return;
    int32_t c = 0;
    if (b == 0) {
        c = 4;
    } else if (gd.timingCubeWave * static_cast<float>(b) < sinceImpact) {
        c = b + 1;
    } else {
        return;
    }
    target.cubeStep = c;
    PowerServices& services = PowerServices::get();
    static const HashedName kBounce("airStrike");
    const std::vector<Entity*> cubes = services.getMazeCubes();
    for (Entity* cube : cubes) {
        const float d = (getEntityPosition(cube) - target.position).length();
        if (0.5f * static_cast<float>(b) < d && d <= 0.5f * static_cast<float>(c)) services.playJellyBounce(cube, kBounce.value);
    }
}

// Replaces the missile and its puff with the explosion at the centre of the strike.
void AirStrikeSystem::explodeCentre(StrikeTargetCpt& target) {
    for (Entity* spent : {target.missile, target.puff}) {
        if (!spent) continue;
        // Both must leave the lists before they are destroyed; otherwise releaseTarget() would
        // destroy them a second time and the colouring loop would ask for the view of an entity
        // that is gone.
        target.effects.erase(std::remove(target.effects.begin(), target.effects.end(), spent), target.effects.end());
        target.pendingColourViews.erase(std::remove(target.pendingColourViews.begin(), target.pendingColourViews.end(), spent),
                                        target.pendingColourViews.end());
        destroyActor(spent);
    }
    target.missile = target.puff = nullptr;
    PowerServices::get().addCameraShake(target.targetGD().screenshakeIntensity);
    spawnEffect(target, centreExplosionName(target.colour), target.position);
    spawnExplosionPiece(target, target.position);
}

// Adds one piece to each arm of the cross that has not met a wall yet. The points are computed
// from the tile's corner and moved by half a tile when the piece is placed: from centre (3.5,
// 7.5), step 2 to the right tests (4.5, 7) and places the piece at (5, 7.5).
void AirStrikeSystem::spreadWave(StrikeTargetCpt& target) {
    const Vector2 base(std::trunc(target.position.x), std::trunc(target.position.y));
    for (Vector2& offset : target.waveOffsets) {
        if (offset == Vector2()) continue;
        const Vector2 point = base + offset * static_cast<float>(target.waveStep);
        if (isTileBlocked(positionToTile(point))) {
            // A zero vector closes this arm for the rest of the strike, so the wave does not
            // reappear behind the wall.
            offset = Vector2();
            continue;
        }
        spawnExplosionPiece(target, point + Vector2(0.5f, 0.5f));
    }
}

// Spawns the back smoke, the front smoke and the coloured explosion at one point. Only entities
// with a StrikeExplosionCpt join explosions, whose elapsed time updateTarget() advances; the
// others are still in effects and are destroyed with them.
void AirStrikeSystem::spawnExplosionPiece(StrikeTargetCpt& target, const Vector2& at) {
    const StrikeTargetCptGD& gd = target.targetGD();
    for (const char* layout : {kSmokeBackName, kSmokeFrontName, waveExplosionName(target.colour)}) {
        Entity* piece = spawnEffect(target, layout, at);
        StrikeExplosionCpt* explosion = piece ? piece->getComponent<StrikeExplosionCpt>() : nullptr;
        if (!explosion) continue;
        explosion->elapsed = 0.0f;
        explosion->phase1 = gd.animInDuration;
        // Pieces nearer the centre stay active longer, so that the cross can fade from its ends
        // inwards. With a multiplier of 1 and the other defaults, step 1 lasts 2 + (5 - 1) x 0.1 =
        // 2.4 seconds and step 5 lasts 2; with the default multiplier of 0 all last 2.
        explosion->phase2 = gd.durationOfExplosion + static_cast<float>(gd.lastStep() - target.waveStep) * gd.timingBetweenExplosion *
                                                         gd.multiplierForActivePart;
        explosion->phase3 = gd.animOutDuration;
        target.explosions.push_back(piece);
    }
}

// Kills the gulpers and lethal ghosts the explosion reaches. Dead characters, the holder among the
// gulpers, and gulpers with invincibility left are passed over.
void AirStrikeSystem::applyKills(StrikeTargetCpt& target, Entity* holder) {
    CharacterSystem* characters = gameWorldSystem<CharacterSystem>(getWorld());
    if (!characters) return;
    const StrikeTargetCptGD& gd = target.targetGD();
    // Without a holder the kill is credited to the strike target's own entity.
    const ActorGUID killer = getEntityGuid(holder ? holder : target.getEntity());
    const auto hit = [&](const Entity* e) {
        const Vector2 at = getEntityPosition(e);
        const float d = (at - target.position).length();
        // Within half a tile of the centre the hit is certain. Further out the victim must be
        // inside the radius and in straight sight of the centre, so walls give cover.
        return d < 0.5f || (d < gd.radiusExplosion && isInStraightSight(at, target.position));
    };
    std::vector<Entity*> victims;
    GulperSystem* gulperSystem = gameWorldSystem<GulperSystem>(getWorld());
    if (EntityFilter* gulpers = gulperSystem ? gulperSystem->getFilter() : nullptr) {
        for (Entity* e : gulpers->getEntities()) {
            const GulperCpt* gulper = e->getComponent<GulperCpt>();
            if (e == holder || !gulper || DeadSystem::isDead(e) || gulper->invincibility > 0.0f) continue;
            if (hit(e)) victims.push_back(e);
        }
    }
    GhostSystem* ghostSystem = gameWorldSystem<GhostSystem>(getWorld());
    if (EntityFilter* ghosts = ghostSystem ? ghostSystem->getLethalGhostsFilter() : nullptr) {
        for (Entity* e : ghosts->getEntities()) {
            if (!DeadSystem::isDead(e) && hit(e)) victims.push_back(e);
        }
    }
    // The victims are gathered first, so that no kill happens while a filter's entity list is
    // being walked.
    for (Entity* victim : victims) characters->killCharacter(victim, killer, DeathCause::AirStrike);
}

// Takes down the whole air strike, including strikes still in progress. Active targets are
// released first because destroying a target's entity would leave its effects behind.
void AirStrikeSystem::destroyPowerEntities(AirStrikeCpt& strike) {
    for (Entity* entity : strike.strikeTargets) {
        if (!entity) continue;
        if (StrikeTargetCpt* target = entity->getComponent<StrikeTargetCpt>()) {
            if (target->active) releaseTarget(strike, *target);
        }
        destroyActor(entity);
    }
    strike.strikeTargets.clear();
    // Comes last because strike is a component of this entity and must not be used afterwards.
    destroyActor(strike.getEntity());
}

// A negative phase is reported as 0, the same answer as when no power is running.
int32_t AirStrikeSystem::getPhase() const {
    const PowerCptBase* power = firstPower();
    return power ? std::max(holderPhaseOf(*power), 0) : 0;
}

float AirStrikeSystem::getPhaseProgress() const {
    const PowerCptBase* power = firstPower();
    return power ? holderProgressOf(*power) : 0.0f;
}

// Tells whether a position is threatened by an explosion, from just after the impact until the
// target is released; a falling missile does not count. With radius 4.5 and margin 1, a point 4
// tiles away is always in danger, and one 5 tiles away only if it is in straight sight of the
// centre.
bool AirStrikeSystem::isDangerAt(const Vector2& position, float margin) const {
    if (!m_filter) return false;
    for (const Entity* entity : m_filter->getEntities()) {
        const AirStrikeCpt* strike = entity->getComponent<AirStrikeCpt>();
        if (!strike) continue;
        for (const Entity* targetEntity : strike->strikeTargets) {
            const StrikeTargetCpt* target = targetEntity ? targetEntity->getComponent<StrikeTargetCpt>() : nullptr;
            if (!target || !target->active || !(target->timeLeft < 0.0f)) continue;
            const float radius = target->targetGD().radiusExplosion;
            const float d = (position - target->position).length();
            if (d < radius || (d < radius + margin && isInStraightSight(position, target->position))) return true;
        }
    }
    return false;
}

// False for a null entity or one without a TransformCpt, which has no position to test.
bool AirStrikeSystem::isDangerAtEntity(const Entity* entity, float margin) const {
    return entity && entity->getComponent<TransformCpt>() && isDangerAt(getEntityPosition(entity), margin);
}

// Adds up a threat value per target, higher the closer the position and the nearer the impact.
// Distances take wormholes into account and are measured from the edge of the explosion, so they
// are negative inside it.
float AirStrikeSystem::getDangerScore(const AirStrikeCpt& strike, const Vector2& position, float maxDistance) {
    float score = 0.0f;
    for (const Entity* targetEntity : strike.strikeTargets) {
        const StrikeTargetCpt* target = targetEntity ? targetEntity->getComponent<StrikeTargetCpt>() : nullptr;
        if (!target) continue;
        const StrikeTargetCptGD& gd = target->targetGD();
        const float d = distanceThroughWormholes(target->position, position) - gd.radiusExplosion;
        if (d > maxDistance) continue;
        const float share = gd.timingOfEachStrike > 0.0f ? std::max(target->timeLeft / gd.timingOfEachStrike, 0.0f) : 0.0f;
        // At 2 tiles from the edge a target scores 4 / (2 x 1.5) = 1.33 halfway through its fall
        // and 4 / 2 = 2 at the impact. The floor of 0.5 avoids dividing by zero or a negative
        // distance and limits each target to 8.
        score += 4.0f / std::max(d * (share + 1.0f), 0.5f);
    }
    return score;
}
