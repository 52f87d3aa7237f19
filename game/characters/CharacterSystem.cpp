/*
 * Applies the shared rules to the entities matched by two filters, one of all active characters
 * and one of those in a bump. The frame side runs through update, which picks animations, ends
 * bumps and fades speed boosts, and through processThreats, which rebuilds its flags from nothing.
 * A meeting of two title characters ends in stops or in a bump; a bump is applied at once and also
 * posted, and onGulperPushed feeds a received one into the same bumpCharacter. Deaths are split
 * differently: killCharacter only posts, and onPlayerDeath makes the change. userActivate has to
 * run first, because the loops over the filters are skipped while the pointers are null.
 */
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterAnimNames.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/GameElement.h"
#include "engine/core/math/Interpolation.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/time/TimeMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/CollisionsMgr.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/characters/movement/Direction.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldSystems.h"
#include "game/world/OnlineComponents.h"
#include "game/world/ViewPresence.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Kesto;

namespace {

// One counter for the whole process, not one per world: nextCharacterOffset advances it and only
// resetCharacterOffset brings it back to 0.
float g_characterOffset = 0.0f;

template <class T>
void postGameEvent(const T& payload) {
    // The byte count comes from the payload type's kPostedSize and not from sizeof, so a payload
    // that gains fields needs that constant checked too.
    GameEventHooks::get().postEvent(BaseEvent<T>::getTypeId(), &payload, T::kPostedSize);
}

// The comparison is exact, with no tolerance: a motion of (0.0001, 0) still counts as moving.
bool isZero(const Vector2& v) { return v.x == 0.0f && v.y == 0.0f; }

int64_t timeMs() {
    TimeMgr* time = TimeMgr::getSingleton();
    return time ? time->getTimeMs() : 0;
}

// The character of a peer's identifier; null for an unknown one or for "none" (-1).
Entity* findByOnlineId(int32_t id) {
    CharacterEngine* engine = CharacterEngine::getInstance();
    // Tested before the cast below, which would turn -1 into 4294967295 and look that up as a real
    // identifier.
    if (id == -1) return nullptr;
    return engine ? engine->findEntityByOnlineId(static_cast<uint32_t>(id)) : nullptr;
}

bool isAliveAndActive(const Entity* entity) { return entity && entity->hasTag(kTagActive) && !DeadSystem::isDead(entity); }

// The tracking kind supplies the just-added and just-removed lists that initCharacters consumes;
// the bumped filter does without them.
EntityFilter* makeFilter(World& world, const char* name, bool tracking, bool bumped) {
    EntityFilter* filter = tracking ? world.getFilterMgr().createTrackingFilter(name) : world.getFilterMgr().createFilter(name, 0);
    filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    filter->addRequiredComponent(Component<CharacterCpt>::GetTypeId());
    filter->addRequiredComponent(Component<DirectionCpt>::GetTypeId());
    if (bumped) filter->addRequiredComponent(Component<BumpStateCpt>::GetTypeId());
    filter->addRequiredTag(kTagActive);
    return filter;
}

} // namespace

bool CharacterSystem::userActivate() {
    World& world = *getWorld();
    CharacterAnimNames::registerAll();
    m_characters = makeFilter(world, "All characters", true, false);
    m_bumped = makeFilter(world, "Characters being bumped", false, true);
    return true;
}

bool CharacterSystem::userDeactivate() {
    World& world = *getWorld();
    if (m_characters) world.getFilterMgr().destroyFilter(m_characters);
    if (m_bumped) world.getFilterMgr().destroyFilter(m_bumped);
    // With the pointers cleared, later calls find no filter and return early, and a second
    // deactivation destroys nothing twice.
    m_characters = m_bumped = nullptr;
    return true;
}

void CharacterSystem::onLevelStart() {
    if (!m_characters) return;
    // The loop runs over a copy, so the components that initCharacter removes and adds cannot
    // disturb the list being walked.
    const std::vector<Entity*> all(m_characters->getEntities().begin(), m_characters->getEntities().end());
    for (Entity* entity : all) initCharacter(entity);
}

