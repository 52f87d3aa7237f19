#include "game/world/LifeCycleSystems.h"

#include "engine/graphics/GameElement.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterUtils.h"
#include "game/world/OnlineComponents.h"
#include "game/presentation/PresentationComponents.h"
#include "game/rules/RulesComponents.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldLinks.h"
#include "game/world/WorldSystems.h"
#include "game/online/OnlineMgr.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

namespace {

void markForDestruction(Entity* entity) {
    if (GameEngine* engine = GameEngine::getInstance()) engine->destroyActor(entity);
}

} // namespace

// --- AutoKillSystem --------------------------------------------------------------------------

bool AutoKillSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("AutoKill Filter", 1);
    m_filter->addRequiredComponent(Component<AutoKillCpt>::GetTypeId());
    return true;
}

bool AutoKillSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void AutoKillSystem::update(int64_t ms) {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getJustAdded()) {
        AutoKillCpt* component = entity->getComponent<AutoKillCpt>();
        if (!component) continue;
        const auto* gd = static_cast<const AutoKillCptGD*>(component->getGD());
        const float timeOut = gd ? gd->timeOut : 0.0f;
        component->countdown = static_cast<float>(static_cast<int64_t>(timeOut * 1000.0f));
    }
    m_filter->getJustAdded().clear();

    // Kills create entities that may join the filter: the walk goes over a copy, and an entity
    // that joined meanwhile waits for its countdown to be set at the next update.
    m_walk.assign(m_filter->getEntities().begin(), m_filter->getEntities().end());
    const EntityMgr& entities = m_world->getEntityMgr();
    for (Entity* entity : m_walk) {
        if (!entities.isLive(entity) || m_filter->getJustAdded().contains(entity)) continue;
        if (AutoKillCpt* component = entity->getComponent<AutoKillCpt>()) tick(*component, ms);
    }
}

void AutoKillSystem::tick(AutoKillCpt& component, int64_t ms) {
    const auto* gd = static_cast<const AutoKillCptGD*>(component.getGD());
    const int32_t type = gd ? gd->type : 0;
    if (type == 1) {
        Entity* entity = component.getEntity();
        if (entity->getComponent<DrawableCpt>()) {
            GameElement* view = GameViewServices::get().getEntityView(entity);
            if (!view || !view->isFinished()) return;
        }
    } else if (type != 0 && type != 2) {
        return;
    }
    component.countdown -= static_cast<float>(ms);
    if (!(component.countdown > 0.0f)) kill(component);
}

void AutoKillSystem::kill(AutoKillCpt& component) {
    Entity* old = component.getEntity();
    // A marked entity has had its end; its follow-up entity exists already.
    if (old->getComponent<DestroyEntityCpt>()) return;
    const auto* gd = static_cast<const AutoKillCptGD*>(component.getGD());
    const uint32_t next = gd ? gd->nextEntityHash : 0u;
    markForDestruction(old);
    if (next == 0) return;
    Entity* created = ActorFactory::getInstance()->createActor(next);
    if (!created) return;
    const TransformCpt* from = old->getComponent<TransformCpt>();
    if (TransformCpt* to = created->getComponent<TransformCpt>(); to && from) to->setPosition(from->position);
    if (GameEngine* engine = GameEngine::getInstance()) engine->addSpawnedActor(created);
    const ParentTransformCpt* link = old->getComponent<ParentTransformCpt>();
    ChildTransformSystem* children = m_world->find<ChildTransformSystem>();
    if (link && link->parent && children) {
        Entity* parent = link->parent;
        const uint32_t childId = link->childId;
        children->removeChildEntity(parent, old);
        children->addChild(parent, childId, created);
    }
}

// --- DeadSystem ------------------------------------------------------------------------------

