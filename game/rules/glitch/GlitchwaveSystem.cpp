/*
 * Runs the closing circle of a battle from its spawn to its end. onSpawnGlitch builds the single
 * zone actor and sets its radius and speed; update then shrinks that radius each frame and runs
 * the three passes against the new circle. The passes and the position queries share isOutside, so
 * they agree on where the border lies. Entities come from two filters that userActivate creates,
 * and most methods do nothing while those are null. The passes change little themselves: kills go
 * to the character system, dots become posted events and wormholes go to the glitch services.
 */
#include "game/rules/glitch/GlitchwaveSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/characters/movement/TileGeometry.h"
#include "game/rules/RulesComponents.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/glitch/GlitchServices.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/RunningWorld.h"
#include "game/world/LevelLayout.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <vector>

using namespace Kesto;

namespace {

// The payload goes out as raw bytes, kPostedSize of them, under the type id of its event; T has to
// supply that size.
template <class T>
void postGameEvent(const T& payload) {
    GameEventHooks::get().postEvent(BaseEvent<T>::getTypeId(), &payload, T::kPostedSize);
}

Vector2 positionOf(const Entity& entity, const Vector2& fallback) {
    const TransformCpt* t = entity.getComponent<TransformCpt>();
    return t ? t->position : fallback;
}

bool levelHasLayoutLayer(const RulesEngine& engine) {
    const LevelLayout* level = engine.getLevel();
    if (!level) return false;
    for (size_t i = 0; i < level->getLayerCount(); ++i) {
        if (level->getLayerType(i) == LevelLayout::kLayerLD) return true;
    }
    return false;
}

} // namespace

// The required components are a promise the loops rely on: update reads GlitchwaveCpt and killPass
// reads TransformCpt without a null test. Dropping a requirement here would make those reads
// unsafe.
bool GlitchwaveSystem::userActivate() {
    EntityFilterMgr& filters = getWorld()->getFilterMgr();
    m_zones = filters.createFilter("Glitchwave filter", 0);
    m_zones->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_zones->addRequiredComponent(Component<GlitchwaveCpt>::GetTypeId());
    m_vulnerable = filters.createFilter("glitch-vulnerable entities filter", 0);
    m_vulnerable->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_vulnerable->addRequiredComponent(Component<CharacterCpt>::GetTypeId());
    return true;
}

bool GlitchwaveSystem::userDeactivate() {
    EntityFilterMgr& filters = getWorld()->getFilterMgr();
    if (m_zones) filters.destroyFilter(m_zones);
    if (m_vulnerable) filters.destroyFilter(m_vulnerable);
    // Null pointers turn getZone, the position queries, update and killPass into no-ops until the
    // next activation.
    m_zones = m_vulnerable = nullptr;
    return true;
}

Entity* GlitchwaveSystem::getZone() const {
    if (!m_zones || m_zones->getEntities().empty()) return nullptr;
    return m_zones->getEntities().front();
}

bool GlitchwaveSystem::isGlitchActive() const {
    const Entity* zone = getZone();
    const GlitchwaveCpt* glitch = zone ? zone->getComponent<GlitchwaveCpt>() : nullptr;
    return glitch && glitch->m_active;
}

bool GlitchwaveSystem::isGlitchActiveInWorld() {
    const GlitchwaveSystem* system = runningWorldSystem<GlitchwaveSystem>();
    return system && system->isGlitchActive();
}

float GlitchwaveSystem::getRadius() const {
    const Entity* zone = getZone();
    const GlitchwaveCpt* glitch = zone ? zone->getComponent<GlitchwaveCpt>() : nullptr;
    return glitch ? glitch->m_radius : 0.0f;
}