void CharacterSystem::initCharacter(Entity* entity) {
    CharacterCpt* c = entity->getComponent<CharacterCpt>();
    if (!c) return;
    // A state chosen before this point is kept; only a character without one falls back to the
    // move state.
    if (c->stateTypeId == kNoComponentType) c->stateTypeId = Component<MoveStateCpt>::GetTypeId();
    for (const uint32_t type :
         {Component<BumpStateCpt>::GetTypeId(), Component<StopStateCpt>::GetTypeId(), Component<MoveStateCpt>::GetTypeId()}) {
        // Leaves at most the chosen state component. For a character whose type is the stop state,
        // the bump and move components go and the stop component stays.
        if (type != c->stateTypeId) entity->removeComponent(type, true);
    }
    // Added only when absent, so a state component that is already there keeps its values.
    if (!entity->getComponent(c->stateTypeId)) entity->addComponentFromGD(c->stateTypeId);
}

void CharacterSystem::initCharacters() {
    if (!m_characters) return;
    const std::vector<Entity*> added(m_characters->getJustAdded().begin(), m_characters->getJustAdded().end());
    for (Entity* entity : added) initCharacter(entity);
    // Emptying both lists marks these joins and departures as handled, so any other reader of the
    // lists has to run before this call.
    m_characters->getJustAdded().clear();
    m_characters->getJustRemoved().clear();
}

// Neither initCharacters nor processThreats is called from here; the caller has to run them
// itself.
void CharacterSystem::update(int64_t dt) {
    updateDrawableAnims();
    updateBumps(dt);
    updateSpeedBonuses(dt);
}

void CharacterSystem::updateDrawableAnims() {
    if (!m_characters) return;
    using namespace CharacterAnimNames;
    // The three tables are parallel: index i must mean the same direction in kIdle, kWalk and
    // kOrder, so reorder them together.
    static const uint32_t kIdle[4] = {kIdleUp, kIdleDown, kIdleLeft, kIdleRight};
    static const uint32_t kWalk[4] = {kWalkUp, kWalkDown, kWalkLeft, kWalkRight};
    static const Direction kOrder[4] = {UP, DOWN, LEFT, RIGHT};
    GameViewServices& views = GameViewServices::get();
    for (Entity* entity : m_characters->getEntities()) {
        if (!hasDrawable(entity)) continue;
        GameElement* view = views.getEntityView(entity);
        if (!view) continue;
        // 0 means nothing was chosen. A wished direction that equals none of the four direction
        // vectors leaves it at 0, and the view then keeps the state it has.
        uint32_t wanted = 0;
        if (DeadSystem::isDead(entity)) {
            wanted = kDieAndBlink;
        } else if (const DirectionCpt* d = entity->getComponent<DirectionCpt>()) {
            // Motion decides between idle and walk while the wished direction decides the facing,
            // so a character held in place still faces the way it wants to go.
            const bool standing = isZero(d->motion);
            for (int i = 0; i < 4 && !wanted; ++i) {
                if (d->wishedDirection == directionToVector(kOrder[i])) wanted = standing ? kIdle[i] : kWalk[i];
            }
        }
        if (!wanted) continue;
        const int32_t index = view->getStateIndex(wanted);
        // The state is set only when it differs, so an unchanged animation is not applied again
        // each frame.
        if (index != view->getState()) view->setState(index);
    }
}

void CharacterSystem::updateBumps(int64_t dt) {
    if (!m_bumped) return;
    // Switching to the move state can take an entity out of this filter, which requires
    // BumpStateCpt, so the filter stays locked while the loop walks it.
    EntityFilterLock lock(m_bumped);
    for (Entity* entity : m_bumped->getEntities()) {
        BumpStateCpt* b = entity->getComponent<BumpStateCpt>();
        CharacterCpt* c = entity->getComponent<CharacterCpt>();
        const TransformCpt* t = entity->getComponent<TransformCpt>();
        if (!b || !c || !t) continue;
        b->elapsed += dt;
        const Vector2 d = t->position - b->origin;
        const float length = b->getBumpLength();
        // Ends the bump on distance or on time, whichever comes first; the timer frees a character
        // that cannot travel the full length. Squares are compared to avoid a root: with a length
        // of 2, an offset of (1.5, 1.5) gives 4.5 > 4 and ends it.
        if (d.dot(d) > length * length || b->elapsed > b->getBumpDuration()) CharacterCpt::switchToMoveState(*c);
    }
}

