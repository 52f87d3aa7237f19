/*
 * Keeps the level supplied with dots and settles pick-ups. The dot cells of the level layout are
 * counted at level start; update then compares the dots left with a threshold and, through
 * respawnDots, posts an event that carries the first of a reserved run of ids. refillGulpDots
 * handles that event by walking the layout in the same order as the count, so a cell's id follows
 * from its place alone. In the other direction, onPickableEvent finds one pick-up, credits its
 * eater and kills it.
 */
#include "game/rules/pickups/PickableSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/rules/GameMode.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/FruitCpt.h"
#include "game/world/PickableCpt.h"
#include "game/rules/pickups/PickupServices.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"
#include "game/world/RunningWorld.h"
#include "game/world/LevelLayout.h"
#include "game/characters/DeadSystem.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldSystems.h"
#include "game/characters/CollisionsMgr.h"
#include "engine/ecs/World.h"

#include <algorithm>
#include <limits>

using namespace Kesto;

namespace {

template <class T>
void postGameEvent(const T& payload) {
    GameEventHooks::get().postEvent(BaseEvent<T>::getTypeId(), &payload, T::kPostedSize);
}

// An id of -1 stands for no entity and is caught before the cast would turn it into a large
// unsigned id.
Entity* findByNetworkId(RulesEngine& engine, int32_t id) {
    return id == -1 ? nullptr : engine.findEntityByOnlineId(static_cast<uint32_t>(id));
}

} // namespace

// Any active, culled pick-up without the fruit tag matches, not only gulp-dots, so other pick-ups
// also raise the number that update compares with the threshold.
bool PickableSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Pickable filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<PickableCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    m_filter->addExcludedTag(kTagFruit);
    return true;
}

bool PickableSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

int32_t PickableSystem::countDots() const { return m_filter ? static_cast<int32_t>(m_filter->getEntities().size()) : 0; }

// Counts the layout's cells, not the live grid, so dots already eaten still count. A cell that has
// a dot on two layers counts twice, just as it uses two ids in the refill. Without a level the
// count stays 0 and update does nothing.
void PickableSystem::countLevelDots() {
    m_respawnTimer = 0;
    m_levelDotCount = 0;
    RulesEngine* engine = RulesEngine::getInstance();
    const LevelLayout* level = engine ? engine->getLevel() : nullptr;
    if (!level) return;
    for (size_t layer = 0; layer < level->getLayerCount(); ++layer) {
        for (int32_t row = 0; row < level->getHeight(); ++row) {
            for (int32_t column = 0; column < level->getWidth(); ++column) {
                const Entity* cell = level->getCell(layer, column, row);
                if (cell && cell->hasTag(kTagGulpDot)) ++m_levelDotCount;
            }
        }
    }
}

void PickableSystem::update(int64_t dt) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine || !engine->isHostOrOffline() || !PickupServices::get().areDotsRespawning()) return;
    // A level without dot cells (or none set up yet) has nothing to bring back.
    if (m_levelDotCount < 1) return;
    const int32_t n = countDots();
    // The timer pauses, without being reset, while the threshold or more dots remain. With 9 dots
    // left and 16 ms frames, the 15000 ms run out on frame 938 (15000 - 15008 = -8).
    if (GameMode::getMode() != GameMode::kLearn && n < m_lowDotThreshold) m_respawnTimer -= dt;
    // The timer value 0 set by countLevelDots already satisfies this test, whatever the number of
    // dots. An empty level does not wait for the timer.
    if (n < 1 || m_respawnTimer <= 0) respawnDots();
}

// A refusal leaves the timer as it is, so update asks again on the next frame for as long as its
// condition holds.
bool PickableSystem::respawnDots() {
    const int32_t mode = GameMode::getMode();
    if (mode == GameMode::kLearn && PickupServices::get().isDotGoalReached()) return false;
    if (mode == GameMode::kBattle && GameMode::isHurryUp()) return false;
    m_respawnTimer = m_respawnDelay;
    // The count is -1 until a level has been counted; it is clamped so that no negative number of
    // ids is reserved.
    const int32_t count = std::max(m_levelDotCount, 0);
    postGameEvent(SpawnGulpDotsEvent::make(ActorFactory::reserveActorGuids(count), count));
    return true;
}

