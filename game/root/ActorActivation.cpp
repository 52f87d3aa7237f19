// The game engine's two passes that move actors between the active-actor list and the entity grid
// as the visible area moves.

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "game/characters/paths/PathComponents.h"
#include "game/world/ActorBounds.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/root/GameEngine.h"
#include "game/world/GameTags.h"
#include "game/world/LifeCycleComponents.h"

using namespace Kesto;

namespace {

// Neither LinearMoveCpt nor DeadCpt: such actors always stay active.
bool canDeactivateActor(const Entity* entity) {
    return !entity->getComponent<LinearMoveCpt>() && !entity->getComponent<DeadCpt>();
}

} // namespace

// Actors without a CullingCpt are passed over and stay in the list. The position advances only
// past actors that stay, because deactivating one takes its entry out and leaves the same position
// to be examined again.
void GameEngine::desactivateActors() {
    KESTO_PROFILE_SCOPE("GameEngine::desactivateActors");
    if (!m_tiledWorld) return;
    const AARectangle area = m_tiledWorld->getVisibleArea();
    for (size_t position = 0; position < m_activeActors.size();) {
        Entity* entity = m_activeActors[position];
        if (!entity->getComponent<CullingCpt>()) {
            ++position;
            continue;
        }
        const AARectangle box = getCullingBounds(entity);
        if (!canDeactivateActor(entity) || box.intersects(area)) {
            ++position;
            continue;
        }
        m_actorGrid.add(box, entity);
        deactivateActorAt(position);
        entity->removeTag(kTagCulled, true);
    }
}

// Uses the same box and the same intersection test as desactivateActors, so an actor touching the
// area is not swapped back and forth between the two passes.
void GameEngine::activateActors() {
    KESTO_PROFILE_SCOPE("GameEngine::activateActors");
    if (!m_tiledWorld || m_actorGrid.size() == 0) return;
    const AARectangle area = m_tiledWorld->getVisibleArea();
    for (ActorGrid::Query query = m_actorGrid.query(area); !query.isEnd();) {
        Entity* entity = query.current();
        // Actors without the active tag stay filed even inside the area, and the bounds are
        // computed anew rather than taken from the grid.
        if (!entity->hasTag(kTagActive) || !getCullingBounds(entity).intersects(area)) {
            query.next();
            continue;
        }
        activateActor(entity, true);
        // Erasing through the query also moves it on, so this path does not call next.
        m_actorGrid.erase(query);
        entity->addTag(kTagCulled, true);
    }
}