void CharacterSystem::updateSpeedBonuses(int64_t dt) {
    if (!m_characters) return;
    const BattleConfig& config = getBattleConfig();
    const CharacterLinks& links = characterLinksOf(getWorld());
    // Both links are optional functions; without them the values stay 0 and the dot bonus is 0.
    const float maxDots = links.maxDots ? static_cast<float>(links.maxDots()) : 0.0f;
    const float maxFactor = links.maxDotSpeedFactor ? links.maxDotSpeedFactor() : 0.0f;
    const std::vector<Entity*> all(m_characters->getEntities().begin(), m_characters->getEntities().end());
    for (Entity* entity : all) {
        CharacterCpt* c = entity->getComponent<CharacterCpt>();
        if (!c) continue;
        // A mode without a dot range gives no bonus rather than a division by zero.
        c->dotSpeedBonus = maxDots > 0.0f ? remapClamped(0.0f, maxFactor, 0.0f, maxDots, c->carriedDots) : 0.0f;
        if (c->speedBoost > 0.0f) {
            const float s = static_cast<float>(dt) / 1000.0f;
            // The division by 0.016 makes the configured values amounts per 16 ms of dt. With dt
            // 16, a boost of 1, a decrease speed of 0.05 and a minimum of 0.01, the proportional
            // loss is 0.05 and the boost becomes 0.95.
            const float proportional = s * c->speedBoost * (config.boostDecreaseSpeed / 0.016f);
            const float minimum = s * (config.boostDecreaseMinValue / 0.016f);
            // The larger loss wins. A proportional loss alone would shrink forever without
            // reaching 0, so the minimum takes over for small boosts, below 0.2 with the values
            // above, and the outer max stops the result from going negative.
            c->speedBoost = std::max(0.0f, c->speedBoost - std::max(proportional, minimum));
        }
    }
}

void CharacterSystem::processThreats() {
    if (!m_characters) return;
    const std::vector<Entity*> all(m_characters->getEntities().begin(), m_characters->getEntities().end());
    for (Entity* entity : all) {
        // All flags are cleared in a pass of their own, because the pair loop below also sets
        // flags on b; clearing inside it would erase results already found.
        if (CharacterCpt* c = entity->getComponent<CharacterCpt>()) c->isThreatened = c->isThreatening = false;
    }
    const MovementSystem* movement = characterLinksOf(getWorld()).movement;
    for (Entity* a : all) {
        CharacterCpt* ca = a->getComponent<CharacterCpt>();
        const TransformCpt* ta = a->getComponent<TransformCpt>();
        const DirectionCpt* da = a->getComponent<DirectionCpt>();
        if (!ca || !ta || !da) continue;
        // Without a movement system the reach is 0, and since the test below needs along to be
        // above 0 and below reach, nobody is flagged.
        const float reach = 0.75f * (movement ? movement->computeSpeed(a).speed : 0.0f);
        const Vector2 m = da->motion;
        // Each pair is visited in both orders, since threatens is not symmetric: a ghost threatens
        // a title character, but not the reverse unless that one is powered up.
        for (Entity* b : all) {
            if (b == a) continue;
            const TransformCpt* tb = b->getComponent<TransformCpt>();
            if (!tb || !threatens(a, b)) continue;
            const Vector2 rel = tb->position - ta->position;
            // Projects b's offset on a's motion, which is a distance as long as the motion has
            // unit length. A standing character has zero motion, so along is 0 and it threatens
            // nobody.
            const float along = m.dot(rel);
            const float side = (rel - m * along).length();
            // Only a target ahead, within reach and less than 1 off the line counts. With a at (0,
            // 0) moving (1, 0) at speed 8, reach is 6: b at (4, 0.5) is flagged, while b at (-1,
            // 0) is behind and is not.
            if (along > 0.0f && along < reach && side < 1.0f) {
                ca->isThreatening = true;
                if (CharacterCpt* cb = b->getComponent<CharacterCpt>()) cb->isThreatened = true;
            }
        }
    }
}

