/*
 * Runs a ghost's life: it builds the ghost that follows a dead title character, revives dead
 * ghosts, brings ghosts marked for it back as title characters, and picks their clips. Flags on
 * GhostCpt and CharacterCpt link the parts: deaths and respawns set isEaten, isSpawning and
 * hasEaten, and updateAnims turns them into an animation state and clears the last two when their
 * layer 1 clip ends. Two entity filters made on activation feed the loops, one of them leaving out
 * ghosts with a power-down pellet component; after deactivation those loops find nothing.
 */
#include "game/characters/ghosts/GhostSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/ghosts/CharParticlesSystem.h"
#include "game/characters/ghosts/GhostServices.h"
#include "game/playerdata/SkinMgr.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/OnlineComponents.h"
#include "game/world/AnimAssembly.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/world/EventPayloads.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/OnlineDevice.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/characters/DeadSystem.h"
#include "game/world/MatchServices.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldSystems.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace Kesto;
using Kesto::BrimCpu::AnimPlayer;
using Kesto::BrimCpu::Brim3DA;

namespace {

const HashedName& scaredEffect() {
    static const HashedName name("fx_scared");
    return name;
}

// Layer 0: the twelve direction clips, then "Dead", "Idle" and "Idle Down".
const std::array<HashedName, 15>& layer0Clips() {
    static const std::array<HashedName, 15> clips = {
        HashedName("Right"), HashedName("Right To Up"), HashedName("Right To Down"), HashedName("Down"),
        HashedName("Down To Right"), HashedName("Down To Left"), HashedName("Left"), HashedName("Left To Up"),
        HashedName("Left To Down"), HashedName("Up"), HashedName("Up To Right"), HashedName("Up To Left"),
        HashedName("Dead"), HashedName("Idle"), HashedName("Idle Down")};
    return clips;
}
// Positions in layer0Clips, which must keep its order: 12 is "Dead", 13 is "Idle" for a spawning
// ghost and 14 is "Idle Down" for an ejected one.
constexpr int32_t kDeadOverride = 12, kSpawnOverride = 13, kEjectedOverride = 14;

// Layer 1: the clip of each animation state (none for state 0).
const std::array<HashedName, 9>& stateClips() {
    // Indexed by GhostAnimState, so the order must follow the enum: entry 5 is "Spawn" because
    // kGhostAnimSpawning is 5.
    static const std::array<HashedName, 9> clips = {HashedName(""), HashedName("Idle"), HashedName("Idle"),
                                                    HashedName("Dead"), HashedName("Eaten"), HashedName("Spawn"),
                                                    HashedName("Eat"), HashedName("EatPlayer"), HashedName("Ejected")};
    return clips;
}

// The two filters differ only in the lethal one's exclusion of PowerDownPelletCpt, so a ghost
// carrying that component is in the "All" filter alone.
EntityFilter* makeGhostFilter(World& world, const char* name, bool lethal) {
    EntityFilter* filter = world.getFilterMgr().createFilter(name, 0);
    filter->addRequiredComponent(Component<GhostCpt>::GetTypeId());
    if (lethal) filter->addExcludedComponent(Component<PowerDownPelletCpt>::GetTypeId());
    filter->addRequiredTag(kTagActive);
    filter->addRequiredTag(kTagCulled);
    return filter;
}

// Gives a copy, so that creating, killing or replacing ghosts inside a loop cannot disturb the
// iteration. A null filter gives an empty list.
std::vector<Entity*> entitiesOf(const EntityFilter* filter) {
    if (!filter) return {};
    return std::vector<Entity*>(filter->getEntities().begin(), filter->getEntities().end());
}

// Switches the character to the stopped state for the duration, from 0.
void stopFor(Entity* entity, int64_t duration) {
    CharacterCpt* c = entity ? entity->getComponent<CharacterCpt>() : nullptr;
    if (!c) return;
    // The elapsed time is reset along with the duration, so a character that is already stopped
    // waits the full new duration instead of the rest of the old one.
    if (StopStateCpt* stop = CharacterCpt::switchToStopState(*c)) {
        stop->elapsed = 0;
        stop->duration = duration;
    }
}

// Compares exactly, which suits directions stored as whole unit vectors: (1, 0) matches, (0.99, 0)
// matches no direction.
bool sameVector(const Vector2& a, float x, float y) { return a.x == x && a.y == y; }

// Eaten by a ghost or a title character (with or without the Energizer).
bool isEatenDeath(DeathCause cause) { return cause >= DeathCause::EatenByGhost && cause <= DeathCause::EatenByEnergizer; }

} // namespace

