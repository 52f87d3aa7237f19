/*
 * Runs the powers, deaths, returns and animations of entities that carry a GulperCpt. Activation
 * builds the filter that update, the queries and updateAnims walk; before it exists they find
 * nobody. A power starts through applyPowerUp or applyPowerDown, is advanced by update and ends
 * through endPowerUp or endPowerDown, and each change recomputes the collision type from the
 * component's fields. A death stores its cause, which updateAnimsOf later turns into a clip. A
 * return goes from tryComeBack through comeBackAsGulper to spawnGulperCharacter, which builds the
 * new entity before the old one is destroyed.
 */
#include "game/characters/gulper/GulperSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterLinks.h"
#include "game/world/PowerCptBase.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/collisions/CollisionHooks.h"
#include "game/characters/gulper/CharacterAnimNames.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/movement/Direction.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/OnlineComponents.h"
#include "game/playerdata/SkinMgr.h"
#include "game/world/AnimAssembly.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/MatchServices.h"
#include "game/world/OnlineDevice.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/characters/DeadSystem.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldSystems.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Kesto;

namespace {

bool isZero(const Vector2& v) { return v.x == 0.0f && v.y == 0.0f; }

// Copies the entity pointers, so a loop body may change the filter's membership without breaking
// the iteration. A null filter gives an empty list, which is why the callers need no check of
// their own before activation or after deactivation.
std::vector<Entity*> entitiesOf(const EntityFilter* filter) {
    if (!filter) return {};
    return std::vector<Entity*>(filter->getEntities().begin(), filter->getEntities().end());
}

ChildTransformSystem* childTransforms() { return runningCharacterLinks().childTransforms; }

// The hash of the name is both arguments of the child's creation, and destroyFx hashes the same
// name to find the child again, so both calls must be given the same string.
void createFx(Entity* entity, const char* name) {
    const uint32_t hash = HashedName(name).value;
    if (ChildTransformSystem* children = childTransforms()) children->createChildReturn(entity, hash, hash);
}

void destroyFx(Entity* entity, const char* name) {
    if (ChildTransformSystem* children = childTransforms()) children->removeChild(entity, HashedName(name).value, true);
}

// A power type the title characters know (-1 .. 3); another one is refused with a log line.
bool acceptType(int32_t type, const char* kind) {
    // Callers test this first and return on false, so a refused type leaves the held power and its
    // effects untouched.
    if (PowerType::isValid(type)) return true;
    logMessage("[gulpers] %s type %d refused: not a known type\n", kind, type);
    return false;
}

} // namespace

int32_t getGulperPlayerIndex(const Entity* entity) {
    const GulperCpt* g = entity ? entity->getComponent<GulperCpt>() : nullptr;
    return g ? g->playerIndex : -1;
}

// Each facing owns three consecutive indices: straight on, then its two turns. Right starts at 0,
// down at 3, left at 6 and up at 9. Facing right and wishing up gives 1, while facing right and
// wishing left is no turn and gives 0. The comparisons are exact, so a facing that is not one of
// the four direction vectors, such as zero, ends at 3.
int32_t getGulperDirectionIndex(const Vector2& facing, const Vector2& wished) {
    const Vector2 right = directionToVector(RIGHT), left = directionToVector(LEFT);
    const Vector2 up = directionToVector(UP), down = directionToVector(DOWN);
    if (facing == right) return wished == up ? 1 : wished == down ? 2
                                                                  : 0;
    if (facing == down) return wished == left ? 5 : wished == right ? 4
                                                                    : 3;
    if (facing == left) return wished == up ? 7 : wished == down ? 8
                                                                 : 6;
    if (facing == up) return wished == left ? 11 : wished == right ? 10
                                                                   : 9;
    return 3;
}