bool CharacterSystem::threatens(Entity* a, Entity* b) const {
    if (a->getComponent<GulperCpt>() && CharacterServices::get().findPoweredUpGulper() == a) return true;
    return a->getComponent<GhostCpt>() && b->getComponent<GulperCpt>();
}

bool CharacterSystem::isVulnerableTo(Entity* x, Entity* y) {
    CharacterServices& services = CharacterServices::get();
    // Power-up type 0 is a real type; having none is -1, as onPlayerLeft tests it. Treating the
    // type as a truth value would therefore mix the two up.
    const bool exposed = services.getPowerUpType(y) == 0 || services.getPowerDownType(x) == 2;
    return exposed && !(services.getInvincibility(x) > 0.0f);
}

void CharacterSystem::onGulpersMeet(const CollisionContact& contact, Entity* a, Entity* b, const Vector2& posA, const Vector2& posB) {
    if (!a || !b) return;
    const bool aEatsB = isVulnerableTo(b, a);
    // Evaluated only when a cannot eat b, so if each could eat the other, a is the eater and the
    // order of the arguments decides.
    const bool bEatsA = !aEatsB && isVulnerableTo(a, b);
    if (!aEatsB && !bEatsA) {
        bumpGulpers(contact, a, b, posA, posB);
        return;
    }
    // The pair is met once: whichever is the eater gets its stop, and its victim the long one.
    Entity* eater = aEatsB ? a : b;
    Entity* victim = aEatsB ? b : a;
    if (CharacterCpt* c = eater->getComponent<CharacterCpt>()) {
        // No death is posted here: the meeting only marks the eater and stops both characters.
        c->hasEaten = true;
        if (StopStateCpt* stop = CharacterCpt::switchToStopState(*c)) stop->duration = kEaterStopMs;
    }
    if (CharacterCpt* c = victim->getComponent<CharacterCpt>()) {
        // The victim's stop of 10 s far outlasts the eater's 1 s, so it stays held after the eater
        // moves on.
        if (StopStateCpt* stop = CharacterCpt::switchToStopState(*c)) stop->duration = kEatenStopMs;
    }
}

void CharacterSystem::bumpGulpers(const CollisionContact& contact, Entity* a, Entity* b, const Vector2& posA, const Vector2& posB) {
    TransformCpt* ta = a->getComponent<TransformCpt>();
    TransformCpt* tb = b->getComponent<TransformCpt>();
    const DirectionCpt* da = a->getComponent<DirectionCpt>();
    const DirectionCpt* db = b->getComponent<DirectionCpt>();
    if (!ta || !tb || !da || !db) return;
    // Both characters are put at their contact positions before either bump, because bumpCharacter
    // works out directions from the gap between the two.
    ta->position = posA;
    tb->position = posB;
    // Only exactly opposite motions are head-on: (1, 0) against (-1, 0) gives 1.2, while (1, 0)
    // against (0, 1) gives 0.8.
    const float factor = da->motion == -db->motion ? kHeadOnBumpFactor : kOtherBumpFactor;
    const Vector2 n = contact.normal;
    const int32_t idA = static_cast<int32_t>(getEntityGuid(a));
    const int32_t idB = static_cast<int32_t>(getEntityGuid(b));
    bumpCharacter(a, b, n, idB, factor);
    // This second call sees a where the first one left it, which may be a tile centre instead of
    // posA.
    bumpCharacter(b, a, -n, idA, factor);
    const int64_t moment = getContactGameTime(contact.time);
    // Bytes 16 and 20 carry the pusher and the pushed character.
    if (isSimulatedLocally(a)) postGameEvent(GulperPushedEvent::make(moment, idA, idB, -n.x, -n.y, factor));
    if (isSimulatedLocally(b)) postGameEvent(GulperPushedEvent::make(moment, idB, idA, n.x, n.y, factor));
}