int64_t getGhostRespawnDelay() { return DeadSystem::getGhostRespawnDelay(); }

bool GhostSystem::userActivate() {
    World& world = *getWorld();
    m_allGhosts = makeGhostFilter(world, "All Ghosts Filter", false);
    m_lethalGhosts = makeGhostFilter(world, "Lethal Ghosts Filter", true);
    return true;
}

bool GhostSystem::userDeactivate() {
    World& world = *getWorld();
    if (m_allGhosts) world.getFilterMgr().destroyFilter(m_allGhosts);
    if (m_lethalGhosts) world.getFilterMgr().destroyFilter(m_lethalGhosts);
    // The pointers are cleared because the other methods test them: update and onGlitchStart then
    // return at once and the queries see an empty list.
    m_allGhosts = m_lethalGhosts = nullptr;
    return true;
}

// --- Come-back -------------------------------------------------------------------------------------

void GhostSystem::update(int64_t ms) {
    (void)ms;
    if (!m_lethalGhosts) return;
    EntityFilterLock lock(m_lethalGhosts);
    for (Entity* ghost : entitiesOf(m_lethalGhosts)) {
        const GhostCpt* g = ghost->getComponent<GhostCpt>();
        if (!g || !g->willComeBack || !ghost->getComponent<Skinned3DObjectCpt>()) continue;
        // The rule decides both the wait and the force: while come-backs are allowed the ghost
        // finishes its clip and must pass canComeBack; once they are not, it changes at once
        // without either.
        const bool allowed = CharacterSystem::isComeBackAllowed();
        const AnimPlayer* player = getEntityAnimPlayer(ghost);
        // "EatPlayer" plays to its end first.
        if (allowed && player && !player->isLayerFinished(1)) continue;
        // Forcing is needed when come-backs are not allowed, since canComeBack would refuse every
        // ghost then and a marked one would stay a ghost.
        tryComeBack(ghost, !allowed);
    }
}

bool GhostSystem::canComeBack(Entity* ghost) {
    if (!CharacterSystem::isComeBackAllowed() || !ghost || !ghost->getComponent<GhostCpt>()) return false;
    const GhostControllerCpt* ai = ghost->getComponent<GhostControllerCpt>();
    // Only a ghost that stands for a player qualifies: a bot's with its player number set, a local
    // player's or an online player's. An AI ghost with playerIndex -1 belongs to the level and
    // stays a ghost.
    return (ai && ai->playerIndex != -1) || ghost->getComponent<LocalPlayerControllerCpt>() || ghost->getComponent<OnlinePlayerCpt>();
}

void GhostSystem::tryComeBack(Entity* ghost, bool force) {
    if (force || canComeBack(ghost)) CharacterServices::get().comeBackAsGulper(ghost);
}

// --- Respawn ---------------------------------------------------------------------------------------

