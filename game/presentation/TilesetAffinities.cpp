/*
 * Fills the global data's tileset affinities, keyed by record hash, from the loaded entity
 * definitions that carry a TilesetAffinityCptGD.
 */
#include "game/presentation/TilesetAffinities.h"

#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/World.h"
#include "game/presentation/PresentationComponents.h"
#include "game/world/Tilesets.h"

using namespace Kesto;

void buildTilesetAffinities(Global_GD& data, World& world) {
    auto* library = world.find<EntityDataManager<EntityGD>>();
    if (!library) return;
    const uint32_t typeId = Component<TilesetAffinityCpt>::GetTypeId();
    for (const auto& record : library->getRecords()) {
        if (!record.loaded) continue;
        // The lookup uses TilesetAffinityCpt's type id, which the static_cast relies on; a null
        // result leaves the global data untouched for that record.
        const auto* gd = static_cast<const TilesetAffinityCptGD*>(record.loaded->findComponentGD(typeId));
        if (gd) data.getAffinities(record.hash) = gd->getAffinityHashes();
    }
}