void CharacterSystem::bumpCharacter(Entity* self, Entity* other, const Vector2& push, int32_t pusherId, float factor) {
    CharacterCpt* c = self->getComponent<CharacterCpt>();
    TransformCpt* t = self->getComponent<TransformCpt>();
    DirectionCpt* direction = self->getComponent<DirectionCpt>();
    const TransformCpt* to = other ? other->getComponent<TransformCpt>() : nullptr;
    if (!c || !t || !direction) return;
    // A character already pushed by someone keeps that push (identifier 0 is a real actor).
    if (const BumpStateCpt* current = self->getComponent<BumpStateCpt>(); current && current->bumperId != -1) return;
    Vector2 p = t->position;
    const Vector2 q = to ? to->position : p;
    const Vector2 mv = direction->motion;
    Vector2 motion;
    // Between tile centres the character stays on its own axis and the given push is ignored. At
    // (3.4, 5) moving (1, 0), with the other at (3.9, 5), the gap is (-0.5, 0) and the motion
    // becomes (-1, 0).
    if (!isNearTileCenter(p)) {
        if (mv.x != 0.0f) {
            motion = {p.x - q.x, 0.0f};
        } else if (mv.y != 0.0f) {
            motion = {0.0f, p.y - q.y};
        } else {
            // A standing character has no axis of its own, so the wider gap chooses one: a gap of
            // (0.2, -0.6) gives (0, -1). A tie goes to y.
            const Vector2 x{p.x - q.x, 0.0f}, y{0.0f, p.y - q.y};
            motion = x.length() > y.length() ? x : y;
        }
        motion.normalize();
    } else {
        // Close to a centre the character is snapped onto it, which lets it leave along the push
        // even when that crosses its present axis.
        p = tileCenterOfPosition(p);
        t->position = p;
        if (isTileBlocked(tileOfPositionPlus(p, push))) {
            // Standing with the pushed-to tile blocked, it has no way to go: no bump starts,
            // though the snap to the centre above remains.
            if (isZero(mv)) return;
            motion = mv.x != 0.0f ? Vector2{p.x - q.x, 0.0f} : Vector2{0.0f, p.y - q.y};
            motion.normalize();
        } else {
            motion = push;
        }
    }
    direction->motion = motion;
    // The wish is replaced along with the motion, so the old wish no longer stands against the
    // push and the animation faces the new direction.
    direction->wishedDirection = motion;
    if (BumpStateCpt* bump = CharacterCpt::switchToBumpState(*c)) {
        bump->speedFactor = factor;
        // p includes any snap, so updateBumps measures the travelled distance from where the bump
        // really starts.
        bump->origin = p;
        bump->bumperId = pusherId;
    }
    // Boosts add up over successive bumps and fade in updateSpeedBonuses.
    c->speedBoost += getBattleConfig().speedBoostOnBump;
    c->lastBumperId = pusherId;
    c->lastBumpTime = timeMs();
}

void CharacterSystem::killCharacter(Entity* victim, ActorGUID killer, DeathCause cause) {
    // The victim stays alive until onPlayerDeath handles the event, so two calls in between post
    // twice; the second event is then dropped by the same test there.
    if (!isAliveAndActive(victim)) return;
    CharacterEngine* engine = CharacterEngine::getInstance();
    const int64_t now = engine ? engine->getGameTime() : 0;
    postGameEvent(PlayerDeathEvent::make(static_cast<int32_t>(getEntityGuid(victim)), static_cast<int32_t>(killer),
                                         static_cast<int32_t>(cause), now));
}