bool GhostSystem::isAcceptableRespawnEvent(const RespawnGhostEvent& event) {
    // This has to be tested apart from the bounds: comparisons with NaN are false, so a NaN
    // position would pass the range test below.
    if (!std::isfinite(event.x) || !std::isfinite(event.y)) {
        logMessage("[ghosts] respawn refused: position (%g, %g) is not a finite point\n", static_cast<double>(event.x),
                   static_cast<double>(event.y));
        return false;
    }
    const CharacterEngine* engine = CharacterEngine::getInstance();
    const TiledWorld* tiles = engine ? engine->getTiledWorld() : nullptr;
    // Without a tiled world both sizes are 0, and then every position is refused, since a
    // coordinate is either below 0 or at least 0.
    const float width = tiles ? static_cast<float>(tiles->getWidth()) * kTileWidth : 0.0f;
    const float height = tiles ? static_cast<float>(tiles->getHeight()) * kTileHeight : 0.0f;
    // The far edges are exclusive: a position exactly at the width or height lies past the last
    // tile.
    if (event.x < 0.0f || event.y < 0.0f || event.x >= width || event.y >= height) {
        logMessage("[ghosts] respawn refused: position (%g, %g) lies outside the level\n", static_cast<double>(event.x),
                   static_cast<double>(event.y));
        return false;
    }
    return true;
}

// True means that the event was acceptable and its entity was found, not that anything respawned:
// respawnCharacter may still decline, for instance when the entity is not dead.
bool GhostSystem::onRespawnGhost(const RespawnGhostEvent& event) {
    if (!isAcceptableRespawnEvent(event)) return false;
    CharacterEngine* engine = CharacterEngine::getInstance();
    // A guid of -1 means no entity and is stopped before the cast, which would make it 0xFFFFFFFF.
    Entity* entity = engine && event.guid != -1 ? engine->findEntityByOnlineId(static_cast<uint32_t>(event.guid)) : nullptr;
    if (!entity) return false;
    respawnCharacter(entity, {event.x, event.y});
    return true;
}

void GhostSystem::respawnCharacter(Entity* entity, const Vector2& position) {
    // The test for being dead also makes a repeated request harmless: a ghost revived by the first
    // one is no longer dead when the second arrives.
    if (!entity || MatchServices::get().isHurryUp() || !DeadSystem::isDead(entity)) return;
    CharacterEngine* engine = CharacterEngine::getInstance();
    ChildTransformSystem* children = runningCharacterLinks().childTransforms;

    // A title character is replaced by a new ghost entity, while a dead ghost further down is
    // revived in place and keeps its entity.
    if (entity->getComponent<GulperCpt>()) {
        // The effect is taken off the old character alive, because it has to outlive it. From here
        // on each path must either hang it on the ghost or destroy it.
        Entity* effect = children ? children->removeChild(entity, CharParticlesSystem::getChildName(), false) : nullptr;
        GhostServices::get().playTurnIntoGhost(isLocalPlayerCharacter(entity));
        Entity* ghost = spawnSuccessorGhost(entity, position);
        if (!ghost) {
            // The title character stays dead where it lies; its effect has nobody to follow.
            if (effect && engine) engine->destroyActor(effect);
            return;
        }
        if (effect && children && children->addChild(ghost, CharParticlesSystem::getChildName(), effect)) {
            CharParticlesSystem::startRespawn(effect);
        } else if (effect && engine) {
            // The ghost already has an effect of that template: this one would stay behind unowned.
            engine->destroyActor(effect);
        }
        stopFor(ghost, kSpawnStopMs);
        // The old character goes last: the ghost's owner, guid, dots and direction were all read
        // from its components.
        if (engine) engine->destroyActor(entity);
        return;
    }
    if (GhostCpt* ghost = entity->getComponent<GhostCpt>()) {
        if (Entity* effect = ChildTransformSystem::getChild(entity, CharParticlesSystem::getChildName())) CharParticlesSystem::startRespawn(effect);
        DeadSystem::setDead(entity, false);
        // Makes nextAnimState choose the spawn state once the ghost is no longer dead; updateAnims
        // clears it when the spawn clip ends.
        ghost->isSpawning = true;
        stopFor(entity, kSpawnStopMs);
    }
}

