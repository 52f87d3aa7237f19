/*
 * Picks where the level's fruit appears and announces it. The layout calls reset and then
 * addSpawnCell per cell; later an armed timer runs down in update, which calls spawnFruit once.
 * The candidate and used lists hold indices into the cell list, and an announced index moves from
 * the first to the second, which keeps a cell from being chosen again before the next reset.
 */
#include "game/rules/pickups/FruitSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/pickups/PickupServices.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"
#include "engine/ecs/World.h"

#include <algorithm>

using namespace Kesto;

namespace {

// The position of the living title character with the lowest player index; the origin without one.
Vector2 lowestPlayerPosition(RulesEngine& engine) {
    // Starts without a best entity, so the first eligible one is taken whatever its index; on
    // equal indices the one visited first stays.
    const Entity* best = nullptr;
    int32_t bestIndex = 0;
    engine.getEntityWorld().getEntityMgr().forEachEntity([&](Entity* e) {
        const GulperCpt* gulper = e->getComponent<GulperCpt>();
        if (!gulper || gulper->playerIndex < 0 || !e->hasTag(kTagActive) || !e->getComponent<TransformCpt>()) return;
        if (!best || gulper->playerIndex < bestIndex) best = e, bestIndex = gulper->playerIndex;
    });
    return best ? best->getComponent<TransformCpt>()->position : Vector2();
}

} // namespace

bool FruitSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("Fruit filter", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagFruit);
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool FruitSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

// All three lists are cleared together, because the indices in the last two mean nothing once the
// cells are gone.
void FruitSystem::reset() {
    m_fruitTimer = -1;
    m_fruitCells.clear();
    m_candidates.clear();
    m_used.clear();
}

void FruitSystem::addSpawnCell(int32_t column, int32_t row) {
    // The size before the push is the new cell's index: the first cell gets 0, the second 1.
    m_candidates.push_back(static_cast<int32_t>(m_fruitCells.size()));
    m_fruitCells.push_back({column, row});
}

void FruitSystem::update(int64_t dt) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine || !engine->isHostOrOffline() || engine->isGameOver() || m_fruitTimer < 0) return;
    m_fruitTimer -= dt;
    // Exactly 0 still waits a frame: 1000 ms at 16 ms a frame reaches 8 after 62 frames and -8 on
    // the 63rd. The negative value then keeps update idle until the timer is armed again.
    if (m_fruitTimer < 0) spawnFruit();
}

int32_t FruitSystem::spawnFruit() {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine || !PickupServices::get().isOnlineReady()) return -1;
    if (m_candidates.empty()) {
        for (int32_t i = 0; i < static_cast<int32_t>(m_fruitCells.size()); ++i) {
            if (std::find(m_used.begin(), m_used.end(), i) == m_used.end()) m_candidates.push_back(i);
        }
    }
    if (m_candidates.empty()) return -1;
    const Vector2 reference = lowestPlayerPosition(*engine);
    size_t chosen = 0;
    // Squared distances are enough for comparing, and -1 lets even a candidate at distance 0 win.
    // With the player at (3.5, 3.5), cells (3, 3) and (10, 3) give 0 and 49, so the second is
    // chosen; on a tie the earlier candidate stays.
    float farthest = -1.0f;
    for (size_t k = 0; k < m_candidates.size(); ++k) {
        const Cell& cell = m_fruitCells[static_cast<size_t>(m_candidates[k])];
        const float dx = static_cast<float>(cell.column) + 0.5f - reference.x;
        const float dy = static_cast<float>(cell.row) + 0.5f - reference.y;
        const float d = dx * dx + dy * dy;
        if (d > farthest) farthest = d, chosen = k;
    }
    const int32_t index = m_candidates[chosen];
    const Cell& cell = m_fruitCells[static_cast<size_t>(index)];
    m_used.push_back(index);
    const FruitSpawnEvent event = FruitSpawnEvent::make(index, ActorFactory::reserveActorGuid(), static_cast<float>(cell.column) + 0.5f,
                                                        static_cast<float>(cell.row) + 0.5f);
    GameEventHooks::get().postEvent(BaseEvent<FruitSpawnEvent>::getTypeId(), &event, FruitSpawnEvent::kPostedSize);
    // Erased by its place in the list, not by its cell index, so the list must not change between
    // the choice and this line.
    m_candidates.erase(m_candidates.begin() + static_cast<std::ptrdiff_t>(chosen));
    return index;
}