bool CharacterSystem::isAcceptableDeathEvent(const PlayerDeathEvent& event) {
    // The field is cast to DeathCause later, so it is bounded first. AirStrike serves as the last
    // value: a cause placed after it would be refused until this bound moves.
    if (event.cause < 0 || event.cause > static_cast<int32_t>(DeathCause::AirStrike)) {
        logMessage("[characters] death event refused: cause %d is unknown\n", event.cause);
        return false;
    }
    return true;
}

bool CharacterSystem::isAcceptablePushEvent(const GulperPushedEvent& event) {
    const float x = event.directionX, y = event.directionY;
    // The finite tests are needed because every comparison with NaN is false, so NaN would slip
    // past the length test. (0.6, 0.8) has length 1 and passes; (1, 1) has about 1.414 and is
    // refused.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(std::sqrt(x * x + y * y) - 1.0f) > 1e-3f) {
        logMessage("[characters] push event refused: direction (%g, %g) is not a unit vector\n", static_cast<double>(x),
                   static_cast<double>(y));
        return false;
    }
    if (!std::isfinite(event.factor) || event.factor < kMinPushFactor || event.factor > kMaxPushFactor) {
        logMessage("[characters] push event refused: speed factor %g is outside %g to %g\n", static_cast<double>(event.factor),
                   static_cast<double>(kMinPushFactor), static_cast<double>(kMaxPushFactor));
        return false;
    }
    return true;
}

bool CharacterSystem::onPlayerDeath(const PlayerDeathEvent& event) {
    if (!isAcceptableDeathEvent(event)) return false;
    Entity* victim = findByOnlineId(event.victim);
    Entity* killer = findByOnlineId(event.killer);
    // A repeated event for the same victim stops here, before effects, sounds and counters could
    // run twice. The killer, in contrast, may be null and is passed on as such.
    if (!isAliveAndActive(victim)) return false;
    const DeathCause cause = static_cast<DeathCause>(event.cause);
    CharacterServices& services = CharacterServices::get();
    CharacterEngine* engine = CharacterEngine::getInstance();
    if (!victim->getComponent<PowerDownPelletCpt>() && engine) {
        if (const TransformCpt* t = victim->getComponent<TransformCpt>()) engine->spawnActor(HashedName("fx_gulper_dead").value, t->position);
    }
    if (isLocalPlayerCharacter(victim)) services.onLocalCharacterEvent();
    // Runs before setDead, so the victim still counts as living while achievements are worked out.
    services.countDeathAchievements(victim, killer, cause);
    DeadSystem::setDead(victim, true, event.gameClock);
    if (const auto& pelletKilled = runningCharacterLinks().powerDownPelletKilled) pelletKilled(victim, event.cause);
    const bool local = isLocalPlayerCharacter(victim);
    if (victim->getComponent<GhostControllerCpt>()) {
        services.countTutorialGhostKill();
        services.playPowerUpKill(local);
    } else if (cause >= DeathCause::EatenByEnergizer) {
        // The test relies on the order of the enum: EatenByEnergizer and every cause after it play
        // this sound, so inserting a value changes who gets it.
        services.playPowerUpKill(local);
    }
    if (victim->getComponent<GulperCpt>()) services.playGulperDeath(local);
    stopKillerAfterKill(killer, victim, cause);
    services.refreshPowerUpTimer(killer, victim, cause);
    services.onGulperKilled(victim, killer, cause);
    services.onGhostCharacterDeath(victim, killer, cause);
    return true;
}

int64_t CharacterSystem::killStopDuration(DeathCause cause, bool victimCarriesPowerDown) {
    switch (cause) {
    case DeathCause::Glitch:
    case DeathCause::AirStrike: return -1;
    case DeathCause::EatenByGulper:
    // Eating a carrier of a power-down pellet costs a quarter of the usual stop.
    case DeathCause::EatenByEnergizer: return victimCarriesPowerDown ? 250 : 1000;
    case DeathCause::ElectricField: return 250;
    default: return 1000;
    }
}