bool GulperSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Gulper Filter", 0);
    m_filter->addRequiredComponent(Component<GulperCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

// The pointer is cleared after the filter is destroyed, so later queries see an empty list instead
// of a dangling filter, and a second call does nothing.
bool GulperSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void GulperSystem::update(int64_t dt) {
    CharacterEngine* engine = CharacterEngine::getInstance();
    const float factor = engine ? engine->getTimeSpeedFactor() : 1.0f;
    // The fraction is dropped: 17 ms at a factor of 0.5 is 8.5 and becomes 8. Powers and
    // invincibility get the same whole number, so they slow down together.
    const int32_t scaled = static_cast<int32_t>(factor * static_cast<float>(dt));
    for (Entity* entity : entitiesOf(m_filter)) {
        GulperCpt* g = entity->getComponent<GulperCpt>();
        if (!g) continue;
        // One updatePower call serves both sides, as the component has a single power object
        // whichever kind is held.
        if (g->holdsPowerUp() || g->holdsPowerDown()) g->updatePower(scaled);
        if (g->invincibility > 0.0f) {
            g->invincibility -= static_cast<float>(scaled);
            // Reached only in the frame in which the time runs out, because the outer test fails
            // from then on. With 10 ms left and a step of 16 the value becomes -6 and the
            // collision type is refreshed once. Without this call the character would keep its
            // invincible type.
            if (g->invincibility <= 0.0f) refreshCollisionType(*g);
        }
    }
}

// --- Powers -------------------------------------------------------------------------------------

void GulperSystem::applyPowerUp(GulperCpt& g, int32_t type) {
    // A type that is already held returns here, so picking up the same power again neither
    // restarts its timeline nor touches its effects. It also means that kNone gets past this line
    // only while some power-up is held.
    if (!acceptType(type, "power-up") || type == g.powerUpType) return;
    g.destroyPowerFx();
    g.destroyPowerDownCloudFx();
    CharacterServices::get().hidePowerDownDescription();
    if (type == PowerType::kNone) {
        endPowerUp(g);
    } else {
        // startPower receives only the side, not the type, so the type has to be stored before the
        // call and taken back if the call fails.
        g.powerUpType = type;
        if (!g.startPower(true)) {
            // Refused: the type is not kept without a power to run it.
            g.powerUpType = PowerType::kNone;
            g.speedMultiplier = 0.0f;
        }
    }
    // Needed for a started power and for a refused one. After kNone it repeats the refresh made by
    // endPowerUp and arrives at the same type.
    refreshCollisionType(g);
}

// Mirrors applyPowerUp, but the cloud effect and the description are removed here only by way of
// endPowerDown, that is when the type is kNone. Replacing one power-down with another removes just
// the power effects before the new one starts.
void GulperSystem::applyPowerDown(GulperCpt& g, int32_t type) {
    if (!acceptType(type, "power-down") || type == g.powerDownType) return;
    g.destroyPowerFx();
    if (type == PowerType::kNone) {
        endPowerDown(g);
    } else {
        g.powerDownType = type;
        if (!g.startPower(false)) {
            g.powerDownType = PowerType::kNone;
            g.speedMultiplier = 0.0f;
        }
    }
    refreshCollisionType(g);
}

void GulperSystem::endPowerUp(GulperCpt& g) {
    // Makes a repeated call harmless: the end callback, the loop stop and the refresh happen once
    // for each held power-up.
    if (!g.holdsPowerUp()) return;
    if (g.powerUpType == PowerType::kAirStrike) {
        // Called before the fields are reset, so the listener still finds kAirStrike and the power
        // object on the component. The link is optional and an empty one is skipped.
        if (const auto& ended = runningCharacterLinks().airStrikePowerUpEnded) ended(g.getEntity());
    }
    g.speedMultiplier = 0.0f;
    g.power = nullptr;
    g.destroyPowerFx();
    CharacterServices::get().stopPowerLoops();
    // Has to come before the refresh, which reads this field; otherwise the character would get a
    // powered collision type again.
    g.powerUpType = PowerType::kNone;
    refreshCollisionType(g);
}

void GulperSystem::endPowerDown(GulperCpt& g) {
    if (!g.holdsPowerDown()) return;
    g.speedMultiplier = 0.0f;
    g.power = nullptr;
    g.destroyPowerFx();
    // Cleared before the refresh for the same reason as in endPowerUp: a bait or muzzle type left
    // here would be chosen again.
    g.powerDownType = PowerType::kNone;
    g.destroyPowerDownCloudFx();
    CharacterServices::get().hidePowerDownDescription();
    refreshCollisionType(g);
}

// Goes through endPowerUp for each holder, so the callback, sounds, effects and collision type are
// handled as they are for a single end.
void GulperSystem::endAllPowerUps() {
    for (Entity* entity : entitiesOf(m_filter)) {
        if (GulperCpt* g = entity->getComponent<GulperCpt>(); g && g->holdsPowerUp()) endPowerUp(*g);
    }
}

void GulperSystem::endAllPowerDowns() {
    for (Entity* entity : entitiesOf(m_filter)) {
        if (GulperCpt* g = entity->getComponent<GulperCpt>(); g && g->holdsPowerDown()) endPowerDown(*g);
    }
}

// The order of the tests is the priority: Energized, another power-up, bait, muzzle,
// invincibility, plain. Slow-down and opposite controls have no type of their own and fall through
// to the last two. A character with 500 ms of invincibility left that is Energized counts as
// Energized, and becomes invincible again if the power ends before that time does.
uint8_t GulperSystem::collisionTypeFor(const GulperCpt& g, bool local) {
    if (g.powerUpType == PowerType::kEnergized) return local ? CollisionType::EnergizedLocal : CollisionType::EnergizedRemote;
    if (g.holdsPowerUp()) return local ? CollisionType::PoweredLocal : CollisionType::PoweredRemote;
    if (g.powerDownType == PowerType::kBait) return local ? CollisionType::BaitedLocal : CollisionType::BaitedRemote;
    if (g.powerDownType == PowerType::kMuzzle) return local ? CollisionType::MuzzledLocal : CollisionType::MuzzledRemote;
    if (g.invincibility > 0.0f) return local ? CollisionType::InvincibleLocal : CollisionType::InvincibleRemote;
    return local ? CollisionType::GulperLocal : CollisionType::GulperRemote;
}

// Must follow each change to the power types or to whether invincibility is running, since the
// collision component stores the result and does not derive it. An entity without a CollisionCpt
// is skipped.
void GulperSystem::refreshCollisionType(GulperCpt& g) {
    Entity* entity = g.getEntity();
    CollisionCpt* collision = entity ? entity->getComponent<CollisionCpt>() : nullptr;
    if (collision) collision->setType(collisionTypeFor(g, isSimulatedLocally(entity)));
}

void GulperSystem::refreshCollisionTypeOf(Entity* entity) {
    if (GulperCpt* g = entity ? entity->getComponent<GulperCpt>() : nullptr) refreshCollisionType(*g);
}

// --- Queries ------------------------------------------------------------------------------------

GulperCpt* GulperSystem::findPoweredUpGulper() const {
    for (Entity* entity : entitiesOf(m_filter)) {
        // Returns the first holder in filter order. The threat queries build on this one result,
        // so a second holder does not scare anyone through them.
        if (GulperCpt* g = entity->getComponent<GulperCpt>(); g && g->holdsPowerUp()) return g;
    }
    return nullptr;
}

GulperCpt* GulperSystem::findPoweredDownGulper() const {
    for (Entity* entity : entitiesOf(m_filter)) {
        if (GulperCpt* g = entity->getComponent<GulperCpt>(); g && g->holdsPowerDown()) return g;
    }
    return nullptr;
}

// Returns the first match in filter order. Passing -1 would match a character whose playerIndex is
// -1, so callers that mean a real player should pass 0 or more.
Entity* GulperSystem::findGulperOfPlayer(int32_t playerIndex) const {
    for (Entity* entity : entitiesOf(m_filter)) {
        if (const GulperCpt* g = entity->getComponent<GulperCpt>(); g && g->playerIndex == playerIndex) return entity;
    }
    return nullptr;
}

// Measures the straight distance to the holder, not the way through wormholes that the nearest
// search uses. The holder is at distance 0 from itself and therefore counts, so callers that mean
// opponents must exclude it.
bool GulperSystem::isThreatening(Entity* entity) const {
    const GulperCpt* holder = findPoweredUpGulper();
    if (!holder || !entity) return false;
    const TransformCpt* at = holder->getEntity()->getComponent<TransformCpt>();
    const TransformCpt* t = entity->getComponent<TransformCpt>();
    if (!at || !t) return false;
    float radius = getBattleConfig().powerUpScaringRadius;
    // The electric field widens the scaring radius by its own radius. With a scaring radius of 3
    // and a field radius of 2 the limit is 5, and an entity exactly 5 away is still threatened.
    if (holder->powerUpType == PowerType::kElectricField) radius += CharacterServices::get().getElectricFieldRadius();
    return (t->position - at->position).length() <= radius;
}

// Both outputs are written before the first return, so callers need not initialise them. ending
// can be true only together with scared, and both stay false for the holder.
void GulperSystem::getScareState(Entity* entity, bool& scared, bool& ending) const {
    scared = ending = false;
    const GulperCpt* holder = findPoweredUpGulper();
    if (!holder || !isThreatening(entity)) return;
    scared = entity != holder->getEntity();
    ending = scared && holder->isPowerEnding();
}

Entity* GulperSystem::findNearestGulper(const TransformCpt& seeker, bool onlyUnpowered, float maxDistance) const {
    return findNearestGulperExcluding(seeker, onlyUnpowered, {}, maxDistance);
}

Entity* GulperSystem::findNearestGulperExcluding(const TransformCpt& seeker, bool onlyUnpowered, const std::set<Entity*>& excluded,
                                                 float maxDistance) const {
    std::vector<Entity*> nearest;
    // Starting at the limit lets a candidate exactly at maxDistance in, because the test that adds
    // candidates uses <=.
    float best = maxDistance;
    for (Entity* entity : entitiesOf(m_filter)) {
        const GulperCpt* g = entity->getComponent<GulperCpt>();
        const TransformCpt* t = entity->getComponent<TransformCpt>();
        if (!g || !t || DeadSystem::isDead(entity) || !entity->hasTag(kTagActive)) continue;
        if ((onlyUnpowered && g->holdsPowerUp()) || excluded.count(entity)) continue;
        const float d = distanceThroughWormholes(t->position, seeker.position);
        if (d > maxDistance) continue;
        // A strictly closer candidate empties the list, and an equal one joins it. With a limit of
        // 10 and distances 6, 4, 4 the first is stored, the second replaces it and the third is
        // added, which leaves two tied candidates. Equality is exact on floats.
        if (d < best) {
            nearest.clear();
            best = d;
        }
        if (d <= best) nearest.push_back(entity);
    }
    if (nearest.empty()) return nullptr;
    // Ties are drawn with the game's random state, so every run of a seed draws the same.
    CharacterEngine* engine = CharacterEngine::getInstance();
    // The random state is stepped only for a real tie. Stepping it for a single candidate would
    // shift later draws and break the repeatability of a seed. A draw of 7 between two candidates
    // picks index 1.
    const uint32_t draw = engine && nearest.size() > 1 ? CharacterEngine::stepRandom(*engine->getRandomState()) : 0u;
    return nearest[draw % nearest.size()];
}

uint32_t GulperSystem::countAliveGulpers() const {
    uint32_t count = 0;
    // The negated pointer adds 1 for an entity without a DeadCpt and 0 for one that has it.
    for (Entity* entity : entitiesOf(m_filter)) count += !entity->getComponent<DeadCpt>();
    return count;
}

// Adds three groups: spawned actors with a GulperCpt, living characters in the filter, and ghosts
// marked to come back. The groups are summed without comparing entities, so they must not overlap:
// an actor both in the spawned list and in the filter would count twice.
int32_t GulperSystem::countPlayersInGame() const {
    int32_t count = 0;
    if (CharacterEngine* engine = CharacterEngine::getInstance()) {
        for (Entity* spawned : engine->getSpawnedActors()) count += spawned && spawned->getComponent<GulperCpt>();
    }
    count += static_cast<int32_t>(countAliveGulpers());
    return count + CharacterServices::get().countComeBackGhosts();
}

// Stays 0 when there is no character or no power-up is ending, so the result is never negative.
float GulperSystem::getMaxPowerUpEndingProgress() const {
    float most = 0.0f;
    for (Entity* entity : entitiesOf(m_filter)) {
        if (const GulperCpt* g = entity->getComponent<GulperCpt>()) most = std::max(most, g->getPowerUpEndingProgress());
    }
    return most;
}

float GulperSystem::getMaxPowerDownEndingProgress() const {
    float most = 0.0f;
    for (Entity* entity : entitiesOf(m_filter)) {
        if (const GulperCpt* g = entity->getComponent<GulperCpt>()) most = std::max(most, g->getPowerDownEndingProgress());
    }
    return most;
}

// Looks at the actual motion, not at the wished direction, so a character pushing against a wall
// with zero motion is not moving.
bool GulperSystem::isMoving(const GulperCpt& g) {
    const DirectionCpt* d = g.getEntity() ? g.getEntity()->getComponent<DirectionCpt>() : nullptr;
    return d && vectorToDirection(d->motion) != NONE;
}

// --- Deaths, kills and coming back ----------------------------------------------------------------

int32_t getTimeBonusSeconds(int32_t bonusMs) { return bonusMs / 1000; }

// Puts the whole seconds in place of the first %d and appends the unit text. 2500 ms with a text
// of "+%d" gives "+2" followed by the unit. A text without the mark is replaced by the bare
// number, so the time is still shown.
std::string makeTimeBonusText(int32_t bonusMs) {
    PlayerServices& players = PlayerServices::get();
    std::string text = players.getText("COOP_TIMER_BONUS_SECONDS");
    const std::string seconds = std::to_string(getTimeBonusSeconds(bonusMs));
    const size_t mark = text.find("%d");
    if (mark != std::string::npos) {
        text.replace(mark, 2, seconds);
    } else {
        text = seconds;
    }
    return text + players.getText("STR_INGAME_SECONDS");
}

void GulperSystem::refreshPowerUpTimer(Entity* killer, Entity* victim, DeathCause cause) {
    // A range test on the enum: the causes from EatenByEnergizer to AirStrike count as power-up
    // kills. It depends on the order of DeathCause, so a cause added between the two is included
    // automatically.
    if (cause < DeathCause::EatenByEnergizer || cause > DeathCause::AirStrike || !killer) return;
    GulperCpt* g = killer->getComponent<GulperCpt>();
    if (!g || !g->holdsPowerUp()) return;
    CharacterCpt* vc = victim ? victim->getComponent<CharacterCpt>() : nullptr;
    // Time is granted only while at least two title characters have no DeadCpt, and only for a
    // victim whose flag is still set.
    if (countAliveGulpers() >= 2 && vc && vc->grantsPowerUpTime) {
        // Cleared before the bonus is worked out, so a victim pays at most once, even when its
        // bonus turns out to be 0.
        vc->grantsPowerUpTime = false;
        const auto* powerUp = g->power ? dynamic_cast<const PowerUpGD*>(g->power->getPowerGD()) : nullptr;
        int32_t bonus = 0;
        if (powerUp && victim->getComponent<GulperCpt>()) {
            bonus = powerUp->gulperKillTimeBonus;
        } else if (powerUp && victim->getComponent<GhostCpt>()) {
            bonus = powerUp->ghostKillTimeBonus;
        }
        // Below one second the label would read 0, so it is left out. A bonus of 900 ms is still
        // granted further down.
        if (bonus >= 1000) {
            if (ChildTransformSystem* children = childTransforms()) {
                const std::string text = makeTimeBonusText(bonus);
                // The lambda holds its own copy of the text, so it stays valid if the callback
                // runs after this block has ended.
                children->createChildCallback(killer, HashedName("fx_powerup_time_gained").value,
                                              [text](Entity* label) { CharacterServices::get().setLabelText(label, text); });
            }
        }
        // Time is granted by turning the elapsed time back, no further than the start of the
        // phase. With 3000 ms elapsed a bonus of 2500 leaves 500; with 1500 elapsed it leaves 0
        // and the other 1000 ms are lost.
        g->phaseElapsed = std::max(0, g->phaseElapsed - bonus);
    }
    if (isLocalPlayerCharacter(killer)) CharacterServices::get().onLocalCharacterEvent();
}

// Ends the held powers first, so their loops, effects and collision type do not outlive the
// character. It makes no successor: a ghost that ate the victim is only marked here, and the
// replacement itself happens through tryComeBack.
void GulperSystem::onGulperKilled(Entity* victim, Entity* killer, DeathCause cause) {
    GulperCpt* g = victim ? victim->getComponent<GulperCpt>() : nullptr;
    if (!g) return;
    CharacterServices& services = CharacterServices::get();
    if (g->holdsPowerUp()) endPowerUp(*g);
    if (g->holdsPowerDown()) endPowerDown(*g);
    if (CharacterSystem::isComeBackAllowed()) {
        const GulperCptGD* gd = g->getGD();
        services.createCharParticles(victim, gd ? gd->charParticlesHash : 0u);
    }
    // updateAnimsOf reads this once the entity is dead, to choose between the electric field,
    // laser, air strike and general death clips.
    g->deathCause = static_cast<int32_t>(cause);
    const bool local = isLocalPlayerCharacter(victim);
    if (cause == DeathCause::EatenByGhost && killer) {
        if (CharacterCpt* kc = killer->getComponent<CharacterCpt>()) {
            kc->hasEaten = true;
            if (canComeBack(killer)) services.markGhostWillComeBack(killer);
            // The eating ghost pauses. switchToStopState can return null, and then there is no
            // duration to set.
            if (StopStateCpt* stop = CharacterCpt::switchToStopState(*kc)) stop->duration = 1000;
        }
        services.playEatByGhost(local);
    } else if (cause == DeathCause::Glitch) {
        services.playGlitchKill(local);
    }
}

// Only a ghost that belongs to a player can return: its AI controller has a player index, or it
// has a local controller or an online player component. An AI ghost with index -1 and neither of
// the others stays a ghost.
bool GulperSystem::canComeBack(Entity* entity) {
    if (!CharacterSystem::isComeBackAllowed() || !entity || !entity->getComponent<GhostCpt>()) return false;
    const GhostControllerCpt* ai = entity->getComponent<GhostControllerCpt>();
    return (ai && ai->playerIndex != -1) || entity->getComponent<LocalPlayerControllerCpt>() || entity->getComponent<OnlinePlayerCpt>();
}

// force skips the rules of canComeBack, including the global permission, but comeBackAsGulper
// still needs a ghost or a title character to replace.
void GulperSystem::tryComeBack(Entity* entity, bool force) {
    if (force || canComeBack(entity)) comeBackAsGulper(entity);
}

GulperCpt* GulperSystem::comeBackAsGulper(Entity* entity) {
    if (!entity) return nullptr;
    const GhostCpt* ghost = entity->getComponent<GhostCpt>();
    const GulperCpt* gulper = entity->getComponent<GulperCpt>();
    if (!ghost && !gulper) return nullptr;
    GulperSpawn spawn;
    // The ghost component wins if both are present. One of the two is certain here because of the
    // check above.
    spawn.playerIndex = ghost ? static_cast<int16_t>(ghost->playerIndex) : gulper->playerIndex;
    spawn.name = getCharacterEntityName(entity, false);
    if (const TransformCpt* t = entity->getComponent<TransformCpt>()) spawn.position = t->position;
    if (const DirectionCpt* d = entity->getComponent<DirectionCpt>()) {
        spawn.motion = d->motion;
        spawn.wish = d->wishedDirection;
    }
    if (const CharacterCpt* c = entity->getComponent<CharacterCpt>()) {
        spawn.characterOffset = c->characterOffset;
        // Carried dots are a float on the character and whole in the spawn data, so a part of a
        // dot is lost: 3.7 comes back as 3.
        spawn.dots = static_cast<int32_t>(c->carriedDots);
    }
    spawn.onlineIndex = getOnlinePlayerIndex(entity);
    spawn.controllerNum = getCharacterPlayerIndex(entity);
    spawn.guid = getEntityGuid(entity);
    spawn.bot = isBotCharacter(entity);
    GulperCpt* next = spawnGulperCharacter(spawn);
    // Without a successor the player keeps the character it has.
    if (!next) return nullptr;
    // Makes updateAnimsOf play the respawn clip, which clears the flag again when it has finished.
    next->setRespawning(true);
    // Done last, because the spawn data is read from the old entity and a failed spawn must leave
    // it in place. Callers should go on with the returned component and not with the entity they
    // passed in.
    if (CharacterEngine* engine = CharacterEngine::getInstance()) engine->destroyActor(entity);
    return next;
}

GulperCpt* GulperSystem::spawnGulperCharacter(const GulperSpawn& spawn) {
    CharacterEngine* engine = CharacterEngine::getInstance();
    Entity* entity = engine ? engine->getActorFactory().createActor(spawn.name) : nullptr;
    GulperCpt* g = entity ? entity->getComponent<GulperCpt>() : nullptr;
    if (!g) {
        logMessage("[gulpers] no title character could be made from layout %s (0x%08x)\n", lookupHashedName(spawn.name), spawn.name);
        // A layout that makes an actor without a GulperCpt is unusable, so the actor is destroyed
        // again instead of being left in the world.
        if (entity) engine->destroyActor(entity);
        return nullptr;
    }
    if (DirectionCpt* d = entity->getComponent<DirectionCpt>()) {
        d->motion = spawn.motion;
        d->wishedDirection = spawn.wish;
    }
    if (CharacterCpt* c = entity->getComponent<CharacterCpt>()) {
        c->characterOffset = spawn.characterOffset;
        c->carriedDots = static_cast<float>(spawn.dots);
    }
    // Both positions are set, so the first frame sees no jump from the place where the template
    // put the entity.
    if (TransformCpt* t = entity->getComponent<TransformCpt>()) t->previousPosition = t->position = spawn.position;
    g->playerIndex = static_cast<int16_t>(spawn.playerIndex);
    // Must be set before refreshCollisionType below, which gives the newcomer its invincible type
    // from this value.
    g->invincibility = getBattleConfig().invicibilityTime;

    PlayerServices& players = PlayerServices::get();
    // Tested before the bot flag, so an entity with an online index is treated as a remote player
    // even if bot is set. Each branch picks one source of control and removes the controller that
    // would compete with it.
    if (spawn.onlineIndex != kNoOnlinePlayer) {
        // A player of another device: its state comes from there.
        players.addOnlinePlayerComponent(entity, spawn.onlineIndex);
        entity->removeComponent<LocalPlayerControllerCpt>(true);
        players.makeCharacterReceiver(entity);
        engine->registerActorGuid(spawn.onlineIndex, entity);
    } else if (spawn.bot) {
        // The host sends the bot's state and the other devices receive it, so a bot is driven in
        // one place only.
        if (isOnlineHost(*engine)) {
            players.makeCharacterSender(entity);
        } else {
            players.makeCharacterReceiver(entity);
        }
        entity->removeComponent<LocalPlayerControllerCpt>(true);
        GulperAIControllerCpt* ai = entity->getComponent<GulperAIControllerCpt>();
        // The template may already hold an AI controller, which is then reused; one is added only
        // if it is missing.
        if (!ai) ai = entity->addComponent<GulperAIControllerCpt>(nullptr, true);
        if (ai) {
            // A new bot of this game: its mode, timers and flip chance come from this game's setup,
            // whatever the template held when it was loaded.
            ai->reset();
            ai->playerIndex = spawn.controllerNum;
        }
    } else {
        players.makeCharacterSender(entity);
        entity->removeComponent<GulperAIControllerCpt>(true);
        if (LocalPlayerControllerCpt* local = entity->getComponent<LocalPlayerControllerCpt>()) local->controllerNum = spawn.controllerNum;
    }
    if (!CollisionHooks::get().isPlayerHuman(spawn.controllerNum)) {
        if (CharacterSystem* characters = runningCharacterLinks().characters) characters->removePlayerMarkers(entity);
    }
    refreshCollisionType(*g);
    setEntityGuid(entity, spawn.guid);
    entity->removeComponent<BumpStateCpt>(true);
    entity->removeComponent<StopStateCpt>(true);
    // The recorded state has to agree with the components: bump and stop were just removed, so the
    // character is set to moving.
    if (CharacterCpt* c = entity->getComponent<CharacterCpt>()) c->stateTypeId = Component<MoveStateCpt>::GetTypeId();
    CharacterServices::get().playGulperRevive();
    // The index selects a player costume, and the spawn default of -1 would be out of range.
    // Without a valid player the character keeps the hat of its template.
    if (spawn.playerIndex >= 0 && spawn.playerIndex < PlayerServices::kPlayerCount) {
        applySkinElement(entity, CharacterEngine::getPlayerCostume(spawn.playerIndex).elements[SkinCostume::kHatPart]);
    }
    // From here countPlayersInGame finds the character through the spawned list.
    engine->addSpawnedActor(entity);
    return g;
}

void GulperSystem::applySkinElement(Entity* entity, const SkinElement& element) {
    if (!entity || element.partType < SkinCostume::kHatPart) return;
    if (isBotCharacter(entity) && isNonArenaGame()) return;
    Skinned3DObjectCpt* skinned = entity->getComponent<Skinned3DObjectCpt>();
    const GulperCpt* g = entity->getComponent<GulperCpt>();
    if (!skinned || !g) return;
    // Player indices start at 0 and the asset variants at 1, so player 0 asks for variant 1. An
    // empty path means there is nothing to apply and the present part stays.
    const std::string path = SkinMgr::getAssetPath(element, false, g->playerIndex + 1);
    if (path.empty()) return;
    skinned->setPartDrawResource(element.partType == SkinCostume::kHatPart ? 4u : Skinned3DObjectCpt::kNoPart, path);
}

// --- Animations -----------------------------------------------------------------------------------

void GulperSystem::updateAnims(float dt) {
    (void)dt;
    // Looked up once and shared by the whole pass, so each character is compared with the same
    // holder.
    const GulperCpt* holder = findPoweredUpGulper();
    for (Entity* entity : entitiesOf(m_filter)) updateAnimsOf(entity, holder);
}

void GulperSystem::updateAnimsOf(Entity* entity, const GulperCpt* holder) {
    using namespace GulperAnim;
    GulperCpt* g = entity->getComponent<GulperCpt>();
    Skinned3DObjectCpt* skinned = entity->getComponent<Skinned3DObjectCpt>();
    const DirectionCpt* direction = entity->getComponent<DirectionCpt>();
    BrimCpu::Brim3DA* assembly = skinned ? getEntityAssembly(entity) : nullptr;
    // From here on skinned is known to be valid too, as an assembly is fetched only when it
    // exists.
    if (!g || !direction || !assembly) return;
    CharacterCpt* c = entity->getComponent<CharacterCpt>();
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    const MoveStateCpt* move = entity->getComponent<MoveStateCpt>();
    CharacterEngine* engine = CharacterEngine::getInstance();
    const Vector2 motion = direction->motion;
    const Vector2 wish = direction->wishedDirection;

    bool dotAhead = false;
    if (transform && engine && engine->getTiledWorld()) {
        const Entity* tile = engine->getTiledWorld()->getTileAt(neighbourTile(positionToTile(transform->position), motion));
        dotAhead = tile && tile->hasTag(kTagGulpDot);
    }
    // A character at rest faces where it wishes to go: zero motion with a wish to the left gives
    // facing left and wish left, index 6. With neither, the result is the fallback 3.
    int32_t dirIndex = getGulperDirectionIndex(isZero(motion) ? wish : motion, wish);

    // One-shot states whose clip has finished clear their flags.
    const BrimCpu::AnimPlayer* player = assembly->getAnimPlayer();
    // A missing player counts as finished, so a one-shot flag cannot stay set for want of an
    // animation.
    const bool finished = !player || player->isLayerFinished(1);
    const int32_t previous = g->animState;
    if (previous == kEnergizedEat || previous == kEat) {
        const BrimCpu::AnimClipInstance* clip = assembly->getLayerCurrentClip(1);
        // hasEaten is also cleared when layer 1 shows another clip than the one of the previous
        // state. Otherwise an interrupted bite would keep the eat state selected.
        if ((!clip || clip->getClipName() != getStateClip(previous) || finished) && c) c->hasEaten = false;
    } else if ((previous == kRespawn || previous == kWin) && finished) {
        g->setRespawning(false);
    } else if (previous == kComeIn && finished) {
        g->comeIn = false;
    }

    const bool hasEaten = c && c->hasEaten;
    const bool threatening = c && c->isThreatening;
    const bool hitWall = move && move->hitWall;
    int32_t n;
    // The chain is a priority list, and the first match wins: death, game over, entry, respawn,
    // Energized, eating, threatening, fear, bump, wall, idle, moving. Inserting a state changes
    // what it hides, so its place matters.
    if (DeadSystem::isDead(entity)) {
        switch (static_cast<DeathCause>(g->deathCause)) {
        case DeathCause::ElectricField: n = kDeadByElectricField; break;
        case DeathCause::Laser: n = kDeadByLaser; break;
        case DeathCause::AirStrike: n = kDeadByAirStrike; break;
        default: n = kDead; break;
        }
    } else if (engine && engine->isGameOver()) {
        const int32_t winner = MatchServices::get().getRoundWinner();
        if (c && c->isEjected) {
            n = kEjected;
        } else {
            // The test for winner >= 0 keeps a character whose playerIndex is -1 from matching a
            // round without a winner; in such a round everyone who was not ejected gets the losing
            // state.
            n = winner >= 0 && winner == g->playerIndex ? kWin : kLose;
        }
    } else if (g->comeIn) {
        n = kComeIn;
    } else if (g->respawning) {
        n = kRespawn;
    } else if (g->powerUpType == PowerType::kEnergized) {
        n = hitWall ? kEnergizedWallBump : hasEaten  ? kEnergizedEat
                                       : threatening ? kEnergizedNearEat
                                                     : kEnergized;
    } else if (hasEaten) {
        n = kEat;
    } else if (threatening) {
        // The holder is excluded because isThreatening is true for it as well, at distance 0.
        n = kNearEat;
    } else if (g != holder && isThreatening(entity)) {
        n = c && c->isThreatened ? kFlee : dotAhead ? kScaredGnapDot
                                                    : kScaredNoGnap;
    } else if (entity->getComponent<BumpStateCpt>()) {
        n = kBump;
    } else if (hitWall) {
        n = kWallBump;
    } else if (isZero(motion)) {
        n = kIdle;
    } else {
        n = dotAhead ? kGnapDot : kNoGnap;
    }

    // The power-down variants of the plain states.
    switch (g->powerDownType) {
    case PowerType::kOppositeControls:
        // The shift relies on the confused states standing in the same order as the plain ones
        // from kIdle to kWallBump. States outside that range, such as death or eating, keep their
        // normal clip.
        if (n >= kIdle && n <= kWallBump) n += kConfusedBase;
        break;
    case PowerType::kSlowDown:
        if (n == kIdle) n = kIdleSlowDown;
        else if (n == kNoGnap) n = kNoGnapSlowDown;
        break;
    case PowerType::kBait:
        if (n >= kIdle && n <= kWallBump) n += kBaitBase;
        break;
    case PowerType::kMuzzle: {
        // Indexed directly by the plain state, so its order must match the enum from kIdle to
        // kWallBump, and a new plain state needs a new entry. Two states share kNoGnapMuzzle,
        // which a constant shift could not express.
        static constexpr int32_t kMuzzled[6] = {0, kIdleMuzzle, kNoGnapMuzzle, kNoGnapMuzzle, kBumpMuzzle, kWallBumpMuzzle};
        if (n >= kIdle && n <= kWallBump) n = kMuzzled[n];
        break;
    }
    default: break;
    }

    // Effects and clips change only on a change of state, so a lasting state does not restart them
    // each frame. The effects compare groups: going from one energized state to another leaves the
    // ground loop running, and only leaving the group removes it and creates the closing effect.
    if (n != previous) {
        if (isScared(previous) && !isScared(n)) destroyFx(entity, kFxScared);
        if (isEnergized(previous) && !isEnergized(n)) {
            destroyFx(entity, kFxEnergizedLoopGround);
            createFx(entity, kFxEnergizedOut);
        }
        g->animState = n;
        if (isScared(n) && !isScared(previous)) createFx(entity, kFxScared);
        if (isEnergized(n) && !isEnergized(previous)) {
            createFx(entity, kFxEnergizedInBehind);
            createFx(entity, kFxEnergizedInGround);
            createFx(entity, kFxEnergizedLoopGround);
        }
        if (isPlayedAtOnce(n)) {
            assembly->setClip(1, getStateClip(n));
        } else {
            assembly->transitionToClip(1, getStateClip(n));
        }
    }

    // Read again after the possible switch above, so the tests below work on what layer 1 reports
    // now.
    BrimCpu::AnimClipInstance* current = assembly->getLayerCurrentClip(1);
    const uint32_t clip = current ? current->getClipName() : 0u;
    if (clip == clipEaten()) {
        assembly->setClip(0, clipIdle());
        // The index is replaced along with the clip, because the end of the method would otherwise
        // put the facing clip back on layer 0.
        dirIndex = kDirectionIdle;
    } else if (clip == clipWin()) {
        assembly->setClip(0, clipIdleDown());
        dirIndex = kDirectionIdleDown;
    }
    if (current && current->clip && followsTilePhase(clip) && transform && !isZero(motion)) {
        // The chewing cycle follows the tiles: the phase is the way through the current tile.
        const float x = transform->position.x, y = transform->position.y;
        // Adding a half and cutting off the fraction finds the nearest whole coordinate for
        // positions from 0 up. At x = 3.25 that is 3, so moving right gives a phase of 0.25 and
        // moving left 0.75: the phase grows in the direction of travel.
        const float cx = std::trunc(x + 0.5f), cy = std::trunc(y + 0.5f);
        float phase = 0.0f;
        const Direction way = vectorToDirection(motion);
        if (way == LEFT) phase = 1.0f + cx - x;
        else if (way == RIGHT) phase = x - cx;
        else if (way == DOWN) phase = 1.0f + cy - y;
        else if (way == UP) phase = y - cy;
        const BrimCpu::AnimClip& playing = *current->clip;
        const float length = playing.frameTime * static_cast<float>(playing.getFrameCount() - playing.frameState);
        // Setting the time from the position each frame ties the chewing to the ground covered,
        // whatever the frame rate or speed.
        current->time = phase * length;
    }
    if (clip == clipNoGnap()) {
        const MovementSystem* movement = runningCharacterLinks().movement;
        // Playback follows the real speed: 5 tiles per second times 0.4 plays the clip at 2.0.
        // Without a movement system the speed is 0.
        skinned->animationSpeed = kNoGnapSpeedScale * (movement ? movement->computeSpeed(entity).speed : 0.0f);
    } else {
        // The speed stays on the component between frames, so it has to be reset or the next clip
        // would inherit the scaled value.
        skinned->animationSpeed = 1.0f;
    }
    const uint32_t facingClip = getDirectionClip(dirIndex);
    const BrimCpu::AnimClipInstance* layer0 = assembly->getLayerCurrentClip(0);
    // Asked for only when the clip differs, so the transition is not begun anew in each frame.
    if (!layer0 || layer0->getClipName() != facingClip) assembly->transitionToClip(0, facingClip);
}