int32_t PickableSystem::refillGulpDots(const SpawnGulpDotsEvent& event) {
    RulesEngine* engine = RulesEngine::getInstance();
    const LevelLayout* level = engine ? engine->getLevel() : nullptr;
    TiledWorld* grid = engine ? engine->getTiledWorld() : nullptr;
    if (!level || !grid) {
        // Not a reason to leave the session: the refill is only skipped.
        printText("[pickups] error: dots refilled without a level grid; nothing refilled\n");
        return 0;
    }
    EntityMgr& entities = engine->getEntityWorld().getEntityMgr();
    ChildTransformSystem* children = runningWorldSystem<ChildTransformSystem>();
    static const HashedName dotIn(kDotInEffect);
    // The dots are numbered from the first id on, one id per dot cell of the level: ids that run
    // past the largest network id are refused, and an id some entity already has is not given twice.
    const int64_t first = event.firstGuid;
    // Computed in 64 bits so that the sum cannot overflow. With 3 dot cells, a first id of
    // 2147483645 just fits, since the last dot gets 2147483647; 2147483646 is refused.
    if (first < 0 || first + static_cast<int64_t>(m_levelDotCount) - 1 > std::numeric_limits<int32_t>::max()) {
        logMessage("[pickups] dots refilled from id %d: %d ids do not fit; nothing refilled\n", event.firstGuid, m_levelDotCount);
        return 0;
    }
    int64_t id = first;
    int32_t made = 0;
    int32_t taken = 0;
    for (size_t layer = 0; layer < level->getLayerCount(); ++layer) {
        for (int32_t row = 0; row < level->getHeight(); ++row) {
            for (int32_t column = 0; column < level->getWidth(); ++column) {
                const Entity* prototype = level->getCell(layer, column, row);
                if (!prototype || !prototype->hasTag(kTagGulpDot)) continue;
                // Still needed after the check above, which relies on m_levelDotCount: if the walk
                // meets more dot cells than were counted, the surplus cells get no id.
                if (id > std::numeric_limits<int32_t>::max()) continue;
                // The id is used up before the cell is tested, so the numbering does not depend on
                // which dots are left. From first id 100 with four dot cells and the second still
                // occupied, the new dots get 100, 102 and 103.
                const auto dotId = static_cast<int32_t>(id++);
                // A cell that still holds its dot keeps it; one held by another tile is left alone.
                if (grid->getTile(column, row) || !grid->isInside(column, row)) continue;
                // The cell stays empty in this case and its id is not replaced by another, which
                // would shift the ids of the cells after it.
                if (engine->findEntityByOnlineId(static_cast<uint32_t>(dotId))) {
                    ++taken;
                    continue;
                }
                Entity* dot = entities.createEntityFrom(*prototype, false, true);
                if (!dot) continue;
                grid->setTile(column, row, dot);
                setEntityGuid(dot, static_cast<ActorGUID>(dotId));
                if (TransformCpt* t = dot->getComponent<TransformCpt>()) {
                    t->setPosition({static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f});
                }
                // Both tags are required by the pickable filter; without them the new dot would be
                // missing from countDots.
                dot->addTag(kTagActive, true);
                dot->addTag(kTagCulled, true);
                if (children) children->createChild(dot, dotIn.value);
                GameViewServices::get().createEntityView(dot);
                ++made;
            }
        }
    }
    if (taken > 0) logMessage("[pickups] dots refilled from id %d: %d ids already in use; those dots not made\n", event.firstGuid, taken);
    // Done once after the whole walk instead of per dot, and also when no dot was made.
    engine->getCollisionsMgr().rebuild();
    return made;
}

bool PickableSystem::onPickableEvent(const PickableEvent& event) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return false;
    Entity* pickup = nullptr;
    if (event.byNetworkId == 1) {
        pickup = findByNetworkId(*engine, event.pickup);
        // A second event for the same pick-up stops here, so its eater is not credited twice.
        if (pickup && DeadSystem::isDead(pickup)) return false;
    } else {
        const TiledWorld* grid = engine->getTiledWorld();
        if (!grid || !grid->isInside(event.column, event.row)) {
            logMessage("[pickups] pick-up at (%d, %d) is outside the grid; ignored\n", event.column, event.row);
            return false;
        }
        // Only a pick-up leaves its cell: a wall or a wormhole stays where it is.
        if (!isPickable(grid->getTile(event.column, event.row))) {
            // An empty cell is refused without a message; only an occupied one is reported.
            if (grid->getTile(event.column, event.row))
                logMessage("[pickups] pick-up at (%d, %d) names a tile that cannot be picked up; ignored\n", event.column, event.row);
            return false;
        }
        pickup = engine->takeTileAsActor(event.column, event.row);
    }
    if (!pickup) return false;
    // Matters for the network id path, where the id may name any entity; the cell path has already
    // tested its tile.
    if (!isPickable(pickup)) {
        logMessage("[pickups] pick-up %d cannot be picked up; ignored\n", event.pickup);
        return false;
    }
    if (pickup->hasTag(kTagGulpDot)) {
        Entity* eater = findByNetworkId(*engine, event.eater);
        // The eater must have both a GulperCpt and a CharacterCpt to carry the dot. Otherwise the
        // dot is still removed with its effect, but credited to nobody.
        CharacterCpt* character = eater && eater->getComponent<GulperCpt>() ? eater->getComponent<CharacterCpt>() : nullptr;
        if (character) runningWorldSystem<CharacterSystem>()->addCarriedDot(*character);
        static const HashedName dotOut(kDotOutEffect);
        const TransformCpt* t = pickup->getComponent<TransformCpt>();
        engine->spawnActor(dotOut.value, t ? t->position : Vector2());
    }
    if (pickup->hasTag(kTagPosToReach)) PickupServices::get().addPositionReached();
    killPickedItem(pickup);
    return true;
}

bool PickableSystem::isPickable(const Entity* entity) { return entity && entity->getComponent<PickableCpt>(); }

void PickableSystem::killPickedItem(Entity* entity) {
    RulesEngine* engine = RulesEngine::getInstance();
    // Without an engine there is no game clock, so the time of death is 0.
    DeadSystem::setDead(entity, true, engine ? engine->getGameTime() : 0);
}