void CharacterSystem::stopKillerAfterKill(Entity* killer, Entity* victim, DeathCause cause) {
    const int64_t duration = killStopDuration(cause, victim && victim->getComponent<PowerDownPelletCpt>());
    // A negative duration means no stop at all, so the killer's present state is left untouched.
    if (duration < 0 || !killer) return;
    CharacterCpt* c = killer->getComponent<CharacterCpt>();
    if (!c) return;
    if (StopStateCpt* stop = CharacterCpt::switchToStopState(*c)) stop->duration = duration;
}

bool CharacterSystem::onGulperPushed(const GulperPushedEvent& event) {
    if (!isAcceptablePushEvent(event)) return false;
    // Bytes 16 and 20 carry the pusher and the pushed character.
    const int32_t pusherId = event.pushed;
    Entity* pusher = findByOnlineId(pusherId);
    Entity* pushed = findByOnlineId(event.other);
    if (!pusher || !pushed) return false;
    // The bump effect is each character's child: it moves with it, and it replaces a wall bump's.
    if (ChildTransformSystem* children = getWorld()->find<ChildTransformSystem>()) {
        static const HashedName kBumpChild("PlayerBump");
        static const HashedName kBumpEffect("fx_player_bump_front");
        // Both characters get the effect here, even when the checks below then leave the pushed
        // one unmoved.
        for (Entity* e : {pusher, pushed}) children->createChildReturn(e, kBumpChild.value, kBumpEffect.value);
    }
    // Still returns true, since the effects have been created; only a pushed title character is
    // actually moved.
    if (!pusher->getComponent<CharacterCpt>() || !pushed->getComponent<CharacterCpt>() || !pushed->getComponent<GulperCpt>()) return true;
    bumpCharacter(pushed, pusher, {event.directionX, event.directionY}, pusherId, event.factor);
    return true;
}

void CharacterSystem::onPlayerLeft(Entity* entity, int16_t slot, int64_t time) {
    if (!entity) return;
    CharacterServices& services = CharacterServices::get();
    if (entity->getComponent<GulperCpt>()) {
        // The leaver may already be off the active title characters (its entry was unregistered
        // and destroyed): its own powers are ended too.
        if (services.getPowerUpType(entity) != -1) {
            services.endAllPowerUps();
            services.applyPowerUp(entity, -1);
        }
        if (services.getPowerDownType(entity) != -1) {
            services.endAllPowerDowns();
            services.applyPowerDown(entity, -1);
        }
    }
    if (services.completeWithBots()) {
        if (const auto& fillPlayerSlot = runningCharacterLinks().fillPlayerSlot) fillPlayerSlot(slot);
        replaceLeaverWithBot(entity, slot);
    } else if (!DeadSystem::isDead(entity)) {
        // Reached only for a living leaver, so an earlier death keeps its time. It is set
        // directly, without a death event, so none of the kill effects of onPlayerDeath run.
        DeadSystem::setDead(entity, true, time);
    }
}

void CharacterSystem::replaceLeaverWithBot(Entity* entity, int16_t slot) {
    CharacterServices& services = CharacterServices::get();
    entity->removeComponent<OnlinePlayerCpt>(true);
    if (entity->getComponent<GulperCpt>()) {
        GulperAIControllerCpt* bot = entity->getComponent<GulperAIControllerCpt>();
        // An existing controller is reused, so a second one is not added.
        if (!bot) bot = entity->addComponent<GulperAIControllerCpt>(nullptr, true);
        // Player indices lie one above slots: slot 0 gives index 1.
        if (bot) bot->playerIndex = slot + 1;
        services.comeBackAsGulper(entity);
    } else if (entity->getComponent<GhostCpt>()) {
        // During a glitch a ghost gets neither a controller nor a successor and stays as it is.
        if (services.isGlitchActive()) return;
        GhostControllerCpt* controller = entity->getComponent<GhostControllerCpt>();
        if (!controller) controller = entity->addComponent<GhostControllerCpt>(nullptr, true);
        if (controller) controller->playerIndex = slot + 1;
        const TransformCpt* t = entity->getComponent<TransformCpt>();
        services.spawnSuccessorGhost(entity, t ? t->position : Vector2());
        // Destroyed last, because the successor is made from this entity and its position; the
        // caller must not use the entity afterwards.
        if (CharacterEngine* engine = CharacterEngine::getInstance()) engine->destroyActor(entity);
    }
}

