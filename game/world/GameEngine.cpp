/*
 * Builds and tears down the parts of a match and moves actors through their life. A spawned actor
 * waits in one list until activation gives it the Culled tag, a view and a place in the active
 * list; deactivation or destruction undoes this. The lists and the guid map hold plain pointers
 * and do not own the entities.
 */
#include "game/world/GameEngine.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "game/online/OnlineComponents.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"

#include <algorithm>

using namespace Kesto;

GameEngine* GameEngine::s_instance = nullptr;

namespace {
// The scheduler group the engine runs its world under.
constexpr uint64_t kIngameGroup = 4;
} // namespace

GameEngine::GameEngine() {
    // Set before the members are built, so getInstance already answers during their construction.
    s_instance = this;
    m_world = std::make_unique<GameWorld>();
    m_actorFactory = std::make_unique<ActorFactory>();
    ActorFactory::setInstance(m_actorFactory.get());
    m_actorFactory->world = m_world.get();
    m_onlineMgr = std::make_unique<OnlineMgr>();
    m_collisionsMgr = std::make_unique<CollisionsMgr>();
    m_world->getScheduler().setGroupMask(kIngameGroup);
    m_world->createDebugEntitySystem();
}

GameEngine::~GameEngine() {
    // The lists go first, as they point to entities that clearing the world ends. The world is
    // then released before the factory, which holds a plain pointer to it.
    m_activeActors.clear();
    m_spawnedActors.clear();
    m_actorGuids.clear();
    m_world->clear();
    m_collisionsMgr.reset();
    m_onlineMgr.reset();
    m_world.reset();
    m_actorFactory.reset();
    // A newer engine may have taken over the instance pointer, which then stays.
    if (s_instance == this) s_instance = nullptr;
}

void GameEngine::addSpawnedActor(Entity* entity) {
    if (entity) m_spawnedActors.push_back(entity);
}

void GameEngine::activateSpawnedActors() {
    std::vector<Entity*> spawned;
    // Swapping empties the member list before the loop, so an actor added during activation waits
    // for the next call and cannot disturb the iteration.
    spawned.swap(m_spawnedActors);
    for (Entity* entity : spawned) activateActor(entity, true);
}

bool GameEngine::activateActor(Entity* entity, bool notify) {
    if (!entity) return false;
    if (std::find(m_activeActors.begin(), m_activeActors.end(), entity) != m_activeActors.end()) return false;
    entity->removeTag(kTagTile, notify);
    entity->addTag(kTagCulled, notify);
    GameViewServices::get().createEntityView(entity);
    m_activeActors.push_back(entity);
    return true;
}

bool GameEngine::deactivateActor(Entity* entity) {
    auto it = std::find(m_activeActors.begin(), m_activeActors.end(), entity);
    if (it == m_activeActors.end()) return false;
    deactivateActorAt(static_cast<size_t>(it - m_activeActors.begin()));
    return true;
}

// After the erase the next actor sits at the returned position, so a loop that removes actors goes
// on from there without stepping forward. A position past the end comes back unchanged.
size_t GameEngine::deactivateActorAt(size_t position) {
    if (position >= m_activeActors.size()) return position;
    Entity* entity = m_activeActors[position];
    entity->removeTag(kTagCulled, true);
    m_activeActors.erase(m_activeActors.begin() + static_cast<std::ptrdiff_t>(position));
    GameViewServices::get().releaseEntityView(entity);
    return position;
}

void GameEngine::destroyActor(Entity* entity) {
    // The marker component doubles as the guard against a second call.
    if (!entity || entity->getComponent<DestroyEntityCpt>()) return;
    entity->addComponent<DestroyEntityCpt>(nullptr, true);
    entity->removeTag(kTagActive, true);
    if (!entity->hasTag(kTagCulled)) return;
    auto it = std::find(m_activeActors.begin(), m_activeActors.end(), entity);
    if (it == m_activeActors.end()) return;
    entity->removeTag(kTagCulled, true);
    m_activeActors.erase(it);
    GameViewServices::get().releaseEntityView(entity);
}

Entity* GameEngine::findActorByGuidKey(uint16_t key) const {
    auto it = m_actorGuids.find(key);
    return it == m_actorGuids.end() ? nullptr : it->second;
}

Entity* GameEngine::findEntityByOnlineId(uint32_t id) {
    Entity* found = nullptr;
    // The visit has no early stop, so once a match is found the remaining entities are skipped one
    // by one; the first match wins.
    m_world->getEntityMgr().forEachEntity([&](Entity* entity) {
        if (found) return;
        const OnlineCpt* online = entity->getComponent<OnlineCpt>();
        if (online && online->onlineId == id) found = entity;
    });
    return found;
}
