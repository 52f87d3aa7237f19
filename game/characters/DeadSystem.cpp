/*
 * Keeps the death state of entities and, once per update, works off the active dead ones. Death is
 * the presence of a DeadCpt, which setDead adds or removes; the filter made in userActivate
 * collects those entities for update. Things that are not characters are handed to the engine for
 * destruction at once. Characters simulated on this device wait out a delay and, in some modes, a
 * danger check, before a single respawn event is posted for them.
 */
#include "game/characters/DeadSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterUtils.h"
#include "game/world/ActorFactory.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/MatchServices.h"
#include "game/world/OnlineComponents.h"
#include "game/world/OnlineDevice.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldLinks.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

bool DeadSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("DeadFilter", 0);
    m_filter->addRequiredComponent(Component<DeadCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

// Clearing the pointer matters as much as destroying the filter: update returns at once while it
// is null.
bool DeadSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

bool DeadSystem::isDead(const Entity* entity) { return entity && entity->getComponent<DeadCpt>(); }

// Calling this for an entity that is already dead starts its death anew: the time is overwritten
// and respawnPosted is cleared, so the delay runs again and another request may go out.
void DeadSystem::setDead(Entity* entity, bool dead, int64_t time) {
    if (!entity) return;
    if (!dead) {
        if (entity->getComponent<DeadCpt>()) entity->removeComponent<DeadCpt>(true);
        return;
    }
    DeadCpt* component = entity->addComponent<DeadCpt>(nullptr, true);
    if (!component) return;
    CharacterEngine* engine = CharacterEngine::getInstance();
    // 0 stands for "now", so a death at game time 0 cannot be passed explicitly.
    component->timeOfDeath = time != 0 ? time : engine ? engine->getGameTime()
                                                       : 0;
    component->respawnPosted = false;
}

// The entity must not be null. The pellet test overrides the character test, so an entity with
// both GhostCpt and PowerDownPelletCpt is destroyed.
bool DeadSystem::destroyIfNotCharacter(Entity* entity) {
    const bool character = entity->getComponent<GulperCpt>() || entity->getComponent<GhostCpt>();
    if (character && !entity->getComponent<PowerDownPelletCpt>()) return false;
    if (CharacterEngine* engine = CharacterEngine::getInstance()) engine->destroyActor(entity);
    return true;
}

// The floor applies to parameters below 2500: 2000 gives 700 and is raised to 1200, while 3000
// gives 1700.
int64_t DeadSystem::getGhostRespawnDelay() {
    return std::max<int64_t>(1200, static_cast<int64_t>(getBattleConfig().gulpGhostRespawnTime) - 1300);
}

// The leading :: selects the free function; without it the method would call itself without end.
bool DeadSystem::isSimulatedLocally(const Entity* entity) { return ::isSimulatedLocally(entity); }

bool DeadSystem::isTitleCharacterNear(const Entity* entity, float radius) {
    const TransformCpt* seeker = entity->getComponent<TransformCpt>();
    CharacterEngine* engine = CharacterEngine::getInstance();
    if (!seeker || !engine) return false;
    const auto near = [&](const Entity* candidate) {
        // The entity is skipped as its own neighbour, otherwise a title character would always
        // find itself at distance 0.
        if (candidate == entity || !candidate->getComponent<GulperCpt>() || isDead(candidate) || !candidate->hasTag(kTagActive)) return false;
        const TransformCpt* at = candidate->getComponent<TransformCpt>();
        if (!at) return false;
        const float dx = at->position.x - seeker->position.x, dy = at->position.y - seeker->position.y;
        return std::sqrt(dx * dx + dy * dy) <= radius;
    };
    for (Entity* candidate : engine->getActiveActors()) {
        if (near(candidate)) return true;
    }
    // Title characters parked just off the screen count as well.
    const Vector2 p = seeker->position;
    // The query covers a square, so near() still has to test the circle. With radius 10, a
    // candidate offset by (8, 8) is inside the square but about 11.3 away and does not count.
    // Meeting an actor already tested above changes nothing.
    for (ActorGrid::Query q = engine->getActorGrid().query(AARectangle(p.x - radius, p.y - radius, p.x + radius, p.y + radius));
         !q.isEnd(); q.next()) {
        if (near(q.current())) return true;
    }
    return false;
}

// The check is a hook in the running game's world links; while none is set, nothing counts as
// danger.
bool DeadSystem::isInPowerUpDanger(const Entity* entity, float margin) {
    const auto& danger = runningWorldLinks().powerUpDanger;
    return danger && danger(entity, margin);
}

// Learn mode checks regardless of the configuration, battle mode only when
// ghostRespawnOnlyWhenSafe is set; in the other modes the delay alone decides. The same radius
// serves as distance to title characters and as margin around power-ups.
bool DeadSystem::mustWaitForSafety(const Entity* entity) {
    const BattleConfig& config = getBattleConfig();
    const int32_t mode = MatchServices::get().getGameMode();
    const bool checked = mode == MatchServices::kModeLearn || (mode == MatchServices::kModeBattle && config.ghostRespawnOnlyWhenSafe);
    if (!checked) return false;
    const float r = config.ghostRespawnSafetyRadius;
    return isTitleCharacterNear(entity, r) || isInPowerUpDanger(entity, r);
}

// The event carries the place of death and the entity's guid; an entity without a transform is
// reported at the default Vector2. Setting respawnPosted last is what keeps update from posting
// again.
void DeadSystem::postRespawn(Entity* entity, DeadCpt& dead) {
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    const Vector2 at = transform ? transform->position : Vector2();
    RespawnGhostEvent event = RespawnGhostEvent::make(at.x, at.y, static_cast<int32_t>(getEntityGuid(entity)));
    if (CharacterEngine* engine = CharacterEngine::getInstance()) event.senderSlot = getLocalOnlineIndex(*engine);
    event.targetSlot = -1;
    event.value = 0;
    GameEventHooks::get().postEvent(BaseEvent<RespawnGhostEvent>::getTypeId(), &event, RespawnGhostEvent::kPostedSize);
    dead.respawnPosted = true;
}

void DeadSystem::update(int64_t now) {
    if (!m_filter) return;
    CharacterEngine* engine = CharacterEngine::getInstance();
    const int64_t delay = getGhostRespawnDelay();
    EntityFilterLock lock(m_filter);
    const std::vector<Entity*>& dead = m_filter->getEntities();
    for (size_t i = 0; i < dead.size(); ++i) {
        Entity* entity = dead[i];
        // Comes before the ownership and delay tests, so dead things other than characters wait
        // for neither.
        if (destroyIfNotCharacter(entity)) continue;
        if (!isSimulatedLocally(entity)) continue;
        DeadCpt* component = entity->getComponent<DeadCpt>();
        // The comparison is strict: with a delay of 1700, a death at 10000 is handled from 11701
        // on, not at 11700.
        if (!component || component->timeOfDeath + delay >= now) continue;
        // In hurry-up nobody is respawned: an online player's character only has its guid
        // unregistered, any other is destroyed. Standing before the respawnPosted test, this also
        // reaches characters whose request is already out.
        if (MatchServices::get().isHurryUp()) {
            if (const OnlinePlayerCpt* player = entity->getComponent<OnlinePlayerCpt>()) {
                if (engine) engine->unregisterActorGuid(static_cast<uint16_t>(player->onlineIndex));
            } else if (engine) {
                engine->destroyActor(entity);
            }
            continue;
        }
        // One request per death: a respawn that was refused is not asked for again every frame.
        if (component->respawnPosted || mustWaitForSafety(entity)) continue;
        postRespawn(entity, *component);
    }
}