int32_t GhostSystem::keptDots(int32_t dots) {
    // With a loss of 25 percent, 10 dots become 0.75 * 10 = 7.5 and 7 are kept. A loss above 100
    // percent would turn the result negative, so it is held at 0.
    const float kept = (1.0f - getBattleConfig().percentageGulpDotLostOnDeath / 100.0f) * static_cast<float>(dots);
    return std::max(0, static_cast<int32_t>(std::trunc(kept)));
}

Entity* GhostSystem::spawnSuccessorGhost(Entity* character, const Vector2& position) {
    if (!character) return nullptr;
    Spawn spawn;
    // Copies what must survive the change of entity. Parts the character lacks leave the defaults
    // of Spawn in place.
    spawn.templateHash = getCharacterEntityName(character, true);
    spawn.position = position;
    spawn.guid = getEntityGuid(character);
    spawn.onlineIndex = getOnlinePlayerIndex(character);
    spawn.playerNumber = getCharacterPlayerIndex(character);
    spawn.bot = isBotCharacter(character);
    spawn.ownerIndex = getOwnerPlayerIndex(character);
    if (const CharacterCpt* c = character->getComponent<CharacterCpt>()) {
        spawn.characterOffset = c->characterOffset;
        // The full count is passed on; createGhost takes off the share lost on death, so reducing
        // it here as well would charge it twice.
        spawn.dots = static_cast<int32_t>(c->carriedDots);
    }
    if (const DirectionCpt* d = character->getComponent<DirectionCpt>()) {
        spawn.motion = d->motion;
        spawn.wish = d->wishedDirection;
    }
    return createGhost(spawn);
}

Entity* GhostSystem::createGhost(const Spawn& spawn) {
    // Tested before the actor is made, so a refusal leaves nothing to clean up. The caller must
    // expect null here, as it must when the template yields no actor.
    if (GhostServices::get().isInsideGlitch(spawn.position)) return nullptr;
    CharacterEngine* engine = CharacterEngine::getInstance();
    if (!engine) return nullptr;
    Entity* e = engine->getActorFactory().createActor(spawn.templateHash);
    if (!e) return nullptr;

    // An owner of -1 is stored as 0xFFFF, which getPlayerSlot reads back as -1, a ghost of no
    // player.
    if (GhostCpt* ghost = e->getComponent<GhostCpt>()) ghost->playerIndex = static_cast<uint16_t>(spawn.ownerIndex);
    if (CharacterCpt* c = e->getComponent<CharacterCpt>()) {
        // The ghost begins in the stopped state; respawnCharacter then sets how long that lasts.
        c->stateTypeId = Component<StopStateCpt>::GetTypeId();
        c->characterOffset = spawn.characterOffset;
        c->carriedDots = static_cast<float>(keptDots(spawn.dots));
    }
    if (TransformCpt* t = e->getComponent<TransformCpt>()) t->setPosition(spawn.position);
    if (DirectionCpt* d = e->getComponent<DirectionCpt>()) {
        d->motion = spawn.motion;
        d->wishedDirection = spawn.wish;
    }

    PlayerServices& players = PlayerServices::get();
    // Settles who steers the ghost, in three cases: a local player, a bot, or an online player.
    // The AI controller is removed from the two player kinds and the local controller from a bot's
    // ghost, so that the wrong one does not drive it.
    if (spawn.onlineIndex == kNoOnlinePlayer && !spawn.bot) {
        players.makeCharacterSender(e);
        e->removeComponent<GhostControllerCpt>(true);
        if (LocalPlayerControllerCpt* local = e->getComponent<LocalPlayerControllerCpt>()) local->controllerNum = spawn.playerNumber;
    } else if (spawn.onlineIndex == kNoOnlinePlayer) {
        // In an online game the host sends the bot's movement and the other devices receive it.
        if (isOnlineHost(*engine)) players.makeCharacterSender(e);
        else players.makeCharacterReceiver(e);
        e->removeComponent<LocalPlayerControllerCpt>(true);
        if (GhostControllerCpt* ai = e->getComponent<GhostControllerCpt>()) ai->playerIndex = spawn.playerNumber;
    } else {
        e->removeComponent<GhostControllerCpt>(true);
        players.addOnlinePlayerComponent(e, spawn.onlineIndex);
        // Ties the online player's index to the new entity in place of the character it follows.
        engine->registerActorGuid(spawn.onlineIndex, e);
    }

    if (CollisionCpt* collision = e->getComponent<CollisionCpt>()) {
        // All four sides get the same type, and a ghost with a pellet component gets its own type
        // so that collisions can tell it apart.
        const uint8_t type = e->getComponent<PowerDownPelletCpt>() ? kPowerDownGhostCollisionType : kGhostCollisionType;
        collision->sideTypes = {type, type, type, type};
    }
    if (!GhostServices::get().isPlayerHuman(spawn.playerNumber)) {
        if (ChildTransformSystem* children = runningCharacterLinks().childTransforms) {
            // These two children are kept only on the ghosts of human players.
            for (const char* marker : {"ground_decal", "imhere"}) children->removeChild(e, HashedName(marker), true);
        }
    }
    setEntityGuid(e, spawn.guid);
    // The range keeps the costume lookup to the four player slots, so -1 is never passed to it. A
    // bot's ghost gets a hat only when isNonArenaGame is false.
    if (spawn.ownerIndex >= 0 && spawn.ownerIndex < 4 && (!spawn.bot || !isNonArenaGame())) {
        for (const SkinElement& element : CharacterEngine::getPlayerCostume(spawn.ownerIndex).elements) {
            if (element.partType == SkinCostume::kHatPart) applyPlayerHat(e, element);
        }
    }
    // Comes after the controllers, collision types, guid and hat are set, so the ghost is handed
    // over complete.
    engine->addSpawnedActor(e);
    return e;
}

