/*
 * Runs the power a title character holds through its in, active and out phases and reports how far
 * it has come. The power type must be stored before startPower, which obtains the power's
 * component and resets the timeline; updatePower then advances it each frame until GulperSystem is
 * asked to end it. The progress queries read the same phase and elapsed time. The definition at
 * the end keeps two template names with their hashes and passes resource loading on to those
 * templates.
 */
#include "game/characters/gulper/GulperCpt.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/graphics/GameElement.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/characters/CharacterLinks.h"
#include "game/world/FollowerCpt.h"
#include "game/world/PowerCptBase.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/GameParams.h"
#include "game/world/GameViewServices.h"
#include "game/world/ViewPresence.h"
#include "game/characters/DeadSystem.h"
#include "engine/ecs/World.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Kesto;

namespace {

// Length of the ending window: the last part of the active phase in which the beeps run.
constexpr int32_t kEndingWindowMs = 3000;

uint32_t followerTimer() {
    static const uint32_t hash = HashedName("timer").value;
    return hash;
}
uint32_t followerTimerDark() {
    static const uint32_t hash = HashedName("timerdark").value;
    return hash;
}
uint32_t followerCloud() {
    static const uint32_t hash = HashedName("powerdown_cloud_rain").value;
    return hash;
}

// With no engine the device counts as its own host, so a power can still end locally.
bool isHostOrOffline() {
    CharacterEngine* engine = CharacterEngine::getInstance();
    return !engine || engine->isHostOrOffline();
}

} // namespace

const GulperCptGD* GulperCpt::getGD() const { return static_cast<const GulperCptGD*>(Component<GulperCpt>::getGD()); }

uint32_t GulperCpt::getGhostEntityName() const {
    const GulperCptGD* gd = getGD();
    return gd ? gd->ghostEntityHash : 0u;
}

const PowerCptGDBase* GulperCpt::getPowerTiming() const { return power ? power->getPowerGD() : nullptr; }

// updatePower asks before it switches phase, so a frame that overshoots gives more than 1: 1040 ms
// into a 1000 ms phase is 1.04.
float GulperCpt::getPowerPhaseProgress() const {
    const PowerCptGDBase* r = getPowerTiming();
    if (!r) return 0.0f;
    int32_t length = 0;
    switch (powerPhase) {
    case 0: length = r->animInDuration; break;
    case 1: length = r->powerBaseDuration; break;
    case 2: length = r->animOutDuration; break;
    default: return 0.0f;
    }
    if (length < 1) return 1.0f;
    return static_cast<float>(phaseElapsed) / static_cast<float>(length);
}

bool GulperCpt::isPowerEnding() const {
    if (!holdsPowerUp()) return false;
    return powerPhase == 2 || (powerPhase == 1 && phaseElapsed >= endingFeedbackStart);
}

// With a base of 10000 ms the window opens at 7000, so 8500 ms gives 1500 / 3000 = 0.5. Phase 2 is
// tested first because phaseElapsed has started again from 0 by then.
float GulperCpt::endingProgress() const {
    const PowerCptGDBase* r = getPowerTiming();
    if (!r) return 0.0f;
    if (powerPhase == 2) return 1.0f;
    if (powerPhase != 1 || phaseElapsed < endingFeedbackStart) return 0.0f;
    const int32_t window = r->powerBaseDuration - endingFeedbackStart;
    if (window <= 0) return 1.0f;
    return std::clamp(static_cast<float>(phaseElapsed - endingFeedbackStart) / static_cast<float>(window), 0.0f, 1.0f);
}

float GulperCpt::getPowerUpEndingProgress() const { return holdsPowerUp() ? endingProgress() : 0.0f; }
float GulperCpt::getPowerDownEndingProgress() const { return holdsPowerDown() ? endingProgress() : 0.0f; }

float GulperCpt::getInvincibilityProgress() const {
    const float total = getBattleConfig().invicibilityTime;
    // The negated form also catches a NaN total, along with zero and negative ones, before the
    // division.
    if (!(total > 0.0f)) return 1.0f;
    return std::clamp(1.0f - invincibility / total, 0.0f, 1.0f);
}

bool GulperCpt::isVulnerableTo(const GulperCpt& other) const {
    const bool exposed = other.powerUpType == PowerType::kEnergized || powerDownType == PowerType::kBait;
    return exposed && !(invincibility > 0.0f);
}

void GulperCpt::setRespawning(bool value) {
    respawning = value;
    if (value) comeIn = false;
}

