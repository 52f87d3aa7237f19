/*
 * Builds and drops the layout layer behind one palette element and keeps its prototype entity
 * mirrored as JSON in the snapshot. Both setters release the old layer, pick a free name and
 * create a new layer under it. setFromLD clones a loaded layout and then snapshots the result;
 * setFromEntity goes the other way, writing the snapshot first and filling the new prototype from
 * it. When creation fails, layout, name and hash are all cleared.
 */
#include "game/level/PaletteElement.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/EntityJson.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "game/level/LevelCells.h"
#include "game/level/SnapshotJson.h"
#include "game/world/WorldComponents.h"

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

// The snapshot keeps its old JSON here; the two setters replace or empty it afterwards.
void PaletteElement::releaseLD(World& world) {
    if (layout) {
        const uint32_t hash = layoutHash;
        world.getEntityMgr().unloadLD(&hash);
    }
    layout = nullptr;
    layoutHash = 0;
    name.clear();
}

namespace {

void resetPosition(Entity* entity) {
    if (auto* transform = entity ? entity->getComponent<TransformCpt>() : nullptr) transform->position = Kesto::Vector2(0.0f, 0.0f);
}

} // namespace

void PaletteElement::makeUniqueName(World& world, const std::string& baseName) {
    std::string candidate = baseName;
    uint32_t hash = djb2Hash(candidate.c_str());
    registerHashedName(hash, candidate.c_str());
    // With "cell" and "cell_" both loaded, the result is "cell__". The test is on the hash, so a
    // different loaded name with the same hash also counts as taken.
    while (world.getEntityMgr().findLD(&hash)) {
        candidate += "_";
        hash = djb2Hash(candidate.c_str());
        registerHashedName(hash, candidate.c_str());
    }
    name = candidate;
    layoutHash = hash;
}

bool PaletteElement::setFromLD(const std::string& ldName, World& world, const std::string& baseName) {
    // Released before makeUniqueName, which would otherwise find this element's own layer and add
    // a "_".
    releaseLD(world);
    const uint32_t base = djb2Hash(ldName.c_str());
    registerHashedName(base, ldName.c_str());
    makeUniqueName(world, baseName);
    layout = world.getEntityMgr().createLDFrom(name.c_str(), &base);
    if (!layout) {
        name.clear();
        layoutHash = 0;
        snapshot.set(nullptr, 0);
        return false;
    }
    layout->rebuild();
    // Comes before saveSnapshot so that the snapshot holds the (0, 0) position too.
    resetPosition(getPrototype());
    saveSnapshot();
    return true;
}

void PaletteElement::setFromEntity(Entity* entity, World& world, const std::string& baseName) {
    releaseLD(world);
    if (!entity) {
        snapshot.set(nullptr, 0);
        return;
    }
    // Reset before serializing: the new prototype is filled from this JSON, so it gets (0, 0) as
    // well.
    resetPosition(entity);
    {
        JWriter writer;
        writer.mode = LevelCells::kSnapshotMode;
        serializeEntity(*entity, writer, false, nullptr);
        writeToSnapshot(writer, snapshot, false);
    }
    makeUniqueName(world, baseName);
    std::unique_ptr<JReader> reader = readFromSnapshot(snapshot);
    layout = world.getEntityMgr().createLD(name.c_str());
    if (!layout || !layout->m_prototype) {
        layout = nullptr;
        name.clear();
        layoutHash = 0;
        return;
    }
    reader->mode = LevelCells::kSnapshotMode;
    serializeEntity(*layout->m_prototype, *reader, true, nullptr);
    layout->rebuild();
}