void GhostSystem::applyPlayerHat(Entity* ghost, const SkinElement& element) {
    if (!ghost || element.partType < 2) return;
    // Repeats the rule of createGhost for bots, so that it also holds for a direct call.
    if (isBotCharacter(ghost) && isNonArenaGame()) return;
    Skinned3DObjectCpt* object = ghost->getComponent<Skinned3DObjectCpt>();
    const GhostCpt* g = ghost->getComponent<GhostCpt>();
    if (!object) return;
    // Slots 0 to 3 become the numbers 1 to 4, and a ghost of no player (-1) becomes 0.
    const int32_t number = (g ? g->getPlayerSlot() : -1) + 1;
    // The name may come from another device: the catalogue checks it before it becomes a path.
    const std::string path = SkinMgr::getAssetPath(element, true, number);
    object->setPartDrawResource(element.partType == SkinCostume::kHatPart ? 1u : Skinned3DObjectCpt::kNoPart, path);
}

// --- Deaths and the glitch -------------------------------------------------------------------------

void GhostSystem::onCharacterDeath(Entity* victim, Entity* killer, DeathCause cause) {
    GhostCpt* ghost = victim ? victim->getComponent<GhostCpt>() : nullptr;
    if (!ghost) return;
    // Makes nextAnimState choose "Eaten" over "Dead". Deaths that do not come through here, such
    // as those set by onGlitchStart, leave the flag as it was.
    ghost->isEaten = true;
    const CharacterLinks& links = runningCharacterLinks();
    if (!victim->getComponent<PowerDownPelletCpt>()) {
        if (links.childTransforms) links.childTransforms->removeChild(victim, CharParticlesSystem::getChildName(), false);
        // The cast relies on a GhostCpt being built from a GhostCptGD. A particle hash of 0 means
        // the definition names no effect.
        const auto* gd = static_cast<const GhostCptGD*>(ghost->getGD());
        if (gd && gd->charParticlesHash != 0 && links.charParticles) links.charParticles->createCharParticles(victim, gd->charParticlesHash);
        stopFor(victim, kDeadBodyStopMs);
    } else if (!isEatenDeath(cause)) {
        // Reached by a pellet ghost that died of something other than being eaten. An eaten one
        // skips this branch and the one above, so it gets no explosion, effect or stop here.
        GhostServices::get().releasePowerDownPellet(victim);
        const TransformCpt* t = victim->getComponent<TransformCpt>();
        if (CharacterEngine* engine = CharacterEngine::getInstance(); engine && t) {
            engine->spawnActor(HashedName("powerdown1_explosion").value, t->position);
        }
    }
    if (isEatenDeath(cause) && killer) {
        // Starts the eat state when the killer is a ghost; updateAnims takes the flag back when
        // the eat clip ends.
        if (CharacterCpt* c = killer->getComponent<CharacterCpt>()) c->hasEaten = true;
    }
}