// A point exactly on the circle is still inside, because the comparison is strict. The margin is
// taken off the radius: radius 5 with margin -1 tests against 6, so a squared distance of 30 is
// inside (limit 36) although the plain circle's limit is 25. A zone lacking either component has
// no outside.
bool GlitchwaveSystem::isOutside(const Entity& zone, const Vector2& p, float margin) {
    const GlitchwaveCpt* glitch = zone.getComponent<GlitchwaveCpt>();
    const TransformCpt* t = zone.getComponent<TransformCpt>();
    if (!glitch || !t) return false;
    const float dx = t->position.x - p.x;
    const float dy = t->position.y - p.y;
    const float r = glitch->m_radius - margin;
    return dx * dx + dy * dy > r * r;
}

// The glitch is the area beyond the circle, so being outside a zone's circle means being inside
// the glitch. Without zones the answer is false.
bool GlitchwaveSystem::isInsideGlitchWithMargin(const Vector2& position, float margin) const {
    if (!m_zones) return false;
    for (Entity* zone : m_zones->getEntities()) {
        if (isOutside(*zone, position, margin)) return true;
    }
    return false;
}

bool GlitchwaveSystem::onSpawnGlitch(const SpawnGlitchEvent& event) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return false;
    // Tested before anything else happens, so a repeated event neither kills ghosts again nor
    // restarts the music.
    if (getZone()) {
        logMessage("[glitch] a glitch zone already exists; the spawn of %d is ignored\n", event.guid);
        return false;
    }
    GlitchServices& services = GlitchServices::get();
    const BattleConfig& config = getBattleConfig();
    if (config.glitchKillsGhosts) services.killGhostsAtGlitchStart();
    if (CharacterSystem* characters = runningWorldSystem<CharacterSystem>()) characters->onGlitchStart();
    // This also sets the default beat counter back to 0, so beats are measured from the glitch
    // start.
    services.playHurryLoop();

    // The guid comes from the event, so the zone carries the same id wherever the event is
    // handled.
    Entity* zone = engine->getActorFactory().createActorWithGuid(HashedName(kActorName).value, static_cast<ActorGUID>(event.guid));
    if (!zone) {
        printText("[glitch] error: the glitch zone could not be made; the level goes on without it\n");
        return false;
    }
    TransformCpt* transform = zone->getComponent<TransformCpt>();
    // The template may come without a place or a circle; each is added when absent, and the zone
    // is destroyed if that fails too.
    if (!transform) transform = zone->addComponent<TransformCpt>(nullptr, true);
    GlitchwaveCpt* glitch = zone->getComponent<GlitchwaveCpt>();
    if (!glitch) glitch = zone->addComponent<GlitchwaveCpt>(nullptr, true);
    if (!transform || !glitch) {
        printText("[glitch] error: the glitch zone has no place or circle; it is removed\n");
        ActorFactory::destroyActor(zone, true);
        return false;
    }
    transform->setPosition(getLevelCenter());
    glitch->m_radius = config.glitchwaveApparitionRadius;
    glitch->m_speed = config.glitchwaveApparitionSpeed;
    glitch->m_active = true;

    // The engine receives the actor after its centre, radius and speed are set, so it never gets a
    // half-prepared zone.
    engine->addSpawnedActor(zone);
    services.startHurryUpBanner();
    services.clearGlitchAchievementFlag();
    return true;
}