void CharacterSystem::addCarriedDot(CharacterCpt& c) {
    const int32_t cap = getBattleConfig().maxGulpDots;
    // The count goes through an integer, so a fraction is dropped before adding: 3.7 becomes 4.
    // With a cap of 50, 49 becomes 50 and 50 stays 50.
    c.carriedDots = static_cast<float>(std::min(static_cast<int32_t>(c.carriedDots) + 1, cap));
    CharacterServices& services = CharacterServices::get();
    services.countTutorialDot();
    // The flag is true for every dot picked up while at the cap, not just for the one that reaches
    // it.
    if (isLocalPlayerCharacter(c.getEntity())) services.countHunger(static_cast<int32_t>(c.carriedDots) == cap);
}

void CharacterSystem::onGlitchStart() {
    if (!m_characters) return;
    const float boost = getBattleConfig().speedBoostOnHurry;
    const std::vector<Entity*> all(m_characters->getEntities().begin(), m_characters->getEntities().end());
    for (Entity* entity : all) {
        // Added on top of any boost still running, for ghosts and title characters alike; it then
        // fades like a bump's boost.
        if (CharacterCpt* c = entity->getComponent<CharacterCpt>()) c->speedBoost += boost;
    }
}

void CharacterSystem::armPowerUpTimeBonus() {
    if (!m_characters) return;
    for (Entity* entity : m_characters->getEntities()) {
        if (CharacterCpt* c = entity->getComponent<CharacterCpt>()) c->grantsPowerUpTime = true;
    }
}

void CharacterSystem::setEjected(Entity* entity) {
    if (CharacterCpt* c = entity ? entity->getComponent<CharacterCpt>() : nullptr) c->isEjected = true;
}

void CharacterSystem::removePlayerMarkers(Entity* entity) {
    // Being static, this takes the child system from the running links instead of from a world of
    // its own.
    ChildTransformSystem* children = runningCharacterLinks().childTransforms;
    if (!entity || !children) return;
    children->removeChild(entity, HashedName("ground_decal").value, true);
    children->removeChild(entity, HashedName("imhere").value, true);
}

bool CharacterSystem::isFrightened(Entity* entity) const {
    // The test is about distance, so an entity without a position is never frightened.
    if (!entity || !entity->getComponent<TransformCpt>()) return false;
    const GulperSystem* gulpers = characterLinksOf(getWorld()).gulpers;
    if (gulpers && gulpers->getFilter()) {
        for (Entity* other : gulpers->getFilter()->getEntities()) {
            if (other != entity && isInScareRadius(entity, other)) return true;
        }
    }
    // The lethal ghosts: ghosts without a power-down pellet, active and in the culling region.
    if (m_characters) {
        for (Entity* other : m_characters->getEntities()) {
            if (other == entity || !other->getComponent<GhostCpt>() || other->getComponent<PowerDownPelletCpt>() ||
                !other->hasTag(kTagCulled))
                continue;
            if (isInScareRadius(entity, other)) return true;
        }
    }
    return false;
}

bool CharacterSystem::isComeBackAllowed() {
    const CharacterEngine* engine = CharacterEngine::getInstance();
    // Without an engine the game counts as not over, so the other two conditions decide.
    return getBattleConfig().comeBackEnabled && !(engine && engine->isGameOver()) && !CharacterServices::get().isGlitchActive();
}

float CharacterSystem::nextCharacterOffset() {
    // The old value is handed out before the step, so the first call after a reset returns 0.
    // Nothing caps the counter between resets.
    const float offset = g_characterOffset;
    g_characterOffset += 0.05f;
    return offset;
}

void CharacterSystem::resetCharacterOffset() { g_characterOffset = 0.0f; }