void GhostSystem::onGlitchStart() {
    if (!m_allGhosts) return;
    CharacterEngine* engine = CharacterEngine::getInstance();
    // Read once, so every ghost killed by this glitch gets the same time of death.
    const int64_t now = engine ? engine->getGameTime() : 0;
    EntityFilterLock lock(m_allGhosts);
    for (Entity* e : entitiesOf(m_allGhosts)) {
        const GhostCpt* ghost = e->getComponent<GhostCpt>();
        // Ghosts about to come back as title characters are spared, and those already dead keep
        // their earlier time of death.
        if (!ghost || ghost->willComeBack || DeadSystem::isDead(e)) continue;
        DeadSystem::setDead(e, true, now);
    }
}

// --- Queries ---------------------------------------------------------------------------------------

Entity* GhostSystem::findGhostOfPlayer(int32_t playerIndex) const {
    // Searches the lethal filter, so a ghost with a pellet component is not found. Passing -1
    // gives the first ghost that belongs to no player.
    for (Entity* e : entitiesOf(m_lethalGhosts)) {
        const GhostCpt* ghost = e->getComponent<GhostCpt>();
        if (ghost && ghost->getPlayerSlot() == playerIndex) return e;
    }
    return nullptr;
}

int32_t GhostSystem::countComeBackGhosts() const {
    int32_t count = 0;
    for (Entity* e : entitiesOf(m_lethalGhosts)) {
        const GhostCpt* ghost = e->getComponent<GhostCpt>();
        count += ghost && ghost->willComeBack ? 1 : 0;
    }
    return count;
}

// --- Animation -------------------------------------------------------------------------------------

int32_t GhostSystem::getGhostDirectionClipIndex(const Vector2& motion, const Vector2& wish) {
    // A ghost standing still is treated as moving the way it wishes to go: motion (0, 0) with wish
    // (0, 1) gives 9, "Up".
    const Vector2 m = (motion.x == 0.0f && motion.y == 0.0f) ? wish : motion;
    const bool up = sameVector(wish, 0, 1), down = sameVector(wish, 0, -1), left = sameVector(wish, -1, 0),
               right = sameVector(wish, 1, 0);
    // Each direction of motion owns three neighbouring clips, the straight one first and then the
    // two turns: motion (1, 0) with wish (0, 1) gives 1, "Right To Up". A wish to reverse is no
    // turn, so wish (-1, 0) gives 0, "Right".
    if (sameVector(m, 1, 0)) return up ? 1 : down ? 2
                                                  : 0;
    if (sameVector(m, 0, -1)) return left ? 5 : right ? 4
                                                      : 3;
    if (sameVector(m, -1, 0)) return up ? 7 : down ? 8
                                                   : 6;
    if (sameVector(m, 0, 1)) return left ? 11 : right ? 10
                                                      : 9;
    // Reached when the motion matches none of the four directions, including when motion and wish
    // are both zero; the ghost then faces down.
    return 3;
}

uint32_t GhostSystem::getLayer0Clip(int32_t index) {
    // Valid indices are 0 to 14; anything else gives 0, which stands for no clip.
    return index >= 0 && index < static_cast<int32_t>(layer0Clips().size()) ? layer0Clips()[static_cast<size_t>(index)].value : 0u;
}