void GlitchwaveSystem::update(int64_t dt) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine || !engine->isGameStarted() || engine->isGameOver() || !m_zones) return;
    m_clock += dt;
    const BattleConfig& config = getBattleConfig();
    const bool simulate = engine->isHostOrOffline();
    // The loop walks a copy, so changes to the filter's list during the passes cannot invalidate
    // its iterators.
    const std::vector<Entity*> zones(m_zones->getEntities().begin(), m_zones->getEntities().end());
    for (Entity* zone : zones) {
        GlitchwaveCpt* glitch = zone->getComponent<GlitchwaveCpt>();
        // Speed is in tiles per second and dt in milliseconds, and a positive speed shrinks the
        // circle: speed 2 over 16 ms takes 0.032 off the radius.
        glitch->m_radius += glitch->m_speed / -1000.0f * static_cast<float>(dt);
        // The circle closes to a point and stays there: a negative radius would square back into
        // a safe disc.
        if (glitch->m_radius < 0.0f) glitch->m_radius = 0.0f;
        // The slow speed takes over once the radius is below the initial one. It is set after this
        // frame's shrink, so it first counts in the next frame.
        if (glitch->m_radius < config.glitchwaveInitialRadius) glitch->m_speed = config.glitchwaveSpeed;
        killPass(*zone, simulate);
        dotPass(*zone);
        wormholePass(*zone);
    }
    GlitchServices& services = GlitchServices::get();
    // The order of the && matters: the beat clock advances only while a zone is active. One update
    // gives at most one effect, however long dt is.
    if (isGlitchActive() && services.hasBeatElapsed(dt)) services.spawnHeartBeatFX(getLevelCenter());
}

void GlitchwaveSystem::killPass(Entity& zone, bool simulate) {
    CharacterSystem* characters = runningWorldSystem<CharacterSystem>();
    if (!characters || !m_vulnerable) return;
    const ActorGUID killer = getEntityGuid(&zone);
    const std::vector<Entity*> all(m_vulnerable->getEntities().begin(), m_vulnerable->getEntities().end());
    for (Entity* e : all) {
        // Characters with a local player or AI controller are handled on whichever device holds
        // that controller, ghosts only where the simulation runs (host or offline). Others are
        // skipped, as are characters already dead.
        const bool handled = e->getComponent<LocalPlayerControllerCpt>() || e->getComponent<GulperAIControllerCpt>() ||
                             (e->getComponent<GhostControllerCpt>() && simulate);
        if (!handled || e->getComponent<DeadCpt>()) continue;
        if (!isOutside(zone, e->getComponent<TransformCpt>()->position, 0.0f)) continue;
        characters->killCharacter(e, killer, DeathCause::Glitch);
    }
}

void GlitchwaveSystem::dotPass(Entity& zone) {
    RulesEngine* engine = RulesEngine::getInstance();
    const TiledWorld* grid = engine ? engine->getTiledWorld() : nullptr;
    // Levels without a layout layer keep their dots.
    if (!grid || !levelHasLayoutLayer(*engine)) return;
    for (int32_t row = 0; row < grid->getHeight(); ++row) {
        for (int32_t column = 0; column < grid->getWidth(); ++column) {
            const Entity* dot = grid->getTile(column, row);
            if (!dot || !dot->hasTag(kTagGulpDot)) continue;
            // The tile's centre stands in for a dot without a transform: column 3, row 2 gives
            // (3.5, 2.5).
            const Vector2 centre(static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
            if (!isOutside(zone, positionOf(*dot, centre), 0.0f)) continue;
            // The dot is not removed here; the posted event names it by guid and tile, and its
            // handling takes the dot away.
            postGameEvent(PickableEvent::make(false, -1, static_cast<int32_t>(getEntityGuid(dot)), column, row));
        }
    }
}

void GlitchwaveSystem::wormholePass(Entity& zone) {
    RulesEngine* engine = RulesEngine::getInstance();
    const TiledWorld* grid = engine ? engine->getTiledWorld() : nullptr;
    if (!grid) return;
    GlitchServices& services = GlitchServices::get();
    for (int32_t row = 0; row < grid->getHeight(); ++row) {
        for (int32_t column = 0; column < grid->getWidth(); ++column) {
            Entity* hole = grid->getTile(column, row);
            if (!hole || !hole->getComponent<WormholeCpt>()) continue;
            const Vector2 centre(static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f);
            // Margin -1 widens the circle by one tile: at radius 4 a wormhole closes beyond
            // distance 5. Even at radius 0, one within a tile of the centre is left open. The
            // request repeats every frame, so the service has to tolerate repeats.
            if (isOutside(zone, positionOf(*hole, centre), -1.0f)) services.disableWormhole(hole);
        }
    }
}