// Reads back the type its caller stored. The old component pointer is dropped before anything can
// fail, so each false return leaves power null, and updatePower then ends a type that is still
// stored.
bool GulperCpt::startPower(bool powerUp) {
    const int32_t type = powerUp ? powerUpType : powerDownType;
    power = nullptr;
    if (type == PowerType::kNone) return false;
    const CharacterLinks& links = characterLinksOf(getEntity()->getWorld());
    power = links.applyPower ? links.applyPower(type, getEntity(), !powerUp) : nullptr;
    const PowerCptGDBase* r = getPowerTiming();
    if (!r) {
        // Refused (the game not started or over) or a power without timing: nothing runs.
        power = nullptr;
        return false;
    }
    feedbackPeriod = r->endingFeedbackPeriod;
    feedbackTimer = 0;
    // Can be negative: a base of 2000 ms gives -1000, so the window is already open on the first
    // active frame and its progress starts near a third.
    endingFeedbackStart = r->powerBaseDuration - kEndingWindowMs;
    powerPhase = 0;
    phaseElapsed = 0;
    speedMultiplier = r->speedAdditiveMultiplierAtStart;
    // Called last, so the power finds the timeline already at phase 0 with its starting speed.
    power->onApplied();
    return true;
}

// The phases are tested in order by separate ifs, so with short lengths one frame can pass from in
// to active and on to out.
void GulperCpt::updatePower(int32_t dt) {
    if (!holdsPowerUp() && !holdsPowerDown()) return;
    const PowerCptGDBase* r = getPowerTiming();
    if (!r) {
        // A type stored with no power running (a refused start) is ended rather than stepped.
        if (holdsPowerUp()) GulperSystem::endPowerUp(*this);
        // Not an else: when both types are stored, both are ended in this frame.
        if (holdsPowerDown()) GulperSystem::endPowerDown(*this);
        return;
    }
    const int32_t p = powerPhase;
    phaseElapsed += dt;
    // Uses the phase and progress from before any switch below, so a new phase affects the speed
    // from the next frame on.
    speedMultiplier = power->getSpeedMultiplier(p, getPowerPhaseProgress());
    const CharacterLinks& links = characterLinksOf(getEntity()->getWorld());
    const auto spawnFollower = [&](uint32_t layoutHash) -> FollowerCpt* {
        return links.spawnFollower ? links.spawnFollower(layoutHash, getEntity()) : nullptr;
    };
    CharacterServices& services = CharacterServices::get();
    if (powerPhase == 0 && phaseElapsed >= r->animInDuration) {
        powerPhase = 1;
        phaseElapsed = 0;
        power->onActivePhase();
        if (holdsPowerUp()) {
            if (!powerFx) powerFx = spawnFollower(followerTimer());
        } else {
            if (!powerFx) powerFx = spawnFollower(followerTimerDark());
            if (!cloudFx) {
                cloudFx = spawnFollower(followerCloud());
                cloudTinted = false;
            }
        }
        // The frame that entered the active phase counts in it too.
        phaseElapsed += dt;
    }
    // With a 1000 ms in phase, 990 ms plus a 16 ms frame arrives here with phaseElapsed at 16: the
    // 6 ms overshoot is dropped and the whole frame counted instead.
    if (powerPhase == 1) {
        if (phaseElapsed >= r->powerBaseDuration) {
            powerPhase = 2;
            phaseElapsed = 0;
            destroyPowerFx();
            if (power) power->onOutPhase();
            if (!holdsPowerUp()) {
                destroyPowerDownCloudFx();
                services.hidePowerDownDescription();
            }
        }
        tintPowerDownCloud();
        if (phaseElapsed >= endingFeedbackStart) {
            feedbackTimer += dt;
            if (feedbackTimer >= feedbackPeriod) {
                services.playEnergized3Sec();
                if (powerPhase == 1 && phaseElapsed >= endingFeedbackStart) {
                    // Stays 0 for a power-down, whose beeps therefore keep an even pace; for a
                    // power-up it rises towards 1 and the beeps quicken.
                    float t = 0.0f;
                    if (holdsPowerUp()) {
                        const int32_t window = r->powerBaseDuration - endingFeedbackStart;
                        t = window > 0 ? std::clamp(static_cast<float>(phaseElapsed - endingFeedbackStart) / static_cast<float>(window), 0.0f, 1.0f)
                                       : 1.0f;
                    }
                    const float period = static_cast<float>(getBattleConfig().powerUpBeepingSoundPeriod);
                    // The gap shrinks with the square of the window left: for a period of 600 ms,
                    // t = 0 gives 600, t = 0.5 gives 0.25 * 500 + 100 = 225 and t = 1 gives 100.
                    feedbackPeriod = static_cast<int32_t>((1.0f - t) * (1.0f - t) * (period - 100.0f) + 100.0f);
                } else {
                    // Reached, for example, when this frame has just moved to phase 2 and a base
                    // of 3000 ms or less puts the window's start at or below 0.
                    feedbackPeriod = 0;
                }
                feedbackTimer = 0;
            }
        }
    }
    if (powerPhase == 2 && phaseElapsed >= r->animOutDuration && isHostOrOffline()) {
        // Online clients wait for the host to end the power.
        if (holdsPowerUp()) {
            GulperSystem::endPowerUp(*this);
        } else {
            GulperSystem::endPowerDown(*this);
        }
    }
}