uint32_t GhostSystem::getStateClip(int32_t animState) {
    return animState > 0 && animState < static_cast<int32_t>(stateClips().size()) ? stateClips()[static_cast<size_t>(animState)].value
                                                                                  : 0u;
}

// The order of the tests is the priority: dead, spawning, scared, eating, ejected, normal. The
// entity must have a GhostCpt, which is used unchecked here; updateAnims makes sure of it.
int32_t GhostSystem::nextAnimState(Entity* e) const {
    const GhostCpt* ghost = e->getComponent<GhostCpt>();
    const CharacterCpt* c = e->getComponent<CharacterCpt>();
    if (DeadSystem::isDead(e)) return ghost->isEaten ? kGhostAnimEaten : kGhostAnimDead;
    if (ghost->isSpawning) return kGhostAnimSpawning;
    // A ghost that will come back is exempt from fear, so a nearby powered-up character cannot cut
    // "EatPlayer" short.
    if (!ghost->willComeBack && GhostServices::get().isThreatenedByPoweredUpGulper(e)) return kGhostAnimScared;
    if (c && c->hasEaten) return ghost->willComeBack ? kGhostAnimEatingPlayer : kGhostAnimEating;
    return c && c->isEjected ? kGhostAnimEjected : kGhostAnimNormal;
}

void GhostSystem::updateAnims(float ms) {
    (void)ms;
    ChildTransformSystem* children = runningCharacterLinks().childTransforms;
    for (Entity* e : entitiesOf(m_allGhosts)) {
        GhostCpt* ghost = e->getComponent<GhostCpt>();
        const DirectionCpt* direction = e->getComponent<DirectionCpt>();
        if (!ghost || !direction) continue;
        // A ghost whose body is missing (a model that failed to load) still goes through its
        // states, each clip ending at once, so it spawns, eats and kills like any other.
        Brim3DA* assembly = getEntityAssembly(e);
        const AnimPlayer* player = assembly ? assembly->getAnimPlayer() : nullptr;
        const bool layer1Done = !player || player->isLayerFinished(1);
        const int32_t current = ghost->animState;
        // The finished flags are cleared before the next state is chosen, so the change shows in
        // the same call: state 5 with its clip over clears isSpawning, and nextAnimState can then
        // return 1, which starts "Idle".
        if (current == kGhostAnimSpawning && layer1Done) ghost->isSpawning = false;
        if ((current == kGhostAnimEating || current == kGhostAnimEatingPlayer) && layer1Done) {
            if (CharacterCpt* c = e->getComponent<CharacterCpt>()) c->hasEaten = false;
        }

        const int32_t next = nextAnimState(e);
        // Acting only on a change keeps the clip from restarting on every call, and pairs one
        // creation of the scared effect with one removal.
        if (next != current) {
            if (current == kGhostAnimScared && children) children->destroyChild(e, scaredEffect());
            ghost->animState = next;
            if (next == kGhostAnimScared && children) children->createChild(e, scaredEffect());
            if (assembly) assembly->transitionToClip(1, getStateClip(next));
        }
        if (!assembly) continue;

        // The layer 0 clip is chosen by what layer 1 really plays, not by animState. With no clip
        // there, layer 0 is left as it is.
        const BrimCpu::AnimClipInstance* instance = assembly->getLayerCurrentClip(1);
        const uint32_t clip = instance ? instance->getClipName() : 0u;
        if (clip == 0) continue;
        int32_t index = getGhostDirectionClipIndex(direction->motion, direction->wishedDirection);
        // Ejected, spawning and dead ghosts get a fixed layer 0 clip; the other states, "Eaten"
        // among them, keep the one for their direction.
        if (clip == stateClips()[kGhostAnimEjected].value) index = kEjectedOverride;
        else if (clip == stateClips()[kGhostAnimSpawning].value) index = kSpawnOverride;
        else if (clip == stateClips()[kGhostAnimDead].value) index = kDeadOverride;
        assembly->setClip(0, getLayer0Clip(index));
    }
}