bool DeadSystem::userActivate() {
    m_filter = m_world->getFilterMgr().createFilter("DeadFilter", 0);
    m_filter->addRequiredComponent(Component<DeadCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    return true;
}

bool DeadSystem::userDeactivate() {
    if (m_filter) m_world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

bool DeadSystem::isDead(const Entity* entity) { return entity && entity->getComponent<DeadCpt>(); }

void DeadSystem::setDead(Entity* entity, bool dead, int64_t time) {
    if (!entity) return;
    if (!dead) {
        if (entity->getComponent<DeadCpt>()) entity->removeComponent<DeadCpt>(true);
        return;
    }
    DeadCpt* component = entity->addComponent<DeadCpt>(nullptr, true);
    if (!component) return;
    GameEngine* engine = GameEngine::getInstance();
    component->timeOfDeath = time != 0 ? time : engine ? engine->getGameTime() : 0;
    component->respawnPosted = false;
}

bool DeadSystem::destroyIfNotCharacter(Entity* entity) {
    const bool character = entity->getComponent<GulperCpt>() || entity->getComponent<GhostCpt>();
    if (character && !entity->getComponent<PowerDownPelletCpt>()) return false;
    markForDestruction(entity);
    return true;
}

int64_t DeadSystem::getGhostRespawnDelay() {
    return std::max<int64_t>(1200, static_cast<int64_t>(getBattleConfig().gulpGhostRespawnTime) - 1300);
}

bool DeadSystem::isSimulatedLocally(const Entity* entity) { return ::isSimulatedLocally(entity); }

bool DeadSystem::isTitleCharacterNear(const Entity* entity, float radius) {
    const TransformCpt* seeker = entity->getComponent<TransformCpt>();
    GameEngine* engine = GameEngine::getInstance();
    if (!seeker || !engine) return false;
    const auto near = [&](const Entity* candidate) {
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
    for (ActorGrid::Query q = engine->getActorGrid().query(AARectangle(p.x - radius, p.y - radius, p.x + radius, p.y + radius));
         !q.isEnd(); q.next()) {
        if (near(q.current())) return true;
    }
    return false;
}

bool DeadSystem::isInPowerUpDanger(const Entity* entity, float margin) {
    const auto& danger = runningWorldLinks().powerUpDanger;
    return danger && danger(entity, margin);
}

bool DeadSystem::mustWaitForSafety(const Entity* entity) {
    const BattleConfig& config = getBattleConfig();
    const int32_t mode = MatchServices::get().getGameMode();
    const bool checked = mode == MatchServices::kModeLearn || (mode == MatchServices::kModeBattle && config.ghostRespawnOnlyWhenSafe);
    if (!checked) return false;
    const float r = config.ghostRespawnSafetyRadius;
    return isTitleCharacterNear(entity, r) || isInPowerUpDanger(entity, r);
}

void DeadSystem::postRespawn(Entity* entity, DeadCpt& dead) {
    const TransformCpt* transform = entity->getComponent<TransformCpt>();
    const Vector2 at = transform ? transform->position : Vector2();
    RespawnGhostEvent event = RespawnGhostEvent::make(at.x, at.y, static_cast<int32_t>(getEntityGuid(entity)));
    if (GameEngine* engine = GameEngine::getInstance()) event.senderSlot = engine->getOnlineMgr().getLocalPlayerIndex();
    event.targetSlot = -1;
    event.value = 0;
    GameEventHooks::get().postEvent(BaseEvent<RespawnGhostEvent>::getTypeId(), &event, RespawnGhostEvent::kPostedSize);
    dead.respawnPosted = true;
}

void DeadSystem::update(int64_t now) {
    if (!m_filter) return;
    GameEngine* engine = GameEngine::getInstance();
    const int64_t delay = getGhostRespawnDelay();
    EntityFilterLock lock(m_filter);
    const std::vector<Entity*>& dead = m_filter->getEntities();
    for (size_t i = 0; i < dead.size(); ++i) {
        Entity* entity = dead[i];
        if (destroyIfNotCharacter(entity)) continue;
        if (!isSimulatedLocally(entity)) continue;
        DeadCpt* component = entity->getComponent<DeadCpt>();
        if (!component || component->timeOfDeath + delay >= now) continue;
        if (MatchServices::get().isHurryUp()) {
            if (const OnlinePlayerCpt* player = entity->getComponent<OnlinePlayerCpt>()) {
                if (engine) engine->unregisterActorGuid(static_cast<uint16_t>(player->onlineIndex));
            } else {
                markForDestruction(entity);
            }
            continue;
        }
        // One request per death: a respawn that was refused is not asked for again every frame.
        if (component->respawnPosted || mustWaitForSafety(entity)) continue;
        postRespawn(entity, *component);
    }
}

// --- DestroyEntityMgr ------------------------------------------------------------------------

bool DestroyEntityMgr::userActivate() {
    EntityFilterMgr& filters = m_world->getFilterMgr();
    m_readyFilter = filters.createFilter("Destroy ReadyForDestruction Entities Filter", 0);
    m_readyFilter->addRequiredComponent(Component<DestroyEntityCpt>::GetTypeId());
    m_allFilter = filters.createFilter("Destroy All Entities Filter", 0);
    m_allFilter->onRemoved = [](Entity* entity, const EntityFilter::CallbackInfos& info) {
        if (info.kind != EntityFilter::CallbackInfos::kCreatedOrDestroyed) return;
        if (GameEngine* engine = GameEngine::getInstance()) engine->getActorGrid().remove(entity);
    };
    return true;
}

bool DestroyEntityMgr::userDeactivate() {
    EntityFilterMgr& filters = m_world->getFilterMgr();
    if (m_readyFilter) filters.destroyFilter(m_readyFilter);
    if (m_allFilter) filters.destroyFilter(m_allFilter);
    m_readyFilter = m_allFilter = nullptr;
    return true;
}

void DestroyEntityMgr::update(bool immediate) {
    m_work.clear();
    if (!m_readyFilter) return;
    for (Entity* entity : m_readyFilter->getEntities()) {
        DestroyEntityCpt* mark = entity->getComponent<DestroyEntityCpt>();
        const int32_t seen = mark->waitCounter;
        mark->waitCounter = seen + 1;
        if (immediate || seen >= 1) m_work.push_back(entity);
    }
    const EntityMgr& entities = m_world->getEntityMgr();
    for (Entity* entity : m_work) {
        // One destruction may have taken another marked entity with it.
        if (entities.isLive(entity) && entity->getComponent<DestroyEntityCpt>()) destroyEntity(entity, true);
    }
}

void DestroyEntityMgr::destroyEntity(Entity* entity, bool notify) {
    GameEngine* engine = GameEngine::getInstance();
    if (entity->hasTag(kTagCulled)) {
        if (engine) engine->deactivateActor(entity);
        if (entity->hasTag(kTagCulled) && entity->getComponent<ViewLayerCpt>()) GameViewServices::get().releaseEntityView(entity);
    }
    if (engine) {
        // A parked actor leaves the entity grid, and a tile still in its cell leaves the tiled world.
        engine->getActorGrid().remove(entity);
        if (TiledWorld* tiles = engine->getTiledWorld(); tiles && entity->hasTag(kTagTile)) tiles->forgetTile(entity);
    }
    if (const WorldLinks* links = worldLinksOf(m_world); links && links->releaseDestroyedHook) links->releaseDestroyedHook(entity);
    if (entity->getComponent<OnlinePlayerCpt>()) {
        entity->removeComponent<CharacterSenderCpt>(true);
        entity->removeComponent<CharacterReceiverCpt>(true);
    }
    ActorFactory::destroyActor(entity, notify);
}