void GulperCpt::destroyFollower(FollowerCpt* follower) const {
    const CharacterLinks& links = characterLinksOf(getEntity()->getWorld());
    if (links.destroyFollower) links.destroyFollower(follower);
}

// For a dead character nothing is destroyed and the pointer stays, so a later call can still
// remove the follower.
void GulperCpt::destroyPowerFx() {
    if (!powerFx || DeadSystem::isDead(getEntity())) return;
    destroyFollower(powerFx);
    powerFx = nullptr;
}

void GulperCpt::destroyPowerDownCloudFx() {
    if (!cloudFx || DeadSystem::isDead(getEntity())) return;
    destroyFollower(cloudFx);
    cloudFx = nullptr;
}

// Tried again on each active frame until the cloud has a drawable and a view, then not repeated.
// The power-down type doubles as the state number of sub-element 2, so Bait selects state 2.
void GulperCpt::tintPowerDownCloud() {
    if (cloudTinted || !cloudFx) return;
    Entity* cloud = cloudFx->getEntity();
    if (!cloud || !hasDrawable(cloud)) return;
    GameElement* view = GameViewServices::get().getEntityView(cloud);
    if (!view) return;
    if (GameElement* tint = view->getSubElement(2)) tint->setState(powerDownType);
    cloudTinted = true;
}

const char* getPlayerColorName(const GulperCpt& gulper) { return getPlayerColorName(int32_t(gulper.playerIndex)); }

const char* getPlayerColorName(int32_t playerIndex) {
    static const char* const kNames[4] = {"yellow", "green", "purple", "blue"};
    return playerIndex >= 0 && playerIndex < 4 ? kNames[playerIndex] : "";
}

void GulperCptGD::reflect(ReflectiveFunctor& functor) {
    // The two names are read only: their hashes are what the game keeps.
    if (functor.isReading()) {
        reflectField(functor, ghostEntityName, "ghostEntityName");
        setGhostEntityName(ghostEntityName.c_str());
        reflectField(functor, charParticlesName, "charparticles");
        setCharParticlesName(charParticlesName.c_str());
    }
    std::vector<int32_t> rgb;
    if (!functor.isReading()) {
        // A channel of 0.5 becomes 127.5, is written as 128 and reads back as about 0.502, so a
        // value can shift slightly on a round trip.
        for (int i = 0; i < 3; ++i) rgb.push_back(static_cast<int32_t>(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 255.0f)));
    }
    reflectField(functor, rgb, "color");
    if (functor.isReading()) {
        // A list shorter than three leaves the remaining channels at their present values.
        for (size_t i = 0; i < 3 && i < rgb.size(); ++i) color[i] = static_cast<float>(std::clamp(rgb[i], 0, 255)) / 255.0f;
    }
}

// Name and hash change together here; assigning the field alone would leave getGhostEntityName
// returning the old hash.
void GulperCptGD::setGhostEntityName(const char* name) {
    ghostEntityName = name ? name : "";
    ghostEntityHash = ghostEntityName.empty() ? 0u : HashedName(ghostEntityName.c_str()).value;
}

void GulperCptGD::setCharParticlesName(const char* name) {
    charParticlesName = name ? name : "";
    charParticlesHash = charParticlesName.empty() ? 0u : HashedName(charParticlesName.c_str()).value;
}

namespace {
// The templates a title character's definition names, each visited once (a template naming itself
// back is not entered again).
void forEachNamedTemplate(const GulperCptGD& gd, const int32_t* options, void (*action)(EntityGD*, const int32_t*)) {
    if (!options || (*options & 2) == 0) return;
    CharacterEngine* engine = CharacterEngine::getInstance();
    if (!engine) return;
    // One counter serves the loading and unloading of every definition, so it blocks any nested
    // walk, not just a return to the same template: a title character reached from here does not
    // enter the templates it names.
    static int s_depth = 0;
    if (s_depth > 0) return;
    ++s_depth;
    EntityMgr& entities = engine->getEntityWorld().getEntityMgr();
    for (uint32_t hash : {gd.ghostEntityHash, gd.charParticlesHash}) {
        if (hash == 0) continue;
        if (EntityGD* named = entities.findGD(&hash)) action(named, options);
    }
    --s_depth;
}
} // namespace

void GulperCptGD::loadResources(const int32_t* options) {
    forEachNamedTemplate(*this, options, [](EntityGD* gd, const int32_t* o) { gd->loadResources(o); });
}

// Walks the same two hashes as loadResources, so the names must not change between the two calls,
// or the unload would reach other templates.
void GulperCptGD::unloadResources(const int32_t* options) {
    forEachNamedTemplate(*this, options, [](EntityGD* gd, const int32_t* o) { gd->unloadResources(o); });
}
