#include "game/level/PaletteElement.h"

#include "engine/ecs/EntityJson.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "game/level/LevelCells.h"
#include "game/level/SnapshotJson.h"

using namespace Kesto;

Entity* PaletteElement::getPrototype() const { return layout ? layout->m_prototype : nullptr; }

void PaletteElement::saveSnapshot() {
    Entity* prototype = getPrototype();
    if (!prototype) {
        snapshot.set(nullptr, 0);
        return;
    }
    JWriter writer;
    writer.mode = LevelCells::kSnapshotMode;
    serializeEntity(*prototype, writer, false, nullptr);
    writeToSnapshot(writer, snapshot, false);
}

void PaletteElement::releaseLD(World& world) {
    if (layout) {
        const uint32_t hash = layoutHash;
        world.getEntityMgr().unloadLD(&hash);
    }
    layout = nullptr;
    layoutHash = 0;
    name.clear();
}
